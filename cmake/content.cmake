# Content is compiled at build time: a compiler in tools/ writes the binary
# format, bin2cpp turns it into initialised data.

# zepa_embed(<out-var> <symbol> <binary-file>)
# Appends to <out-var> a generated .cpp defining
#   namespace zepa::content { extern const std::span<const std::uint8_t> <symbol>; }
function(zepa_embed out_var symbol bin_file)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND bin2cpp ${bin_file} ${symbol} ${cpp}
    DEPENDS bin2cpp ${bin_file}
    COMMENT "Embedding ${symbol}")
  set(${out_var} ${${out_var}} ${cpp} PARENT_SCOPE)
endfunction()

# zepa_screen_source(<out-var> <dir> <name>)
# The source of the screen <name> in <dir>: a picture drawn in an ANSI editor
# (<name>.xb, <name>.ans or <name>.bin) where one lies there, else the text
# source <name>.txt. The folder is watched, so a picture dropped in takes
# over at the next build.
function(zepa_screen_source out_var dir name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir})
  foreach(extension xb ans bin)
    if(EXISTS ${dir}/${name}.${extension})
      set(${out_var} ${dir}/${name}.${extension} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out_var} ${dir}/${name}.txt PARENT_SCOPE)
endfunction()
