// promptc SOURCE OUT.cpp SYMBOL: compiles a sweeping key prompt into
//   const zepa::SweepPrompt zepa::content::SYMBOL   (effects/smash_prompt.h)
//
// The source is UTF-8; '#' starts a comment line, blank lines are skipped.
//   at COLUMN ROW           where the prompt line starts (1-based)
//   piece COLOUR |TEXT|     the next piece of the line at rest, in its colour
//   pulse COLOUR...         the colours one letter goes through
//   sweep COLUMN...         the columns the pulse visits, in order
// Every swept column must hold a character of the line, and the line must
// fit on its row. Any error is reported as "file:line: message" with exit
// code 1, and no output file is left behind.
#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attribute.h"
#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

using zepa::tools::IsBlank;
using zepa::tools::IsIdentifier;
using zepa::tools::ParseNumber;
using zepa::tools::SourceError;
using zepa::tools::SplitWords;
using zepa::tools::ViewLiteral;

using zepa::kColumns;
using zepa::kRows;
constexpr int kMaxColour = zepa::text_colour::kCount - 1;

struct Piece {
  std::string text;
  int colour;
};

struct Prompt {
  std::optional<std::pair<int, int>> at;
  std::vector<Piece> pieces;
  std::vector<int> pulse, sweep;
  std::size_t sweep_line = 0;
};

int ParseRanged(std::string_view word, int low, int high, std::string_view what, std::size_t line_number) {
  const auto value = ParseNumber(word);
  if (!value || *value < low || *value > high) {
    throw SourceError{line_number, std::string(what) + " must be " + std::to_string(low) + "-" +
                                       std::to_string(high) + ", not '" + std::string(word) + "'"};
  }
  return *value;
}

std::vector<int> ParseList(std::string_view rest, int low, int high, std::string_view what,
                           std::size_t line_number) {
  std::vector<int> values;
  for (const std::string_view word : SplitWords(rest))
    values.push_back(ParseRanged(word, low, high, what, line_number));
  if (values.empty()) throw SourceError{line_number, "the list is empty"};
  return values;
}

void ParseLine(std::string_view line, Prompt& prompt, std::size_t line_number) {
  const std::size_t space = std::min(line.find_first_of(" \t"), line.size());
  const std::string_view keyword = line.substr(0, space);
  const std::string_view rest = line.substr(space);
  if (keyword == "at") {
    const auto words = SplitWords(rest);
    if (words.size() != 2) throw SourceError{line_number, "at needs COLUMN ROW"};
    prompt.at = {ParseRanged(words[0], 1, kColumns, "the column", line_number),
                 ParseRanged(words[1], 1, kRows, "the row", line_number)};
  } else if (keyword == "piece") {
    const std::size_t open = rest.find('|');
    if (open == std::string_view::npos || rest.size() < open + 3 || rest.back() != '|') {
      throw SourceError{line_number, "piece needs COLOUR and a text between two '|'"};
    }
    const auto words = SplitWords(rest.substr(0, open));
    if (words.size() != 1) throw SourceError{line_number, "piece needs one COLOUR before its text"};
    prompt.pieces.push_back(
        {zepa::tools::Cp437Text(rest.substr(open + 1, rest.size() - open - 2), line_number),
         ParseRanged(words[0], 0, kMaxColour, "a colour", line_number)});
  } else if (keyword == "pulse") {
    prompt.pulse = ParseList(rest, 0, kMaxColour, "a colour", line_number);
  } else if (keyword == "sweep") {
    prompt.sweep = ParseList(rest, 1, kColumns, "a column", line_number);
    prompt.sweep_line = line_number;
  } else {
    throw SourceError{line_number, "unknown keyword '" + std::string(keyword) + "'"};
  }
}

Prompt ParsePrompt(const std::vector<std::string>& lines) {
  Prompt prompt;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#') continue;
    ParseLine(line, prompt, n + 1);
  }
  if (!prompt.at) throw SourceError{lines.size(), "the prompt has no 'at'"};
  if (prompt.pieces.empty()) throw SourceError{lines.size(), "the prompt has no pieces"};
  if (prompt.pulse.empty()) throw SourceError{lines.size(), "the prompt has no pulse"};
  if (prompt.sweep.empty()) throw SourceError{lines.size(), "the prompt has no sweep"};
  std::size_t length = 0;
  for (const Piece& piece : prompt.pieces) length += piece.text.size();
  const auto [column, row] = *prompt.at;
  if (column - 1 + static_cast<int>(length) > kColumns)
    throw SourceError{lines.size(), "the line runs past column " + std::to_string(kColumns)};
  for (const int swept : prompt.sweep) {
    if (swept < column || swept >= column + static_cast<int>(length)) {
      throw SourceError{prompt.sweep_line, "column " + std::to_string(swept) + " is not on the prompt line"};
    }
  }
  return prompt;
}

std::string Numbers(const std::vector<int>& values) {
  std::string out;
  for (const int v : values) out += (out.empty() ? "" : ", ") + std::to_string(v);
  return out;
}

std::string Generate(const Prompt& p, std::string_view symbol) {
  std::ostringstream out;
  out << "// Generated by promptc; do not edit.\n#include \"effects/smash_prompt.h\"\n\n"
      << "namespace zepa::content {\nnamespace {\nconst PromptPiece pieces[] = {\n";
  for (const Piece& piece : p.pieces)
    out << "    {" << ViewLiteral(piece.text) << ", " << piece.colour << "},\n";
  out << "};\nconst int pulse[] = {" << Numbers(p.pulse) << "};\nconst int sweep[] = {" << Numbers(p.sweep)
      << "};\n}  // namespace\n\nextern const SweepPrompt " << symbol << ";\nconst SweepPrompt " << symbol
      << "{" << p.at->first << ", " << p.at->second
      << ", pieces, pulse, sweep};\n\n}  // namespace zepa::content\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || !IsIdentifier(argv[3])) {
    std::cerr << "usage: promptc SOURCE OUT.cpp SYMBOL (SYMBOL a C++ identifier)\n";
    return 2;
  }
  const std::string symbol = argv[3];
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [&](const std::string& source) {
    return Generate(ParsePrompt(zepa::tools::SplitLines(source)), symbol);
  });
}
