#pragma once
// zepaapp, the application generator: logo, position menu, questionnaire,
// application file, closing screens.
#include <cstdint>
#include <span>
#include <string_view>

#include "appgen/content/app_file_sections.h"
#include "appgen/content/forms.h"
#include "appgen/content/logo_script.h"
#include "platform/pc.h"

namespace zepa {

// The pictures, font, logo script and file art the program shows.
struct GeneratorContent {
  std::span<const std::uint8_t> font;
  std::span<const std::uint8_t> menu_screen, form_screen, mail_screen, farewell_screen;
  std::span<const content::LogoStep> logo_script;
  content::LogoName logo_name;
  std::span<const std::string_view> app_file_logo, app_file_credits;
  AppFileSections app_file_sections;
  QuestionnaireForms forms;
  std::span<const std::string_view> renamed_notice;  // "{name}" in its first line
  std::span<const std::string_view> menu_entries;    // the position menu's 5 entries, top to bottom
};

// Runs the program with its built-in content; returns the exit code (ending
// early throws ProgramEnd).
int RunGenerator(Pc m);
// The same program over the given content.
int RunGeneratorWith(Pc m, const GeneratorContent& content);

}  // namespace zepa
