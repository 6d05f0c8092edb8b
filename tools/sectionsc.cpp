// sectionsc SOURCE OUT.cpp: compiles the application file's sections into
//   const zepa::AppFileSections zepa::content::kAppFileSections
// (appgen/content/app_file_sections.h).
//
// The source is UTF-8; '#' starts a comment line, blank lines are skipped.
//   section NAME INDENT TITLE   personal, modder, artist or coder, each once
//   |TEXT|                      a line of the current section
//   if-coding ... end           lines written only when the modder codes
//   closing |TEXT|              the file's last line
// In a text, "{name}" stands for an answer: braces pair up and hold a name
// of letters, digits and '_'.
// Any error is reported as "file:line: message" with exit code 1, and no
// output file is left behind.
#include <array>
#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "tools/tool_support.h"

namespace {

using zepa::tools::IsBlank;
using zepa::tools::ParseNumber;
using zepa::tools::SourceError;
using zepa::tools::SplitWords;
using zepa::tools::ViewLiteral;

constexpr std::array<std::string_view, 4> kSectionNames = {"personal", "modder", "artist", "coder"};
constexpr int kMaxIndent = 79;

struct Line {
  std::string text;
  bool only_when_coding;
};

struct Section {
  std::size_t line_number = 0;  // where "section" stands; 0 when absent
  int indent = 0;
  std::string title;
  std::vector<Line> lines;
};

struct Sections {
  std::array<Section, 4> sections;
  std::optional<std::string> closing;
};

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Checks the answers a text names: every '{' closed by '}' around a name.
void CheckAnswers(std::string_view text, std::size_t line_number) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '}') throw SourceError{line_number, "'}' without its '{'"};
    if (text[at] != '{') continue;
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos) throw SourceError{line_number, "'{' without its '}'"};
    const std::string_view name = text.substr(at + 1, close - at - 1);
    if (name.empty()) throw SourceError{line_number, "'{}' names no answer"};
    for (const char c : name) {
      if (!IsNameCharacter(c))
        throw SourceError{line_number, "'{" + std::string(name) + "}' is not an answer's name"};
    }
    at = close;
  }
}

// The text between the first and the last '|' of rest.
std::string FramedText(std::string_view rest, std::size_t line_number) {
  const std::size_t open = rest.find('|');
  if (open == std::string_view::npos || rest.size() < open + 2 || rest.back() != '|' ||
      !IsBlank(rest.substr(0, open))) {
    throw SourceError{line_number, "the text must stand between two '|'"};
  }
  std::string text = zepa::tools::Cp437Text(rest.substr(open + 1, rest.size() - open - 2), line_number);
  CheckAnswers(text, line_number);
  return text;
}

Section& StartSection(Sections& out, std::string_view rest, std::size_t line_number) {
  const auto words = SplitWords(rest);
  if (words.size() < 3) throw SourceError{line_number, "section needs NAME INDENT TITLE"};
  std::size_t index = 0;
  while (index < kSectionNames.size() && kSectionNames[index] != words[0]) ++index;
  if (index == kSectionNames.size())
    throw SourceError{line_number, "unknown section '" + std::string(words[0]) + "'"};
  Section& section = out.sections[index];
  if (section.line_number != 0)
    throw SourceError{line_number, "section '" + std::string(words[0]) + "' again"};
  const auto indent = ParseNumber(words[1]);
  if (!indent || *indent > kMaxIndent) throw SourceError{line_number, "the indent must be 0-79"};
  section.line_number = line_number;
  section.indent = *indent;
  const std::size_t title = rest.find(words[2]);
  section.title = zepa::tools::Cp437Text(rest.substr(title), line_number);
  while (!section.title.empty() && (section.title.back() == ' ' || section.title.back() == '\t')) {
    section.title.pop_back();
  }
  return section;
}

Sections ParseSections(const std::vector<std::string>& lines) {
  Sections out;
  Section* current = nullptr;
  std::size_t coding_since = 0;  // the line of an open if-coding; line numbers start at 1
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t line_number = n + 1;
    std::string_view line = lines[n];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#') continue;
    const std::size_t space = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view keyword = line.substr(0, space);
    const std::string_view rest = line.substr(space);
    if (keyword == "section" || keyword == "closing") {
      if (coding_since != 0) throw SourceError{coding_since, "if-coding without its end"};
      if (keyword == "closing") {
        if (out.closing) throw SourceError{line_number, "a second closing line"};
        out.closing = FramedText(rest, line_number);
        current = nullptr;
      } else {
        current = &StartSection(out, rest, line_number);
      }
    } else if (current == nullptr) {
      throw SourceError{line_number, "a line outside a section"};
    } else if (keyword == "if-coding" && IsBlank(rest)) {
      if (coding_since != 0) throw SourceError{line_number, "if-coding inside if-coding"};
      coding_since = line_number;
    } else if (keyword == "end" && IsBlank(rest)) {
      if (coding_since == 0) throw SourceError{line_number, "end without if-coding"};
      coding_since = 0;
    } else if (line.front() == '|') {
      current->lines.push_back({FramedText(line, line_number), coding_since != 0});
    } else {
      throw SourceError{line_number, "unknown keyword '" + std::string(keyword) + "'"};
    }
  }
  if (coding_since != 0) throw SourceError{coding_since, "if-coding without its end"};
  for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
    if (out.sections[i].line_number == 0) {
      throw SourceError{lines.size(), "section '" + std::string(kSectionNames[i]) + "' is missing"};
    }
  }
  if (!out.closing) throw SourceError{lines.size(), "the closing line is missing"};
  return out;
}

std::string Generate(const Sections& in) {
  std::ostringstream out;
  out << "// Generated by sectionsc from the application file's sections; do not edit.\n"
      << "#include \"appgen/content/app_file_sections.h\"\n\nnamespace zepa::content {\nnamespace {\n";
  for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
    out << "const SectionLine " << kSectionNames[i] << "_lines[] = {\n";
    for (const Line& line : in.sections[i].lines) {
      out << "    {" << ViewLiteral(line.text) << ", " << (line.only_when_coding ? "true" : "false")
          << "},\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\nextern const AppFileSections kAppFileSections;\nconst AppFileSections "
         "kAppFileSections{\n";
  for (std::size_t i = 0; i < kSectionNames.size(); ++i) {
    const Section& s = in.sections[i];
    out << "    {" << s.indent << ", " << ViewLiteral(s.title) << ", " << kSectionNames[i] << "_lines},\n";
  }
  out << "    " << ViewLiteral(*in.closing) << "};\n\n}  // namespace zepa::content\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sectionsc SOURCE OUT.cpp\n";
    return 2;
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [](const std::string& source) {
    return Generate(ParseSections(zepa::tools::SplitLines(source)));
  });
}
