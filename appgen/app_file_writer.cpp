#include "appgen/app_file_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "appgen/answer_slots.h"
#include "platform/attribute.h"
#include "platform/cp437.h"
#include "platform/file_service.h"

namespace zepa {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// What stands in a file name for a byte of the abbreviation that cannot.
constexpr char kNameStandIn = '_';

// A name is one path component: no '/', and no NUL, which ends it.
bool CannotStandInName(char c) { return c == '/' || c == '\0'; }

// n must not be negative: the cast would turn -1 into the largest size_t, and the string
// constructor would throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The parts are views, so a temporary such as Blanks(n) has to live until Cat returns; inside one
// full expression it does.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

using Lines = std::vector<std::string>;

void OpeningBlock(Lines& out, const AppFileBlock& block) {
  out.emplace_back();
  out.insert(out.end(), block.logo.begin(), block.logo.end());
  out.emplace_back();
  out.insert(out.end(), block.credits.begin(), block.credits.end());
  out.emplace_back();
  out.emplace_back();
}

// The line with every "{name}" replaced by the answer. Answers are copied in
// as typed: braces the applicant typed are never read as names.
std::string FillIn(std::string_view text, const ApplicantRecord& a) {
  std::string out;
  for (std::size_t open; (open = text.find('{')) != std::string_view::npos;) {
    const std::size_t close = text.find('}', open);
    out += text.substr(0, open);
    out += AnswerSlot(a, text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
  }
  return out += text;
}

void Section(Lines& out, const FileSection& section, const ApplicantRecord& a) {
  out.push_back(SectionHeader(section.indent, section.title));
  for (const SectionLine& line : section.lines) {
    // The coding answer must be exactly "y" or "Y"; after "yes" the marked lines are left out. The
    // header is written either way.
    if (!line.only_when_coding || CodingInvolved(a)) out.push_back(FillIn(line.text, a));
  }
}

// Sections are written for flags above 1: the flags hold 0 or 5.
bool Chosen(std::uint8_t flag) { return flag > 1; }

[[noreturn]] void ReportFileError(Pc m, GeneratorState& s, const std::string& name, int error) {
  // The screen was faded out before writing: bring the colours back so the
  // report can be read.
  FadeIn(m.video(), s.palette);
  Console& c = m.console();
  c.TextBackground(text_colour::kBlack);
  c.TextColor(text_colour::kWhite);
  c.ClrScr();
  c.WriteLine("Error " + std::to_string(error) + " writing " + name + ": " + std::strerror(error));
  throw ProgramEnd{error};
}

}  // namespace

std::string SectionHeader(int n, std::string_view title) {
  // The hex escapes stop at "[" and "." because neither is a hex digit; a digit or a letter from a
  // to f put directly after one would be read as part of it.
  return Cat({Blanks(n), ".\xFA\xF9[", title, "]\xF9\xFA."});
}

std::string ShownFileName(const ApplicantRecord& a) {
  std::string name = a.handle_abbrev;
  std::replace_if(name.begin(), name.end(), CannotStandInName, kNameStandIn);
  return name + std::string(kAppFileSuffix);
}

std::string ApplicationFileName(const ApplicantRecord& a) { return Cp437ToUtf8(ShownFileName(a)); }

bool FileNameReplacesBytes(const ApplicantRecord& a) {
  return std::any_of(a.handle_abbrev.begin(), a.handle_abbrev.end(), CannotStandInName);
}

std::vector<std::string> ApplicationFileLines(const ApplicantRecord& a, const PositionFlags& f,
                                              const AppFileBlock& block) {
  Lines out;
  OpeningBlock(out, block);
  const AppFileSections& sections = block.sections;
  Section(out, sections.personal, a);
  if (Chosen(f.modder_wanted)) Section(out, sections.modder, a);
  if (Chosen(f.artist_wanted)) Section(out, sections.artist, a);
  // The modder form can switch this flag on as well, so the section may appear without having been
  // picked in the menu.
  if (Chosen(f.coder_wanted)) Section(out, sections.coder, a);
  out.emplace_back(sections.closing);
  return out;
}

int WriteApplicationFile(const std::string& name, const std::vector<std::string>& lines) {
  ReplacingFileWriter file;
  if (const int error = file.Create(name)) return error;
  for (const std::string& line : lines) {
    // The last line gets its line end too. Returning here skips Commit, which keeps an earlier
    // file of that name in place.
    if (const int error = file.Write(line + std::string(kLineEnd))) return error;
  }
  return file.Commit();
}

void WriteAppFile(Pc m, GeneratorState& s, const AppFileBlock& block) {
  SavePalette(m.video(), s.palette);
  FadeOut(m.video());
  const std::string name = ApplicationFileName(s.applicant);
  if (const int error = WriteApplicationFile(name, ApplicationFileLines(s.applicant, s.positions, block))) {
    ReportFileError(m, s, ShownFileName(s.applicant), error);
  }
}

}  // namespace zepa
