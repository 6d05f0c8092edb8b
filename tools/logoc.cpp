// logoc SOURCE OUT.cpp: compiles the logo build-up script of the application
// generator into zepa::content::kLogoScript (appgen/content/logo_script.h).
//
// The source is UTF-8 text; screen characters are written as the glyphs of
// their code page 437 codes. Outside the two layers, blank lines and lines
// starting with '#' are ignored. It holds, in this order:
//
//   picture             the finished logo: 12 lines for screen rows 5 to 16,
//   |...53 glyphs...|   each framed by '|' and holding exactly 53 glyphs for
//                       columns 16 to 68 (a blank is an empty cell)
//   shades              the resting colour of every cell, 12 framed lines of
//   |...53 marks...|    53 marks: W white (15), 7 light grey, 8 dark grey, and
//                       a blank exactly where the picture is blank
//   name X Y |TEXT|     the group's name, lit word by word after the steps:
//                       the words of TEXT from column X of row Y (below the
//                       logo area); the blanks between them are never written
//   step X Y "FRAGMENT" MS | X Y COLOUR "CHARS" | ...
//                       one line per step, 127 of them, in playing order:
//                       the fragment (1 to 7 characters) is flashed at column
//                       X, row Y with MS (40 or 160) milliseconds per shade,
//                       then each settle write after a '|' (0 to 3 of them)
//                       redraws CHARS (1 to 7) at X, Y in COLOUR (7 or 8).
//                       Inside quotes \" stands for " and \\ for \.
//
// Every write must lie within columns 16 to 68 and rows 5 to 16. Replaying
// the script (a fragment ends white, a settle write leaves its colour, later
// writes win) must give exactly the picture in its shades, so the source
// cannot drift from the art it claims to draw.
//
// Errors are reported as "file:line: message" with exit code 1, and no
// output file is left behind.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

constexpr int kFirstColumn = 16, kLastColumn = 68;
constexpr int kFirstRow = 5, kLastRow = 16;
constexpr int kWidth = kLastColumn - kFirstColumn + 1;
constexpr int kHeight = kLastRow - kFirstRow + 1;
constexpr std::size_t kStepCount = 127;
constexpr std::size_t kMaxChars = 7;
constexpr std::size_t kMaxSettles = 3;
constexpr std::uint8_t kWhite = 15, kLightGrey = 7, kDarkGrey = 8;

using zepa::tools::SourceError;
using zepa::tools::ViewLiteral;

struct Write {
  int x = 0, y = 0;
  std::uint8_t colour = 0;
  std::string chars;  // code page 437
};

struct Step {
  Write fragment;  // colour unused: the flash ends white
  int flash_ms = 0;
  std::vector<Write> settles;
};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t colour = 0;  // 0 for an empty cell
  bool operator==(const Cell&) const = default;
};

using Picture = std::array<std::array<Cell, kWidth>, kHeight>;

struct Name {
  int column = 0, row = 0;
  std::string text;  // code page 437
};

struct Script {
  Picture picture{};
  Name name;
  std::vector<Step> steps;
};

[[noreturn]] void Fail(std::size_t line_number, std::string message) {
  throw SourceError{line_number, std::move(message)};
}

bool IsIgnorable(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos || line.front() == '#';
}

std::string ToCp437(std::string_view utf8, std::size_t line_number) {
  std::size_t bad_offset = 0;
  auto bytes = zepa::Utf8ToCp437(utf8, &bad_offset);
  if (!bytes) {
    Fail(line_number, "character at byte " + std::to_string(bad_offset + 1) + " has no code page 437 form");
  }
  return *bytes;
}

// The text between the framing '|' of a layer line, as code page 437 bytes.
std::string LayerLine(std::string_view line, std::size_t line_number) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
    Fail(line_number, "layer line must be framed by '|' at both ends");
  }
  std::string bytes = ToCp437(line.substr(1, line.size() - 2), line_number);
  if (bytes.size() != kWidth) {
    Fail(line_number,
         "layer line holds " + std::to_string(bytes.size()) + " cells, not " + std::to_string(kWidth));
  }
  return bytes;
}

std::optional<std::uint8_t> ShadeColour(char mark) {
  switch (mark) {
    case 'W':
      return kWhite;
    case '7':
      return kLightGrey;
    case '8':
      return kDarkGrey;
    default:
      return std::nullopt;
  }
}

// Splits a step line into tokens: numbers and words, quoted texts (kept with
// their quotes, escapes resolved) and '|' separators.
std::vector<std::string> Tokenize(std::string_view line, std::size_t line_number) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '|') {
      tokens.emplace_back("|");
      ++i;
    } else if (c == '"') {
      std::string text = "\"";
      ++i;
      for (;; ++i) {
        if (i >= line.size()) Fail(line_number, "unterminated quoted text");
        if (line[i] == '"') break;
        if (line[i] == '\\') {
          if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            Fail(line_number, "only \\\" and \\\\ may be escaped in quoted text");
          }
          ++i;
        }
        text += line[i];
      }
      tokens.push_back(std::move(text));
      ++i;
    } else {
      const std::size_t end = line.find_first_of(" \t\r|\"", i);
      tokens.emplace_back(line.substr(i, end - i));
      i = end == std::string_view::npos ? line.size() : end;
    }
  }
  return tokens;
}

class StepParser {
 public:
  StepParser(std::vector<std::string> tokens, std::size_t line_number)
      : tokens_(std::move(tokens)), line_number_(line_number) {}

  Step Parse() {
    Step step;
    Expect("step");
    step.fragment = ParsePlacedText(/*with_colour=*/false);
    step.flash_ms = Number("flash delay");
    if (step.flash_ms != 40 && step.flash_ms != 160) {
      Fail(line_number_, "flash delay must be 40 or 160 ms, not " + std::to_string(step.flash_ms));
    }
    while (next_ < tokens_.size()) {
      Expect("|");
      if (step.settles.size() == kMaxSettles) {
        Fail(line_number_, "a step has at most 3 settle writes");
      }
      step.settles.push_back(ParsePlacedText(/*with_colour=*/true));
    }
    return step;
  }

 private:
  const std::string& Next(std::string_view what) {
    if (next_ >= tokens_.size()) Fail(line_number_, "missing " + std::string(what));
    return tokens_[next_++];
  }

  void Expect(std::string_view word) {
    const std::string& token = Next("'" + std::string(word) + "'");
    if (token != word) Fail(line_number_, "expected '" + std::string(word) + "', found '" + token + "'");
  }

  int Number(std::string_view what) {
    const std::string& token = Next(what);
    if (token.empty() || token.size() > 5 || token.find_first_not_of("0123456789") != std::string::npos) {
      Fail(line_number_, std::string(what) + " must be a number, found '" + token + "'");
    }
    return std::stoi(token);
  }

  Write ParsePlacedText(bool with_colour) {
    Write write;
    write.x = Number("column");
    write.y = Number("row");
    if (with_colour) {
      const int colour = Number("colour");
      if (colour != kLightGrey && colour != kDarkGrey) {
        Fail(line_number_, "settle colour must be 7 or 8, not " + std::to_string(colour));
      }
      write.colour = static_cast<std::uint8_t>(colour);
    }
    const std::string& text = Next("quoted text");
    if (text.front() != '"') Fail(line_number_, "expected quoted text, found '" + text + "'");
    write.chars = ToCp437(std::string_view(text).substr(1), line_number_);
    CheckPlacement(write);
    return write;
  }

  void CheckPlacement(const Write& write) const {
    if (write.chars.empty() || write.chars.size() > kMaxChars) {
      Fail(line_number_, "text must be 1 to 7 characters, not " + std::to_string(write.chars.size()));
    }
    const int last_x = write.x + static_cast<int>(write.chars.size()) - 1;
    if (write.x < kFirstColumn || last_x > kLastColumn) {
      Fail(line_number_, "columns " + std::to_string(write.x) + "-" + std::to_string(last_x) +
                             " leave the logo area 16-68");
    }
    if (write.y < kFirstRow || write.y > kLastRow) {
      Fail(line_number_, "row " + std::to_string(write.y) + " lies outside the logo area 5-16");
    }
  }

  std::vector<std::string> tokens_;
  std::size_t line_number_;
  std::size_t next_ = 0;
};

class SourceReader {
 public:
  explicit SourceReader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  Script Read() {
    Script script;
    std::array<std::string, kHeight> chars;
    std::array<std::string, kHeight> shades;
    ReadLayer("picture", chars);
    ReadLayer("shades", shades);
    Combine(chars, shades, script.picture);
    script.name = ReadName();
    for (std::string_view line; NextContentLine(line);) {
      if (script.steps.size() == kStepCount) Fail(line_number_, "more than 127 steps");
      script.steps.push_back(StepParser(Tokenize(line, line_number_), line_number_).Parse());
      step_lines_.push_back(line_number_);
    }
    if (script.steps.size() != kStepCount) {
      Fail(line_number_, "the script has " + std::to_string(script.steps.size()) + " steps, not 127");
    }
    CheckReplay(script);
    return script;
  }

 private:
  bool NextContentLine(std::string_view& line) {
    while (next_ < lines_.size()) {
      line_number_ = ++next_;
      if (!IsIgnorable(lines_[next_ - 1])) {
        line = lines_[next_ - 1];
        return true;
      }
    }
    return false;
  }

  Name ReadName() {
    std::string_view line;
    if (!NextContentLine(line) || !line.starts_with("name "))
      Fail(line_number_, "expected 'name X Y |TEXT|'");
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos || line.size() < bar + 3 || line.back() != '|') {
      Fail(line_number_, "the name must stand between two '|'");
    }
    const auto words = zepa::tools::SplitWords(line.substr(5, bar - 5));
    const auto x = words.size() == 2 ? zepa::tools::ParseNumber(words[0]) : std::nullopt;
    const auto y = words.size() == 2 ? zepa::tools::ParseNumber(words[1]) : std::nullopt;
    if (!x || !y) Fail(line_number_, "the name needs its column and row as numbers");
    Name name{*x, *y, ToCp437(line.substr(bar + 1, line.size() - bar - 2), line_number_)};
    if (name.row <= kLastRow || name.row > zepa::kRows) {
      Fail(line_number_, "the name's row must be below the logo area, " + std::to_string(kLastRow + 1) + "-" +
                             std::to_string(zepa::kRows));
    }
    if (name.column < 1 || name.column - 1 + static_cast<int>(name.text.size()) > zepa::kColumns) {
      Fail(line_number_, "the name runs past column " + std::to_string(zepa::kColumns));
    }
    return name;
  }

  void ReadLayer(std::string_view name, std::array<std::string, kHeight>& rows) {
    std::string_view line;
    if (!NextContentLine(line)) Fail(line_number_, "missing '" + std::string(name) + "' layer");
    if (line.substr(0, line.find_last_not_of(" \t\r") + 1) != name) {
      Fail(line_number_, "expected '" + std::string(name) + "'");
    }
    for (auto& row : rows) {
      if (next_ >= lines_.size()) Fail(line_number_, "layer '" + std::string(name) + "' needs 12 lines");
      line_number_ = ++next_;
      row = LayerLine(lines_[next_ - 1], line_number_);
    }
    layer_first_line_[name == "picture" ? 0 : 1] = line_number_ - kHeight + 1;
  }

  void Combine(const std::array<std::string, kHeight>& chars, const std::array<std::string, kHeight>& shades,
               Picture& picture) const {
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        const auto ch = static_cast<std::uint8_t>(chars[r][c]);
        const char mark = shades[r][c];
        const std::size_t shade_line = layer_first_line_[1] + r;
        const std::string where = "column " + std::to_string(kFirstColumn + c);
        if (ch == ' ') {
          if (mark != ' ') Fail(shade_line, where + ": shade given for an empty cell");
          continue;
        }
        const auto colour = ShadeColour(mark);
        if (!colour) Fail(shade_line, where + ": shade must be W, 7 or 8");
        picture[r][c] = Cell{ch, *colour};
      }
    }
  }

  void CheckReplay(const Script& script) const {
    Picture drawn{};
    auto draw = [&drawn](const Write& write, std::uint8_t colour) {
      for (std::size_t i = 0; i < write.chars.size(); ++i) {
        drawn[write.y - kFirstRow][write.x - kFirstColumn + i] =
            Cell{static_cast<std::uint8_t>(write.chars[i]), colour};
      }
    };
    for (const Step& step : script.steps) {
      draw(step.fragment, kWhite);
      for (const Write& settle : step.settles) draw(settle, settle.colour);
    }
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        if (drawn[r][c] == script.picture[r][c]) continue;
        const std::size_t line = LastStepWriting(script, kFirstColumn + c, kFirstRow + r);
        Fail(line, "replaying the script leaves column " + std::to_string(kFirstColumn + c) + ", row " +
                       std::to_string(kFirstRow + r) + " " + Describe(drawn[r][c]) +
                       " where the picture has " + Describe(script.picture[r][c]));
      }
    }
  }

  // The line of the last step that writes the cell, or the picture's line.
  std::size_t LastStepWriting(const Script& script, int x, int y) const {
    auto covers = [x, y](const Write& w) {
      return w.y == y && x >= w.x && x < w.x + static_cast<int>(w.chars.size());
    };
    std::size_t line = layer_first_line_[0] + (y - kFirstRow);
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      bool hit = covers(script.steps[i].fragment);
      for (const Write& s : script.steps[i].settles) hit = hit || covers(s);
      if (hit) line = step_lines_[i];
    }
    return line;
  }

  static std::string Describe(const Cell& cell) {
    if (cell.colour == 0) return "empty";
    char text[48];
    std::snprintf(text, sizeof text, "character %u in colour %u", cell.ch, cell.colour);
    return text;
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::size_t line_number_ = 0;
  std::array<std::size_t, 2> layer_first_line_{};  // first line of each layer's rows
  std::vector<std::size_t> step_lines_;
};

std::string Generate(const Script& script) {
  std::ostringstream out;
  out << "// Generated by logoc from the logo script source. Do not edit.\n"
         "#include \"appgen/content/logo_script.h\"\n\n"
         "namespace zepa::content {\nnamespace {\n\n"
         "const SettleWrite kSettleWrites[] = {\n";
  std::size_t settle_count = 0;
  for (const Step& step : script.steps) {
    for (const Write& s : step.settles) {
      out << "    {" << s.x << ", " << s.y << ", " << int{s.colour} << ", " << ViewLiteral(s.chars) << "},\n";
      ++settle_count;
    }
  }
  if (settle_count == 0) out << "    {0, 0, 0, {}},\n";  // an array may not be empty
  out << "};\n\nconst LogoStep kSteps[] = {\n";
  std::size_t first = 0;
  for (const Step& step : script.steps) {
    out << "    {" << step.fragment.x << ", " << step.fragment.y << ", " << ViewLiteral(step.fragment.chars)
        << ", " << step.flash_ms << ", std::span<const SettleWrite>(kSettleWrites + "
        << first
        // A literal 0 would also be a null pointer: some span versions find that ambiguous.
        << ", std::size_t{" << step.settles.size() << "})},\n";
    first += step.settles.size();
  }
  out << "};\n\n}  // namespace\n\n"
         "const std::span<const LogoStep> kLogoScript{kSteps};\n"
      << "const LogoName kLogoName{" << script.name.column << ", " << script.name.row << ", "
      << ViewLiteral(script.name.text)
      << "};\n\n"
         "}  // namespace zepa::content\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: logoc SOURCE OUT.cpp\n";
    return 2;
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [](const std::string& source) {
    return Generate(SourceReader(zepa::tools::SplitLines(source)).Read());
  });
}
