/*
 * Carries a content compiler from source path to written output, and supplies the parsing and
 * literal-writing helpers its compile step uses. CompileSourceToFile reads the whole source, hands
 * it to the caller's callback and opens the output only once the callback has returned its
 * complete result. Helpers signal a bad source by throwing SourceError, which is caught there and
 * turned into a message and exit code 1. The functions share no state, so the text passed between
 * them is all that links them.
 */
#include "tools/tool_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/cp437.h"
#include "platform/sauce.h"

namespace zepa::tools {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The words are views into text, so the caller must keep the underlying characters alive while
// using them. Leading, trailing and repeated separators produce no empty words.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while ((pos = text.find_first_not_of(" \t", pos)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t", pos), text.size());
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::optional<int> ParseNumber(std::string_view word) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  // Four digits at most keep value within int: the largest results are 9999 and 0xFFFF (65535). A
  // sign is not a digit, so a result is never negative. A bare "0x" stays in base 10 and fails at
  // the 'x'.
  if (word.empty() || word.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : word) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    // For "0x1F" value goes from 0 to 1, then to 1 * 16 + 15 = 31.
    value = value * base + digit;
  }
  return value;
}

bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

void ReportSourceError(std::string_view path, const SourceError& error) {
  // An empty source has no line 0 to point at; name its first line.
  std::cerr << path << ":" << std::max<std::size_t>(error.line_number, 1) << ": " << error.message << "\n";
}

std::string Literal(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // Where char is signed, bytes from 0x80 up would be negative and print as far more than three
    // octal digits. Unsigned, 0xDB gives \333.
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F && b != '?') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", b);
      out += escape;
    }
  }
  return out + "\"";
}

std::string ViewLiteral(std::string_view bytes) {
  // The length counts the raw bytes, not the escaped characters: the single byte 0xDB has length 1
  // although its literal spells four characters.
  return "std::string_view(" + Literal(bytes) + ", " + std::to_string(bytes.size()) + ")";
}

std::string Cp437Text(std::string_view utf8, std::size_t line_number) {
  const auto cp437 = Utf8ToCp437(utf8);
  if (!cp437) throw SourceError{line_number, "the text holds a character code page 437 lacks"};
  for (const char c : *cp437) {
    // The cast keeps codes from 0x80 up from comparing as negative and being rejected as control
    // codes.
    if (static_cast<unsigned char>(c) < 0x20) throw SourceError{line_number, "the text holds a control code"};
  }
  return *cp437;
}

int CompileSourceToFile(const std::string& source_path, const std::string& out_path,
                        const std::function<std::string(const std::string& source)>& compile) {
  const auto source = ReadFile(source_path);
  if (!source) {
    std::remove(out_path.c_str());
    std::cerr << source_path << ": cannot read the source\n";
    return 1;
  }
  std::string output;
  try {
    output = compile(*source);
  } catch (const SourceError& error) {
    ReportSourceError(source_path, error);
    std::remove(out_path.c_str());
    return 1;
  } catch (const ArtError& error) {
    std::cerr << source_path << ": byte " << error.offset << ": " << error.message << "\n";
    std::remove(out_path.c_str());
    return 1;
  }
  if (const auto error = WriteOutput(out_path, output, ": cannot write the output")) {
    std::cerr << *error << "\n";
    return 1;
  }
  return 0;
}

std::optional<std::string> WriteOutput(const std::string& path, std::string_view bytes,
                                       std::string_view failure) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the stream state before it is
  // tested. A failed open leaves the same state set, and one test covers open, write and close.
  out.close();
  if (out) return std::nullopt;
  // std::remove takes an empty folder too: one in the output's place stays.
  std::error_code ignored;
  if (!std::filesystem::is_directory(path, ignored)) std::remove(path.c_str());
  return path + std::string(failure);
}

}  // namespace zepa::tools
