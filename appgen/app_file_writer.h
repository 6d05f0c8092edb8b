#pragma once
// The application file: the applicant's answers as code page 437 text, lines
// ended by 13, 10, in a file named after the abbreviation.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/content/app_file_sections.h"
#include "appgen/generator_state.h"
#include "platform/pc.h"

namespace zepa {

inline constexpr std::string_view kAppFileSuffix = "-zepa.app";

// The file's own texts: the opening block's art (ten logo lines and four
// credit lines) and the sections after it.
struct AppFileBlock {
  std::span<const std::string_view> logo;
  std::span<const std::string_view> credits;
  AppFileSections sections;
};

// n blanks, ".", 250, 249, "[", title, "]", 249, 250, ".".
std::string SectionHeader(int n, std::string_view title);

// The file's lines in order, without line ends: the opening block, the
// personal section, a section for each chosen position, the closing line.
std::vector<std::string> ApplicationFileLines(const ApplicantRecord& a, const PositionFlags& f,
                                              const AppFileBlock& block);

// The file's name as the screen shows it (code page 437): HandleAbbrev with
// each byte a file name cannot hold ('/' and NUL) as '_', then the suffix.
std::string ShownFileName(const ApplicantRecord& a);

// The file's name in the file system's encoding, UTF-8: the characters of
// ShownFileName, so "Z" 130 names "Zé-zepa.app"; printable ASCII stays as it is.
std::string ApplicationFileName(const ApplicantRecord& a);

// Whether HandleAbbrev held a byte that had to be replaced in the name.
bool FileNameReplacesBytes(const ApplicantRecord& a);

// Writes the file into the current directory, replacing an earlier one only
// when every line was written. Returns 0 or the error number.
int WriteApplicationFile(const std::string& name, const std::vector<std::string>& lines);

// The program's writing step: saves the palette and fades out, writes the
// file; on failure brings the colours back, reports "Error N writing FILE:
// reason" (FILE as ShownFileName) and ends the program with N.
void WriteAppFile(Pc m, GeneratorState& s, const AppFileBlock& block);

}  // namespace zepa
