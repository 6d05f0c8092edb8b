#pragma once
// The questionnaire's four forms as compiled from their source: the headers,
// the hint texts, the prompt lines and the dotted answer fields found in them.
#include <span>
#include <string_view>

namespace zepa {

// A prompt line as stored: the question words between braces are drawn in
// white, everything else (brackets, dots, punctuation) in dark grey.
struct PromptLine {
  int column, row;
  std::string_view text;
};

// A dotted field of a prompt line: where typing starts, how many characters
// fit, the answer it holds, and the group of questions it belongs to (asked
// again as a whole; empty for none).
struct AnswerField {
  int column, row, length;
  std::string_view answer, group;
};

// A header in brackets over a form: the left bracket's cell, the right one
// after the text; the text slides out of the left bracket or the right one.
struct Header {
  int column, row;
  bool from_left;
  int colour;
  std::string_view text;
};

struct Form {
  Header header;
  std::string_view hint;
  std::string_view toggle_hint;  // shown before the toggles of a form that has them; else empty
  std::span<const PromptLine> lines;
  std::span<const AnswerField> fields;
};

struct QuestionnaireForms {
  Form personal, modder, artist, coder;
  Header title;  // over the whole questionnaire
};

namespace content {
extern const QuestionnaireForms kQuestionnaireForms;
}  // namespace content

}  // namespace zepa
