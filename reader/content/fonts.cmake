# MagazineFont: the glyph sheet in font/ over the adapter's ROM font, which
# the platform library's build converts (every glyph the sheet leaves out is
# the ROM's).
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin
  COMMAND fontc ${CMAKE_CURRENT_SOURCE_DIR}/font/magazine_font.txt ${ZEPA_ROM_FONT_BIN}
          ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin
  DEPENDS fontc zepa_platform ${ZEPA_ROM_FONT_BIN} ${CMAKE_CURRENT_SOURCE_DIR}/font/magazine_font.txt
  COMMENT "Compiling the magazine font")
zepa_embed(READER_CONTENT_SOURCES kMagazineFont ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin)
