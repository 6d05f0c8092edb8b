// What the content compilers share: reading a source into lines, numbers in
// the sources, "file:line: message" errors, and writing the output so that a
// failed write leaves no file behind.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zepa::tools {

// A fault in a source, at its 1-based line.
struct SourceError {
  std::size_t line_number;
  std::string message;
};

// The whole file as bytes; nothing when it cannot be opened.
std::optional<std::string> ReadFile(const std::string& path);

// The text's lines without their '\n' (a '\r' stays); no last empty line.
std::vector<std::string> SplitLines(const std::string& text);

// True when the line holds nothing but blanks and tabs.
bool IsBlank(std::string_view line);

// The words of text, as separated by blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view text);

// Decimal, or hexadecimal after "0x", at most four digits.
std::optional<int> ParseNumber(std::string_view word);

// True for a C++ identifier: letters, digits and '_', not starting with a digit.
bool IsIdentifier(std::string_view name);

// Prints "path:line: message" on the error stream.
void ReportSourceError(std::string_view path, const SourceError& error);

// A C++ string literal for code page 437 bytes: octal escapes for everything
// outside printable ASCII (and '?', so no trigraph can form), which never
// swallow the character after them the way a hex escape would.
std::string Literal(std::string_view bytes);

// The same bytes as a std::string_view expression with its length given, so
// NUL bytes and the bytes after them stay part of the view.
std::string ViewLiteral(std::string_view bytes);

// A text of a source line mapped to code page 437; a character the code
// page lacks or a control code is a fault of the source at line_number.
std::string Cp437Text(std::string_view utf8, std::size_t line_number);

// What a content compiler's main does after checking its arguments: reads
// the source, compiles it and writes the result. A fault in the source is
// reported as "path:line: message" (a text-art file's as "path: byte N:
// message") and leaves no output file, so a stale output cannot survive a
// broken source. Returns the exit code.
int CompileSourceToFile(const std::string& source_path, const std::string& out_path,
                        const std::function<std::string(const std::string& source)>& compile);

// Writes bytes to path. When that fails, removes what was written (never a
// folder in its place) and returns the path followed by failure, for the
// error stream.
std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       std::string_view failure);

}  // namespace zepa::tools
