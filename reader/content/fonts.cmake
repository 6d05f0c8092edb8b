# MagazineFont: the glyph sheet in font/ over the adapter's ROM font, which
# the platform library's build converts (every glyph the sheet leaves out is
# the ROM's), and the characters the sheet names for its glyphs.
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.names
  COMMAND fontc ${CMAKE_CURRENT_SOURCE_DIR}/font/magazine_font.txt ${ZEPA_ROM_FONT_BIN}
          ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin --names ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.names
  DEPENDS fontc zepa_platform ${ZEPA_ROM_FONT_BIN} ${CMAKE_CURRENT_SOURCE_DIR}/font/magazine_font.txt
  COMMENT "Compiling the magazine font")
zepa_embed(READER_CONTENT_SOURCES kMagazineFont ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.bin)
zepa_embed(READER_CONTENT_SOURCES kMagazineFontNames ${CMAKE_CURRENT_BINARY_DIR}/magazine_font.names)
