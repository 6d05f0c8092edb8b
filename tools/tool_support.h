// What the content compilers share: reading a source into lines, numbers in
// the sources, "file:line: message" errors, and writing the output so that a
// failed write leaves no file behind.
#pragma once

#include <cstddef>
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

// Prints "path:line: message" on the error stream.
void ReportSourceError(std::string_view path, const SourceError& error);

// Writes bytes to path. When that fails, removes what was written, prints the
// path followed by failure on the error stream and returns false.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string_view failure);

}  // namespace zepa::tools
