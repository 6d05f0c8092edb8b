#pragma once
// The application file after its opening block, as compiled from its
// source: a section for the applicant and one for each position, and the
// closing line. Texts are code page 437; "{answer}" in a line stands for
// what the applicant typed for that answer.
#include <span>
#include <string_view>

namespace zepa {

struct SectionLine {
  std::string_view text;
  bool only_when_coding;  // written only when the modder's coding answer was yes
};

struct FileSection {
  int indent;  // blanks before the header
  std::string_view title;
  std::span<const SectionLine> lines;
};

struct AppFileSections {
  FileSection personal, modder, artist, coder;
  std::string_view closing;
};

namespace content {
extern const AppFileSections kAppFileSections;
}  // namespace content

}  // namespace zepa
