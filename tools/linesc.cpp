// linesc SOURCE OUT.cpp SYMBOL: compiles a line list into
//   namespace zepa::content { extern const std::span<const std::string_view> SYMBOL; }
// with every line as code page 437 bytes.
//
// The source is UTF-8. Lines starting with '#' are comments, blank lines are
// skipped, and every content line is written between two '|' characters so
// that leading and trailing blanks stay visible: `|  text  |`. The text may
// itself hold '|'; only the first and the last character of the line frame it.
// Any error is reported as "file:line: message" with exit code 1, and no
// output file is left behind.
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "tools/tool_support.h"

namespace {

// Texts are counted strings: one length byte.
constexpr std::size_t kMaxLineLength = 255;

using zepa::tools::IsBlank;
using zepa::tools::SourceError;


bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Says why the text cannot be mapped at offset: malformed UTF-8 there, or a
// character that code page 437 lacks.
std::string ExplainUnmappable(std::string_view utf8, std::size_t offset) {
  if (offset >= utf8.size()) return "malformed UTF-8 at the end of the line";
  const auto lead = static_cast<unsigned char>(utf8[offset]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  const bool bad_lead = (lead >= 0x80 && lead < 0xC0) || lead >= 0xF8;
  unsigned code = lead & (0x3F >> extra);
  bool malformed = bad_lead || offset + extra >= utf8.size();
  for (int i = 1; i <= extra && !malformed; ++i) {
    const auto next = static_cast<unsigned char>(utf8[offset + i]);
    malformed = (next & 0xC0) != 0x80;
    code = (code << 6) | (next & 0x3F);
  }
  char text[64];
  if (malformed) {
    std::snprintf(text, sizeof text, "malformed UTF-8 at byte 0x%02X", lead);
  } else {
    std::snprintf(text, sizeof text, "character U+%04X has no code page 437 code", code);
  }
  return text;
}

// Code page 437 codes below 32 carry glyphs, but written to the console some
// of them act (bell, backspace, line end), so no line may hold one.
std::optional<std::string> FindControl(std::string_view bytes, std::string_view what) {
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      char text[80];
      std::snprintf(text, sizeof text, "%.*s control code %d", static_cast<int>(what.size()),
                    what.data(), c);
      return std::string(text);
    }
  }
  return std::nullopt;
}

// One content line: its frame checked, its text mapped to code page 437.
std::string CompileLine(std::string_view line, std::size_t line_number) {
  if (line.front() != '|') throw SourceError{line_number, "line must start with '|'"};
  if (line.size() < 2 || line.back() != '|') {
    throw SourceError{line_number, "missing closing '|' at the end of the line"};
  }
  const std::string_view text = line.substr(1, line.size() - 2);
  if (auto control = FindControl(text, "text holds")) throw SourceError{line_number, *control};
  std::size_t bad_offset = 0;
  const auto cp437 = zepa::Utf8ToCp437(text, &bad_offset);
  if (!cp437) {
    throw SourceError{line_number, ExplainUnmappable(text, bad_offset)};
  }
  if (auto control = FindControl(*cp437, "character maps to")) throw SourceError{line_number, *control};
  if (cp437->size() > kMaxLineLength) {
    throw SourceError{line_number, "line is " + std::to_string(cp437->size()) +
                                       " characters long, at most 255 fit"};
  }
  return *cp437;
}

std::vector<std::string> CompileSource(std::string_view source) {
  std::vector<std::string> lines;
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#') continue;
    lines.push_back(CompileLine(line, line_number));
  }
  return lines;
}

// Octal escapes are at most three digits long, so a following digit can never
// be swallowed the way a hex escape would swallow it.
std::string Literal(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string GenerateCpp(const std::vector<std::string>& lines, std::string_view source_path,
                        std::string_view symbol) {
  std::ostringstream out;
  out << "// Generated by linesc from " << source_path << "; do not edit.\n"
      << "#include <span>\n#include <string_view>\n\nnamespace zepa::content {\n";
  out << "extern const std::span<const std::string_view> " << symbol << ";\n";
  if (lines.empty()) {
    out << "constinit const std::span<const std::string_view> " << symbol << "{};\n";
  } else {
    out << "namespace {\nconstexpr std::string_view kLines[] = {\n";
    for (const auto& line : lines) {
      out << "    std::string_view(" << Literal(line) << ", " << line.size() << "),\n";
    }
    out << "};\n}  // namespace\n"
        << "constinit const std::span<const std::string_view> " << symbol << "{kLines};\n";
  }
  out << "}  // namespace zepa::content\n";
  return out.str();
}

bool IsIdentifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !IsIdentifier(argv[3])) {
    std::cerr << "usage: linesc SOURCE OUT.cpp SYMBOL (SYMBOL a C++ identifier)\n";
    return 2;
  }
  const std::string source_path = argv[1];
  const std::string out_path = argv[2];
  const auto source = zepa::tools::ReadFile(source_path);
  if (!source) {
    std::cerr << source_path << ": cannot read the file\n";
    return 1;
  }
  std::string cpp;
  try {
    cpp = GenerateCpp(CompileSource(*source), source_path, argv[3]);
  } catch (const SourceError& error) {
    zepa::tools::ReportSourceError(source_path, error);
    std::remove(out_path.c_str());  // a stale list must not survive a broken source
    return 1;
  }
  return zepa::tools::WriteOutput(out_path, cpp, ": cannot write the file") ? 0 : 1;
}
