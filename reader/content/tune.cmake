# The reader's tune: the score in tune/ compiled by tunec into the HSC module.
set(ZEPA_TUNE_SCORE ${CMAKE_CURRENT_SOURCE_DIR}/tune/carrier_wave.txt)
set(ZEPA_TUNE_MODULE ${CMAKE_CURRENT_BINARY_DIR}/tune/carrier_wave.hsc)
add_custom_command(
  OUTPUT ${ZEPA_TUNE_MODULE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/tune
  COMMAND tunec ${ZEPA_TUNE_SCORE} ${ZEPA_TUNE_MODULE}
  DEPENDS tunec ${ZEPA_TUNE_SCORE}
  COMMENT "Compiling the tune")
zepa_embed(READER_CONTENT_SOURCES kMusicModule ${ZEPA_TUNE_MODULE})
