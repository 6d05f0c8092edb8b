// The pack's screens exported as XBin and drawn by an independent viewer,
// Debian's ansilove: its picture must equal ours cell for cell, in colour
// and in the glyphs' shape. ansilove draws 8 dots a cell, our renderer 9 as
// the adapter does, so dots 0-7 are compared with its picture and the ninth
// against the adapter's rule (the eighth repeated for codes C0h-DFh, the
// background elsewhere). Skips, saying so, where ansilove is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/apng_recorder.h"
#include "host/headless/art_export.h"
#include "host/headless/script_commands.h"
#include "host/programs.h"
#include "platform/frame_view.h"
#include "platform/renderer.h"
#include "platform/text_art.h"
#include "tests/png_file.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;

constexpr int kViewerCellWidth = 8, kOurCellWidth = 9, kCellHeight = 16;

bool AnsiloveInstalled() { return test::RunCommand("command -v ansilove >/dev/null 2>&1").exit_code == 0; }

struct ScreenStep {
  std::string name;
  std::string script;  // zepa-run commands that lead from the screen before to this one
};

// Runs the steps' commands on one session, handing each screen's frame on.
template <typename OnScreen>
void RunSteps(const char* program, const std::vector<ScreenStep>& steps, OnScreen on_screen) {
  ApngRecorder recorder;
  HeadlessSession session(*ProgramByName(program));
  ScriptRun run{session, recorder};
  for (const ScreenStep& step : steps) {
    std::vector<Command> commands;
    ASSERT_TRUE(ParseScript(step.script, step.name, commands));
    for (const Command& command : commands) ASSERT_FALSE(command.spec->act(run, command)) << step.name;
    on_screen(step.name, session.machine().LastFrame());
  }
}

std::uint32_t PixelAt(const std::uint8_t* rgba, int width, int x, int y) {
  const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
  return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

bool GlyphDot(const FrameCapture& frame, int code, int line, int dot) {
  return (frame.font[code * kCellHeight + line] >> (7 - dot)) & 1;
}

class Ansilove : public test::InTempDir {
 protected:
  Ansilove() : InTempDir("zepa-ansilove-") {}

  void SetUp() override {
    if (!AnsiloveInstalled()) GTEST_SKIP() << "ansilove is not installed (apt-get install ansilove)";
    InTempDir::SetUp();
  }

  // Exports the frame, has ansilove draw it and holds the two pictures side by side.
  void ExpectViewerDrawsAsWe(const std::string& name, const FrameCapture& frame) {
    SCOPED_TRACE(name);
    const std::string xb = name + ".xb", png = name + ".png";
    std::ofstream(xb, std::ios::binary)
        << ExportArt(frame, ArtKind::kXBin, ArtCredits{name}, GlyphCharacters{});
    const test::RunResult drawn = test::RunCommand("timeout 20 ansilove -o " + png + " " + xb + " 2>&1");
    ASSERT_EQ(drawn.exit_code, 0) << drawn.output;
    std::string error;
    const auto viewer = test::ReadPngRgba(png, &error);
    ASSERT_TRUE(viewer) << error;
    ASSERT_EQ(viewer->width, kColumns * kViewerCellWidth);
    ASSERT_EQ(viewer->height, kRows * kCellHeight);
    // An XBin holds one palette: the raster band's colours, written line by
    // line as the frame is drawn, are left out of our picture too.
    FrameCapture still = frame;
    still.dac_writes.clear();
    const std::vector<std::uint8_t> ours = RenderFrame(still);
    const std::optional<CursorSpan> cursor = VisibleCursor(frame);
    int differing_cells = 0, ninth_faults = 0, compared = 0;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const int cell = row * kColumns + column;
        const int code = frame.text[2 * cell];
        const int attribute = frame.text[2 * cell + 1];
        if (cursor && cursor->row == row && cursor->column == column) continue;  // viewers draw no cursor
        if ((attribute & 0x80) && !BlinkingTextShown(frame.number)) continue;    // in its off phase here
        ++compared;
        bool same = true;
        for (int line = 0; line < kCellHeight; ++line) {
          const int y = row * kCellHeight + line;
          std::optional<std::uint32_t> background;
          for (int dot = 0; dot < 8; ++dot) {
            const std::uint32_t theirs = PixelAt(viewer->rgba.data(), viewer->width, column * 8 + dot, y);
            same = same && theirs == PixelAt(ours.data(), kPictureWidth, column * kOurCellWidth + dot, y);
            if (!GlyphDot(frame, code, line, dot)) background = theirs;
          }
          const std::uint32_t ninth = PixelAt(ours.data(), kPictureWidth, column * kOurCellWidth + 8, y);
          const std::uint32_t eighth = PixelAt(ours.data(), kPictureWidth, column * kOurCellWidth + 7, y);
          if (code >= 0xC0 && code <= 0xDF) {
            ninth_faults += ninth != eighth;
          } else if (background) {
            ninth_faults += ninth != *background;
          }
        }
        if (!same && differing_cells++ < 5) {
          ADD_FAILURE() << "cell at row " << row + 1 << " column " << column + 1 << " (code " << code
                        << ", attribute " << attribute << ") differs";
        }
      }
    }
    EXPECT_EQ(differing_cells, 0);
    EXPECT_EQ(ninth_faults, 0);
    EXPECT_GT(compared, kColumns * kRows - 2);
  }
};

TEST_F(Ansilove, DrawsTheMagazinesScreensAsWeDo) {
  RunSteps(
      "zepamag",
      {{"intro", "idle\n"},
       {"contents", "key Enter\nidle\n"},
       {"framed_page", "key Enter\nidle\n"},
       {"list_page", "key Esc\nidle\nkey Down\nidle\nkey Enter\nidle\n"},
       {"exit", "key Esc\nidle\nkey Esc\nwait 2000\n"}},
      [this](const std::string& name, const FrameCapture& frame) { ExpectViewerDrawsAsWe(name, frame); });
}

TEST_F(Ansilove, DrawsTheGeneratorsScreensAsWeDo) {
  RunSteps(
      "zepaapp",
      {{"logo", "wait 4000\nidle\n"},
       {"menu", "key Enter\nidle\nwait 200\n"},
       {"personal_form", "key Esc\nidle\ntype Zed Runner\n"}},
      [this](const std::string& name, const FrameCapture& frame) { ExpectViewerDrawsAsWe(name, frame); });
}

// What an art pack's XBin holds, as a frame: its cells, its font, its
// palette in the DAC entries of the 16 text colours, no cursor.
FrameCapture FrameOfXBin(const std::string& file) {
  const TextArt art = ReadArtFile(file, ArtFormat::kXBin);
  FrameCapture frame;
  std::copy_n(art.cells.begin(), frame.text.size(), frame.text.begin());
  std::copy_n(art.font.begin(), frame.font.size(), frame.font.begin());
  for (int colour = 0; colour < 16; ++colour) {
    for (int c = 0; c < 3; ++c)
      frame.dac[TextColourToDacIndex(colour) * 3 + c] = (*art.palette)[colour * 3 + c];
  }
  frame.cursor_start = 0x20;  // off
  return frame;
}

TEST_F(Ansilove, DrawsEveryScreenOfTheArtPackAsWeDo) {
  const test::RunResult made =
      test::RunCommand("ZEPA_RUN=" + std::string(ZEPA_BINARY_DIR) + "/host/zepa-run timeout 120 " +
                       std::string(ZEPA_SOURCE_DIR) + "/docs/artpack.sh pack 2>&1");
  ASSERT_EQ(made.exit_code, 0) << made.output;
  int screens = 0;
  for (const std::string& name : test::Entries("pack")) {
    if (!name.ends_with(".XB")) continue;
    ++screens;
    ExpectViewerDrawsAsWe(name.substr(0, name.size() - 3), FrameOfXBin(test::ReadFile("pack/" + name)));
  }
  EXPECT_GT(screens, 0);
}

}  // namespace
}  // namespace zepa
