# The contents menu's entries, a line list compiled by linesc.
set(menu_txt ${CMAKE_CURRENT_SOURCE_DIR}/menu_entries.txt)
set(menu_cpp ${CMAKE_CURRENT_BINARY_DIR}/menu_entries.cpp)
add_custom_command(
  OUTPUT ${menu_cpp}
  COMMAND linesc ${menu_txt} ${menu_cpp} kMenuEntries
  DEPENDS linesc ${menu_txt}
  COMMENT "Compiling the contents menu's entries")
set(READER_CONTENT_SOURCES ${READER_CONTENT_SOURCES} ${menu_cpp} ${CMAKE_CURRENT_SOURCE_DIR}/menu_entries.h)
