# The reader's stored screens (each from NAME.txt, or from a picture
# NAME.xb, .ans or .bin drawn in an ANSI editor). contents, exit and frame
# are ScreenImages compiled by screenc; the intro is compiled by screenc and then crunched by
# crunchc into a CrunchedImage of 23 rows and at most 968 bytes.
set(screen_src ${CMAKE_CURRENT_SOURCE_DIR}/screens)
set(screen_out ${CMAKE_CURRENT_BINARY_DIR}/screens)

foreach(entry contents:kContentsScreen exit:kExitScreen frame:kFrameScreen)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 screen_name)
  list(GET entry 1 screen_symbol)
  zepa_screen_source(source ${screen_src} ${screen_name})
  add_custom_command(
    OUTPUT ${screen_out}/${screen_name}.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${screen_out}
    COMMAND screenc ${source} ${screen_out}/${screen_name}.bin
    DEPENDS screenc ${source}
    COMMENT "Compiling the ${screen_name} screen")
  zepa_embed(READER_CONTENT_SOURCES ${screen_symbol} ${screen_out}/${screen_name}.bin)
endforeach()

zepa_screen_source(source ${screen_src} intro)
add_custom_command(
  OUTPUT ${screen_out}/intro.bin ${screen_out}/intro.crunched
  COMMAND ${CMAKE_COMMAND} -E make_directory ${screen_out}
  COMMAND screenc ${source} ${screen_out}/intro.bin
  COMMAND crunchc ${screen_out}/intro.bin ${screen_out}/intro.crunched --rows 23 --max-bytes 968
  DEPENDS screenc crunchc ${source}
  COMMENT "Crunching the intro picture")
zepa_embed(READER_CONTENT_SOURCES kIntroImage ${screen_out}/intro.crunched)
