// zepaapp from end to end on the headless host, timed in machine time: how
// long each change of screen takes (its fades, delays and revealed headers)
// and which colours the DAC holds once it is done.
#include "appgen/generator.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/headless/headless_session.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

constexpr double kFrameMs = static_cast<double>(kDotsPerFrame) / kDotsPerMs;
constexpr double kFadeMs = 64 * kFrameMs;       // FadeIn, FadeOut
constexpr double kRangeFadeMs = 62 * kFrameMs;  // each range fade
constexpr double kHintMs = 2 * kRangeFadeMs;    // ShowHint: out, then in
constexpr double kHeaderStepMs = 80;
// Retrace alignment at the start of a fade and the frame that an idle stop
// finishes add up to a frame or two; a missing or extra delay is far more.
constexpr double kToleranceMs = 3 * kFrameMs;

using Rgb = std::array<int, 3>;

class GeneratorRun : public test::InTempDir {
 protected:
  GeneratorRun() : InTempDir("zepa-generator-") {}
  std::unique_ptr<HeadlessSession> s;

  void SetUp() override {
    InTempDir::SetUp();
    if (HasFatalFailure()) return;
    s = std::make_unique<HeadlessSession>(RunGenerator);
  }
  void TearDown() override {
    s.reset();
    InTempDir::TearDown();
  }

  Machine& m() { return s->machine(); }
  double NowMs() const { return static_cast<double>(s->Now()) / kDotsPerMs; }
  Rgb Dac(int entry) {
    const auto& e = m().dac().Entries();
    return {e[3 * entry], e[3 * entry + 1], e[3 * entry + 2]};
  }
  // The DAC entries behind text colours 0..15.
  std::array<Rgb, 16> TextColours() {
    static constexpr std::array<int, 16> kEntries{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    std::array<Rgb, 16> out{};
    for (int c = 0; c < 16; ++c)
      out[static_cast<std::size_t>(c)] = Dac(kEntries[static_cast<std::size_t>(c)]);
    return out;
  }
  bool CursorVisible() { return (m().crtc().CursorStart() & crtc::kCursorOffBit) == 0; }
  std::pair<int, int> Cursor() {
    return {m().console().State().cursor_x + 1, m().console().State().cursor_y + 1};
  }

  // Machine time from the keystroke to the program's next wait for a key.
  double MsUntilNextWait(std::string_view key) {
    const double start = NowMs();
    s->Press(key);
    return NowMs() - start;
  }
  void ExpectTakes(double expected_ms, std::string_view key, const std::string& what) {
    EXPECT_NEAR(MsUntilNextWait(key), expected_ms, kToleranceMs) << what;
  }
  // Types text into the current field and ends it with Enter.
  void Answer(std::string_view text) {
    s->Type(text);
    s->Press("Enter");
  }
};

// A key during the logo ends the start prompt at once; the menu then comes
// through FadeOut, BlackPalette and FadeIn, and shows the colours that the
// logo's white flash left (black components become 1).
TEST_F(GeneratorRun, TheMenuKeepsTheColoursOfTheLogoFlash) {
  // The sixteen colours as the text mode sets them.
  constexpr std::array<Rgb, 16> mode_colours{{{0, 0, 0},
                                              {0, 0, 42},
                                              {0, 42, 0},
                                              {0, 42, 42},
                                              {42, 0, 0},
                                              {42, 0, 42},
                                              {42, 21, 0},
                                              {42, 42, 42},
                                              {21, 21, 21},
                                              {21, 21, 63},
                                              {21, 63, 21},
                                              {21, 63, 63},
                                              {63, 21, 21},
                                              {63, 21, 63},
                                              {63, 63, 21},
                                              {63, 63, 63}}};
  s->Key("x");
  s->Idle();
  const std::array<Rgb, 16> menu_colours = TextColours();
  for (int c = 0; c < 16; ++c) {
    const bool flashed = c <= 5 || c == 7;  // DAC entries 0..15 drive these
    Rgb expected = mode_colours[static_cast<std::size_t>(c)];
    if (flashed) {
      for (int& v : expected) v = v == 0 ? 1 : v;
    }
    EXPECT_EQ(menu_colours[static_cast<std::size_t>(c)], expected) << "colour " << c;
  }
  EXPECT_FALSE(CursorVisible());
}

// One whole application with every position, each change of screen timed.
TEST_F(GeneratorRun, EachScreenChangeTakesItsFadesDelaysAndHeaders) {
  s->Key("x");
  s->Idle();
  const std::array<Rgb, 16> colours = TextColours();
  for (int entry = 0; entry < 3; ++entry) {
    s->Press("Enter");
    s->Press("Down");
  }

  // FadeOut, FormScreen, Delay(200), FadeIn, "Current App Questions" (21
  // steps), "Personal Info" (13 steps), the hint.
  ExpectTakes(2 * kFadeMs + 200 + 34 * kHeaderStepMs + kHintMs, "Esc", "menu to the personal form");
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(Cursor(), (std::pair{37, 14}));
  EXPECT_EQ(TextColours(), colours) << "the hint brings colours 0..3 back";
  Answer("Nyx");
  Answer("NX");
  for (int field = 0; field < 6; ++field) Answer("");
  // The wiped rows and a 13-step header cost nothing but the header and hint.
  ExpectTakes(13 * kHeaderStepMs + kHintMs, "Enter", "personal to modder form");
  EXPECT_EQ(Cursor(), (std::pair{37, 14}));
  for (int field = 0; field < 2; ++field) Answer("");
  Answer("n");  // the coded-mod field is passed over
  EXPECT_EQ(Cursor(), (std::pair{56, 19}));
  for (int field = 0; field < 4; ++field) Answer("");
  ExpectTakes(13 * kHeaderStepMs + kHintMs, "Enter", "modder to artist form");
  EXPECT_EQ(Cursor(), (std::pair{46, 14})) << "waiting on the ansi mark";
  EXPECT_TRUE(CursorVisible());
  s->Press("Enter", 3);
  ExpectTakes(kHintMs, "Enter", "mediums to the artist's questions");
  EXPECT_EQ(Cursor(), (std::pair{32, 23})) << "no medium: straight to the affiliations";
  EXPECT_EQ(m().console().State().attr & 0x0F, 3) << "artist answers stay in the hint's colour";
  Answer("");
  ExpectTakes(13 * kHeaderStepMs + kHintMs, "Enter", "artist to coder form");
  EXPECT_EQ(Cursor(), (std::pair{35, 14}));
  for (int field = 0; field < 7; ++field) Answer("");

  // The writer fades out, the mail screen fades in, then the key prompt
  // polls: the idle stop comes within the prompt's first cycle.
  const double before_mail = NowMs();
  s->Press("Enter");
  EXPECT_GE(NowMs() - before_mail, 2 * kFadeMs - kToleranceMs) << "last field to the mail screen";
  EXPECT_LT(NowMs() - before_mail, 2 * kFadeMs + 30 * 182) << "last field to the mail screen";
  EXPECT_TRUE(std::filesystem::exists("NX-zepa.app"));
  EXPECT_EQ(TextColours(), colours) << "the mail screen in full colour";

  // The cycle under way runs out without delays, then four whole-palette
  // fades: out, in on the empty screen, out, in on the farewell screen.
  const double before_end = NowMs();
  s->Key("Enter");
  s->RunToEnd();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_NEAR(NowMs() - before_end, 4 * kFadeMs, kToleranceMs) << "mail screen to the end";
  EXPECT_EQ(TextColours(), colours) << "the farewell screen in full colour";
  EXPECT_TRUE(CursorVisible());
  EXPECT_EQ(Cursor(), (std::pair{23, 1}));
}

TEST_F(GeneratorRun, QuitFadesOutAndInOnceThenRestoresTheTextMode) {
  s->Key("x");
  s->Idle();
  s->Press("Down", 4);
  const double before = NowMs();
  s->Key("Enter");
  s->RunToEnd();
  EXPECT_EQ(s->ExitCode(), 0);
  // The key is noticed at the end of the pulse under way (3 x 60 ms at most).
  const double took = NowMs() - before;
  EXPECT_GE(took, 2 * kFadeMs - kToleranceMs);
  EXPECT_LE(took, 2 * kFadeMs + 180 + kToleranceMs);
  EXPECT_EQ(Dac(0), (Rgb{0, 0, 0})) << "the mode set brings the mode's own colours back";
  EXPECT_EQ(Dac(7), (Rgb{42, 42, 42}));
  EXPECT_TRUE(CursorVisible());
  EXPECT_TRUE(std::filesystem::is_empty(".")) << "quitting writes no file";
}

}  // namespace
}  // namespace zepa
