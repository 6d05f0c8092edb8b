// formc SOURCE OUT.cpp: compiles the questionnaire's forms into
//   const zepa::QuestionnaireForms zepa::content::kQuestionnaireForms
// (appgen/content/forms.h).
//
// The source is UTF-8; '#' starts a comment line, blank lines are skipped.
//   title left|right COL ROW COLOUR |TEXT|   the questionnaire's header, before the forms
//   form NAME                    personal, modder, artist or coder, each once
//   header left|right COL ROW COLOUR |TEXT|  the form's header
//   hint |TEXT|                  the form's hint
//   toggle-hint |TEXT|           the hint shown while the form's toggles are set
//   prompt COL ROW [ANSWER...] |TEXT|
//   group [NAME]                 the fields of the prompts after it belong to group
//                                NAME (asked again as a whole), or to none
// A header's left bracket stands at COL, ROW and its right one after the
// text; the text slides out of the bracket named first, in COLOUR.
// A prompt line stands at column COL, row ROW; its question words are between
// braces. Its dotted fields are the runs of dots that follow a ':' (or the dots
// of a line that is nothing but dots between its brackets): the line names one
// ANSWER for each of them, in order, or none at all.
// Any error is reported as "file:line: message" with exit code 1, and no
// output file is left behind.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attribute.h"
#include "platform/cp437.h"
#include "platform/text_mode_geometry.h"
#include "tools/tool_support.h"

namespace {

using zepa::tools::IsBlank;
using zepa::tools::ParseNumber;
using zepa::tools::SourceError;
using zepa::tools::SplitWords;
using zepa::tools::ViewLiteral;

using zepa::kColumns;
using zepa::kRows;
constexpr std::array<std::string_view, 4> kFormNames = {"personal", "modder", "artist", "coder"};

struct Field {
  int column, row, length;
  std::string answer, group;
};

struct Prompt {
  int column, row;
  std::string text;  // code page 437, braces kept
};

struct HeaderSource {
  int column = 0, row = 0, colour = 0;
  bool from_left = false;
  std::string text;  // code page 437; empty when the source has no header
};

struct FormSource {
  std::size_t line_number = 0;  // where "form" stands; 0 when absent
  HeaderSource header;
  std::string hint, toggle_hint;
  std::vector<Prompt> prompts;
  std::vector<Field> fields;
  std::string group;  // of the prompts being read
};

// The text between the line's first and last '|', mapped to code page 437.
std::string FramedText(std::string_view rest, std::size_t line_number) {
  const std::size_t open = rest.find('|');
  if (open == std::string_view::npos || rest.size() < open + 2 || rest.back() != '|') {
    throw SourceError{line_number, "the text must stand between two '|'"};
  }
  return zepa::tools::Cp437Text(rest.substr(open + 1, rest.size() - open - 2), line_number);
}

// What the line shows: the text without its braces.
std::string Shown(std::string_view text, std::size_t line_number) {
  std::string shown;
  bool inside = false;
  for (const char c : text) {
    if (c == '{' || c == '}') {
      if ((c == '{') == inside) throw SourceError{line_number, "braces must open and close in turn"};
      inside = !inside;
    } else {
      shown.push_back(c);
    }
  }
  if (inside) throw SourceError{line_number, "a brace is left open"};
  return shown;
}

// The dotted fields of a shown line starting at column: runs of '.' after ':',
// or the one run of a line that is all dots between brackets.
std::vector<std::pair<int, int>> DotRuns(std::string_view shown, int column) {
  std::vector<std::pair<int, int>> runs;
  const bool all_dots = shown.size() > 2 && shown.front() == '[' && shown.back() == ']' &&
                        shown.find_first_not_of('.', 1) == shown.size() - 1;
  if (all_dots) return {{column + 1, static_cast<int>(shown.size()) - 2}};
  for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
    if (shown[i] != ':' || shown[i + 1] != '.') continue;
    const std::size_t end = std::min(shown.find_first_not_of('.', i + 1), shown.size());
    runs.emplace_back(column + static_cast<int>(i) + 1, static_cast<int>(end - i - 1));
  }
  return runs;
}

int ParsePlace(std::string_view word, int max, std::string_view what, std::size_t line_number) {
  const auto value = ParseNumber(word);
  if (!value || *value < 1 || *value > max) {
    throw SourceError{line_number, std::string(what) + " must be 1-" + std::to_string(max) + ", not '" +
                                       std::string(word) + "'"};
  }
  return *value;
}

void ParsePrompt(std::string_view rest, FormSource& form, std::size_t line_number) {
  const std::size_t bar = rest.find('|');
  const auto words = SplitWords(rest.substr(0, bar));
  if (words.size() < 2) throw SourceError{line_number, "prompt needs COL ROW before its text"};
  Prompt prompt{ParsePlace(words[0], kColumns, "the column", line_number),
                ParsePlace(words[1], kRows, "the row", line_number), FramedText(rest, line_number)};
  const std::string shown = Shown(prompt.text, line_number);
  if (prompt.column - 1 + static_cast<int>(shown.size()) > kColumns) {
    throw SourceError{line_number, "the line runs past column " + std::to_string(kColumns)};
  }
  const auto runs = DotRuns(shown, prompt.column);
  const std::size_t answers = words.size() - 2;
  if (answers > 0 && answers != runs.size()) {
    throw SourceError{line_number, "the line names " + std::to_string(answers) + " answers for its " +
                                       std::to_string(runs.size()) + " dotted fields"};
  }
  for (std::size_t i = 0; i < answers; ++i) {
    const std::string answer(words[i + 2]);
    for (const Field& f : form.fields) {
      if (f.answer == answer) throw SourceError{line_number, "answer '" + answer + "' has a field already"};
    }
    form.fields.push_back({runs[i].first, prompt.row, runs[i].second, answer, form.group});
  }
  form.prompts.push_back(std::move(prompt));
}

HeaderSource ParseHeader(std::string_view rest, std::size_t line_number) {
  const std::size_t bar = rest.find('|');
  const auto words = SplitWords(rest.substr(0, bar));
  if (words.size() != 4 || (words[0] != "left" && words[0] != "right")) {
    throw SourceError{line_number, "a header needs left or right, COL ROW COLOUR, then its text"};
  }
  HeaderSource h{ParsePlace(words[1], kColumns, "the column", line_number),
                 ParsePlace(words[2], kRows, "the row", line_number), 0, words[0] == "left",
                 FramedText(rest, line_number)};
  const auto colour = ParseNumber(words[3]);
  if (!colour || *colour < 0 || *colour >= zepa::text_colour::kCount) {
    throw SourceError{line_number, "a colour must be 0-15, not '" + std::string(words[3]) + "'"};
  }
  h.colour = *colour;
  if (h.text.empty()) throw SourceError{line_number, "the header has no text"};
  if (h.column + static_cast<int>(h.text.size()) + 1 > kColumns) {
    throw SourceError{line_number,
                      "the header's right bracket falls past column " + std::to_string(kColumns)};
  }
  return h;
}

std::size_t FormIndex(std::string_view name, std::size_t line_number) {
  for (std::size_t i = 0; i < kFormNames.size(); ++i) {
    if (kFormNames[i] == name) return i;
  }
  throw SourceError{line_number, "unknown form '" + std::string(name) + "'"};
}

struct Questionnaire {
  HeaderSource title;
  std::array<FormSource, 4> forms;
};

Questionnaire ParseForms(const std::vector<std::string>& lines) {
  Questionnaire q;
  std::array<FormSource, 4>& forms = q.forms;
  FormSource* current = nullptr;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::size_t line_number = n + 1;
    std::string_view line = lines[n];
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsBlank(line) || line.front() == '#') continue;
    const std::size_t space = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view keyword = line.substr(0, space);
    const std::string_view rest = line.substr(space);
    if (keyword == "form") {
      const auto words = SplitWords(rest);
      if (words.size() != 1) throw SourceError{line_number, "form needs one name"};
      current = &forms[FormIndex(words[0], line_number)];
      if (current->line_number != 0)
        throw SourceError{line_number, "form '" + std::string(words[0]) + "' again"};
      current->line_number = line_number;
    } else if (keyword == "title") {
      if (current != nullptr) throw SourceError{line_number, "the title stands before the first form"};
      q.title = ParseHeader(rest, line_number);
    } else if (current == nullptr) {
      throw SourceError{line_number, "'" + std::string(keyword) + "' before the first form"};
    } else if (keyword == "header") {
      current->header = ParseHeader(rest, line_number);
    } else if (keyword == "hint") {
      current->hint = FramedText(rest, line_number);
    } else if (keyword == "toggle-hint") {
      current->toggle_hint = FramedText(rest, line_number);
    } else if (keyword == "group") {
      const auto words = SplitWords(rest);
      if (words.size() > 1) throw SourceError{line_number, "group needs one name or none"};
      current->group = words.empty() ? std::string() : std::string(words[0]);
    } else if (keyword == "prompt") {
      ParsePrompt(rest, *current, line_number);
    } else {
      throw SourceError{line_number, "unknown keyword '" + std::string(keyword) + "'"};
    }
  }
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (forms[i].line_number == 0)
      throw SourceError{lines.size(), "form '" + std::string(kFormNames[i]) + "' is missing"};
    if (forms[i].hint.empty()) throw SourceError{forms[i].line_number, "the form has no hint"};
  }
  return q;
}

std::string HeaderLiteral(const HeaderSource& h) {
  std::ostringstream out;
  out << "{" << h.column << ", " << h.row << ", " << (h.from_left ? "true" : "false") << ", " << h.colour
      << ", " << ViewLiteral(h.text) << "}";
  return out.str();
}

std::string Generate(const Questionnaire& q) {
  const std::array<FormSource, 4>& forms = q.forms;
  std::ostringstream out;
  out << "// Generated by formc from the forms source; do not edit.\n"
      << "#include \"appgen/content/forms.h\"\n\nnamespace zepa::content {\nnamespace {\n";
  for (std::size_t i = 0; i < forms.size(); ++i) {
    out << "const PromptLine " << kFormNames[i] << "_lines[] = {\n";
    for (const Prompt& p : forms[i].prompts) {
      out << "    {" << p.column << ", " << p.row << ", " << ViewLiteral(p.text) << "},\n";
    }
    out << "};\n";
    if (forms[i].fields.empty()) continue;
    out << "const AnswerField " << kFormNames[i] << "_fields[] = {\n";
    for (const Field& f : forms[i].fields) {
      out << "    {" << f.column << ", " << f.row << ", " << f.length << ", " << ViewLiteral(f.answer) << ", "
          << ViewLiteral(f.group) << "},\n";
    }
    out << "};\n";
  }
  out << "}  // namespace\n\nextern const QuestionnaireForms kQuestionnaireForms;\n"
      << "const QuestionnaireForms kQuestionnaireForms{\n";
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const FormSource& f = forms[i];
    out << "    {" << HeaderLiteral(f.header) << ", " << ViewLiteral(f.hint) << ", "
        << ViewLiteral(f.toggle_hint) << ", " << kFormNames[i] << "_lines, ";
    if (f.fields.empty()) {
      out << "{}},\n";
    } else {
      out << kFormNames[i] << "_fields},\n";
    }
  }
  out << "    " << HeaderLiteral(q.title) << ",\n};\n\n}  // namespace zepa::content\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: formc SOURCE OUT.cpp\n";
    return 2;
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [](const std::string& source) {
    return Generate(ParseForms(zepa::tools::SplitLines(source)));
  });
}
