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
