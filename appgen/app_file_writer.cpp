#include "appgen/app_file_writer.h"

#include <cstring>

#include "platform/file_service.h"

namespace zepa {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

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

void PersonalSection(Lines& out, const ApplicantRecord& a) {
  out.insert(out.end(), {SectionHeader(30, "Personal Info"),
                         "[handle]", Cat({a.handle_abbrev, " - ", a.handle}), "",
                         "[real Name]", a.real_name, "",
                         "[internet e.mail address]", a.mail_address, "",
                         "[voice/dat fone]", Cat({"voice: ", a.voice_phone, " dat: ", a.data_phone}), "",
                         "[address]", a.postal_address[0], a.postal_address[1], a.postal_address[2], ""});
}

void ModderSection(Lines& out, const ApplicantRecord& a) {
  const std::string_view h = a.handle;
  out.insert(out.end(), {SectionHeader(28, "Modder Information"),
                         Cat({"[softwares ", h, " knowns]"}), a.mod_software, "",
                         "[kind of mods done]", a.mod_kinds, ""});
  if (CodingInvolved(a)) out.insert(out.end(), {Cat({"[how long ", h, "'s last coded mod took]"}), a.mod_coded_time});
  out.insert(out.end(), {"",
                         Cat({"[how long ", h, " has been modding]"}), a.modding_time, "",
                         Cat({"[best mod ", h, " has made]"}), a.best_mod, "",
                         Cat({"[can ", h, " do two mods a month]"}), a.mods_per_month, "",
                         "[current and past affiliations]", Cat({"Current: ", a.mod_current_groups}),
                         Cat({"Past: ", a.mod_past_groups}), ""});
}

void ArtistSection(Lines& out, const ApplicantRecord& a) {
  const std::string_view h = a.handle;
  out.insert(out.end(), {SectionHeader(28, "Artist Information"),
                         Cat({"[ansi style ", h, " draws in]"}), a.text_art_style, "",
                         Cat({"[", h, "'s been drawing in ansi for]"}), a.text_art_time, "",
                         Cat({"[can ", h, " do  requested ansis for mods within 2 days]"}), a.text_art_two_days, "",
                         Cat({"[vga style ", h, " draws in]"}), a.pixel_art_style, "",
                         Cat({"[", h, " has been drawing vgas for]"}), a.pixel_art_time, "",
                         Cat({"[can ", h, " do two art piece's a month]"}), a.art_per_month, "",
                         "[current and past affiliations]", Cat({"current: ", a.art_current_groups}),
                         Cat({"past: ", a.art_past_groups}), ""});
}

void CoderSection(Lines& out, const ApplicantRecord& a) {
  const std::string_view h = a.handle;
  out.insert(out.end(), {SectionHeader(28, "Coder Information"),
                         Cat({"[coding languages known by ", h, "]"}), a.code_languages, "",
                         Cat({"[", h, " has been coding for]"}), a.coding_time, "",
                         Cat({"[", h, " can code a loader in]"}), a.loader_time, "",
                         Cat({"[best code ", h, " has written (in his own words)]"})});
  out.insert(out.end(), a.best_code.begin(), a.best_code.end());
  out.emplace_back();
}

// Sections are written for flags above 1: the flags hold 0 or 5.
bool Chosen(std::uint8_t flag) { return flag > 1; }

[[noreturn]] void ReportFileError(Machine& m, GeneratorState& s, const std::string& name, int error) {
  // The screen was faded out before writing: bring the colours back so the
  // report can be read.
  FadeIn(m, s.palette);
  Console& c = m.console();
  c.TextBackground(0);
  c.TextColor(15);
  c.ClrScr();
  c.WriteLine("Error " + std::to_string(error) + " writing " + name + ": " + std::strerror(error));
  throw ProgramEnd{error};
}

}  // namespace

std::string SectionHeader(int n, std::string_view title) {
  return Cat({Blanks(n), ".\xFA\xF9[", title, "]\xF9\xFA."});
}

std::string ApplicationFileName(const ApplicantRecord& a) { return a.handle_abbrev + std::string(kAppFileSuffix); }

std::vector<std::string> ApplicationFileLines(const ApplicantRecord& a, const PositionFlags& f,
                                              const AppFileBlock& block) {
  Lines out;
  OpeningBlock(out, block);
  PersonalSection(out, a);
  if (Chosen(f.modder_wanted)) ModderSection(out, a);
  if (Chosen(f.artist_wanted)) ArtistSection(out, a);
  if (Chosen(f.coder_wanted)) CoderSection(out, a);
  out.push_back(Blanks(31) + "[eof]");
  return out;
}

int WriteApplicationFile(const std::string& name, const std::vector<std::string>& lines) {
  AppFileWriter file;
  if (const int error = file.Create(name)) return error;
  for (const std::string& line : lines) {
    if (const int error = file.Write(line + std::string(kLineEnd))) return error;
  }
  return file.Commit();
}

void WriteAppFile(Machine& m, GeneratorState& s, const AppFileBlock& block) {
  SavePalette(m, s.palette);
  FadeOut(m);
  const std::string name = ApplicationFileName(s.applicant);
  if (const int error = WriteApplicationFile(name, ApplicationFileLines(s.applicant, s.positions, block))) {
    ReportFileError(m, s, name, error);
  }
}

}  // namespace zepa
