/*
 * Shows the mailing screen until its prompt is answered, then the farewell screen, drawing each
 * picture while the display is dark and revealing it with a fade from s.palette.
 */
#include "appgen/closing_sequence.h"

#include "appgen/content/prompts.h"
#include "effects/crunch.h"
#include "effects/cursor.h"
#include "effects/keys.h"
#include "effects/smash_prompt.h"

namespace zepa {
namespace {

void DrawScreen(Pc m, std::span<const std::uint8_t> image) {
  UncrunchScreen(image, m.video().TextMemory(), static_cast<std::uint16_t>(image.size()));
}

}  // namespace

void ClosingSequence(Pc m, GeneratorState& s, std::span<const std::uint8_t> mail_screen,
                     std::span<const std::uint8_t> farewell_screen) {
  Console& c = m.console();
  c.ClrScr();
  DrawScreen(m, mail_screen);
  FadeIn(m.video(), s.palette);
  SmashEnterPrompt(m.console(), content::kSmashPrompt);
  FlushKeys(m.console());
  FadeOut(m.video());
  c.ClrScr();
  FadeIn(m.video(), s.palette);
  RestoreColors(m.video(), s.palette);
  FadeOut(m.video());
  DrawScreen(m, farewell_screen);
  FadeIn(m.video(), s.palette);
  c.GotoXY(23, 1);
  // A toggle, not a set: it shows the cursor because each questionnaire form ends by hiding it.
  ToggleCursor(m.video());
}

}  // namespace zepa
