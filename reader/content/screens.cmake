# The reader's stored screens. contents, exit and frame are ScreenImages
# compiled by screenc; the intro is compiled by screenc and then crunched by
# crunchc into a CrunchedImage of 23 rows and at most 968 bytes.
set(screen_src ${CMAKE_CURRENT_SOURCE_DIR}/screens)
set(screen_out ${CMAKE_CURRENT_BINARY_DIR}/screens)

foreach(entry contents:kContentsScreen exit:kExitScreen frame:kFrameScreen)
  string(REPLACE ":" ";" entry ${entry})
  list(GET entry 0 screen_name)
  list(GET entry 1 screen_symbol)
  add_custom_command(
    OUTPUT ${screen_out}/${screen_name}.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${screen_out}
    COMMAND screenc ${screen_src}/${screen_name}.txt ${screen_out}/${screen_name}.bin
    DEPENDS screenc ${screen_src}/${screen_name}.txt
    COMMENT "Compiling the ${screen_name} screen")
  zepa_embed(READER_CONTENT_SOURCES ${screen_symbol} ${screen_out}/${screen_name}.bin)
endforeach()

add_custom_command(
  OUTPUT ${screen_out}/intro.bin ${screen_out}/intro.crunched
  COMMAND ${CMAKE_COMMAND} -E make_directory ${screen_out}
  COMMAND screenc ${screen_src}/intro.txt ${screen_out}/intro.bin
  COMMAND crunchc ${screen_out}/intro.bin ${screen_out}/intro.crunched --rows 23 --max-bytes 968
  DEPENDS screenc crunchc ${screen_src}/intro.txt
  COMMENT "Crunching the intro picture")
zepa_embed(READER_CONTENT_SOURCES kIntroImage ${screen_out}/intro.crunched)
