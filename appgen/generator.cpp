/*
 * Runs the whole program as one fixed sequence, from the logo to the farewell screen. A single
 * GeneratorState passes through the steps, carrying the menu's choices, the answers and the saved
 * palette. Start-up fills its texts before the menu runs.
 */
#include "appgen/generator.h"

#include <algorithm>
#include <stdexcept>

#include "appgen/app_file_writer.h"
#include "appgen/closing_sequence.h"
#include "appgen/generator_state.h"
#include "appgen/logo_build_up.h"
#include "appgen/position_menu.h"
#include "appgen/questionnaire.h"
#include "appgen/text_effects.h"
#include "effects/crunch.h"
#include "effects/cursor.h"
#include "effects/keys.h"

namespace zepa {
namespace {

void StoreTexts(GeneratorState& s, const GeneratorContent& content) {
  const QuestionnaireForms& forms = content.forms;
  if (content.menu_entries.size() != kMenuEntries)
    throw std::logic_error("the position menu needs 5 entries");
  // Entry n lands in menu_texts[n] and slot 0 stays empty; the size check above keeps the copy
  // within the array.
  std::copy(content.menu_entries.begin(), content.menu_entries.end(), s.menu_texts.begin() + 1);
  // In the order of HintTexts; the artist form supplies two, its toggle hint going to mediums.
  s.hints = {forms.personal.hint, forms.modder.hint, forms.artist.toggle_hint, forms.artist.hint,
             forms.coder.hint};
}

void StartUp(Pc m, GeneratorState& s, const GeneratorContent& content) {
  Console& c = m.console();
  c.ClrScr();
  InitScreenFont(m, content.font);
  LogoBuildUp(m, s.palette, content.logo_script, content.logo_name);
  PressEnterPrompt(m, s.palette);
  RestoreColors(m.video(), s.palette);
  HideCursor(m.video());
  FlushKeys(m.console());
  StoreTexts(s, content);
  SavePalette(m.video(), s.palette);
  FadeOut(m.video());
  BlackPalette(m.video());
  c.ClrScr();
  // Unpacked while the palette is black, so the menu appears only with the fade-in.
  UncrunchScreen(content.menu_screen, m.video().TextMemory());
  FadeIn(m.video(), s.palette);
}

}  // namespace

int RunGeneratorWith(Pc m, const GeneratorContent& content) {
  GeneratorState s;
  StartUp(m, s, content);
  PositionMenu(m, s);
  RunQuestionnaire(m, s, content.form_screen, content.forms);
  // Leaves the palette faded out, as ClosingSequence expects; a failed write throws ProgramEnd and
  // skips the closing screens.
  WriteAppFile(m, s, {content.app_file_logo, content.app_file_credits, content.app_file_sections});
  ClosingSequence(m, s, {content.mail_screen, content.farewell_screen, content.renamed_notice});
  return 0;
}

}  // namespace zepa
