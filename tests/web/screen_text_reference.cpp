// screen_text_reference PROGRAM STEP...: the screen as the terminal host
// prints it (each glyph as the character its shape looks like), after the
// steps: "wait:MS", or a key name followed by idle, as zepa-run's are. The
// browser tests hold the page's screen text against this.
#include <iostream>
#include <string>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "host/terminal/glyph_characters.h"
#include "platform/cp437.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: screen_text_reference PROGRAM [wait:MS | KEY]...\n";
    return 2;
  }
  const std::optional<zepa::ProgramFn> program = zepa::ProgramByName(argv[1]);
  if (!program) {
    std::cerr << "screen_text_reference: no program " << argv[1] << "\n";
    return 2;
  }
  zepa::HeadlessSession session(*program);
  for (int i = 2; i < argc; ++i) {
    const std::string step = argv[i];
    if (step.starts_with("wait:")) {
      session.Wait(std::stoi(step.substr(5)));
    } else if (!session.Press(step)) {
      std::cerr << "screen_text_reference: no key " << step << "\n";
      return 2;
    }
  }
  const zepa::FrameCapture& frame = session.machine().LastFrame();
  const zepa::GlyphCharacters characters = zepa::CharactersOfFont(frame.font);
  std::string text;
  for (int row = 0; row < zepa::kRows; ++row) {
    for (int column = 0; column < zepa::kColumns; ++column)
      zepa::AppendUtf8(text, characters[frame.text[std::size_t(row * zepa::kColumns + column) * 2]]);
    text += '\n';
  }
  std::cout << text;
  return 0;
}
