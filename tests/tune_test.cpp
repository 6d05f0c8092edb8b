// The reader's tune: the compiled module's layout, tunec's encoding and its
// file:line errors, and the module played by AdPlug's HSC player.
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/module_provider.h"
#include "reader/content/reader_content.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// 128 instruments of 12 bytes (1536), 51 order bytes and three patterns of 1152 bytes: 1536 + 51 +
// 3456 = 5043.
constexpr std::size_t kModuleBytes = 5043;
constexpr std::size_t kOrderOffset = 128 * 12;
constexpr std::size_t kOrderBytes = 51;
constexpr std::size_t kPatternOffset = kOrderOffset + kOrderBytes;
// 64 rows of nine channels, two bytes to a cell. A pattern has no header, so pattern p starts at
// kPatternOffset + p * 1152.
constexpr std::size_t kPatternBytes = 64 * 9 * 2;
constexpr unsigned kStoredPatterns = 3;
constexpr unsigned kPlayedPositions = 5;
constexpr double kTickHz = 18.2;

// Gives a fresh copy on each call, which a caller may change, as SoloChannel does.
std::vector<std::uint8_t> MusicModule() {
  return {zepa::content::kMusicModule.begin(), zepa::content::kMusicModule.end()};
}

// ---------------------------------------------------------------------------
// Playing a module: the player reads it from memory and drives a chip that
// records every register write.

// Keeps the register file and counts key-ons per channel; passes writes on
// to a real chip when there is one, so that it can be heard.
class RecordingOpl : public Copl {
 public:
  explicit RecordingOpl(Copl* chip = nullptr) : chip_(chip) {}
  void write(int reg, int val) override {
    const int channel = reg - 0xB0;
    // Counts only the step of bit 5 from clear to set, so rewriting the register while a note is
    // held, as a pitch change does, is not a new note. It must run before the line below stores
    // the new value, since it compares with the old one.
    if (channel >= 0 && channel < 9 && (val & 0x20) && !(regs[reg] & 0x20)) ++key_ons[channel];
    regs[reg & 0xFF] = static_cast<std::uint8_t>(val);
    if (chip_ != nullptr) chip_->write(reg, val);
  }
  void init() override {
    // Clears the registers but not the key-on counts, which go on adding up over the life of the
    // object.
    regs = {};
    if (chip_ != nullptr) chip_->init();
  }

  std::array<std::uint8_t, 256> regs{};
  std::array<int, 9> key_ons{};

 private:
  Copl* chip_;
};

// The player is given the address of the opl member, so a Playback stays where it was built and is
// not copied. Members are built in the order they are declared, so bytes and opl must stay ahead
// of the player and provider that use them. An outside chip is not owned and has to outlive the
// Playback.
struct Playback {
  explicit Playback(std::vector<std::uint8_t> module_bytes, Copl* chip = nullptr)
      : bytes(std::move(module_bytes)), opl(chip), player(&opl), provider(bytes) {
    loaded = player.load("tune.hsc", provider);
    if (loaded) player.rewind(0);
  }
  std::vector<std::uint8_t> bytes;
  RecordingOpl opl;
  ChscPlayer player;
  zepa::ModuleProvider provider;
  bool loaded = false;
};

// The frequency channel 0 plays, from its F-number and block registers.
double ChannelHz(const RecordingOpl& opl, int channel) {
  // The F-number has ten bits: eight in register A0 plus the channel, and the top two in the low
  // bits of B0 plus the channel, with the block above them. F-number 580 in block 4 gives 580 *
  // 49716 / 65536, about 440 Hz.
  const int fnum = opl.regs[0xA0 + channel] | ((opl.regs[0xB0 + channel] & 0x03) << 8);
  const int block = (opl.regs[0xB0 + channel] >> 2) & 0x07;
  return fnum * 49716.0 / std::pow(2.0, 20 - block);
}

// ---------------------------------------------------------------------------
// The compiled module.

TEST(MusicModuleLayout, HoldsInstrumentsOrderAndThreePatterns) {
  ASSERT_EQ(zepa::content::kMusicModule.size(), kModuleBytes);
  // Ties the constants to each other, so that a change to one offset or count cannot pass
  // unnoticed by the tests that address the module through them.
  EXPECT_EQ(kPatternOffset + kStoredPatterns * kPatternBytes, kModuleBytes);
}

TEST(MusicModuleLayout, OrderPlaysStoredPatternsThenLoops) {
  const auto module = MusicModule();
  ASSERT_EQ(module.size(), kModuleBytes);
  for (unsigned position = 0; position < kPlayedPositions; ++position) {
    EXPECT_LT(module[kOrderOffset + position], kStoredPatterns) << "position " << position;
  }
  EXPECT_EQ(module[kOrderOffset + kPlayedPositions], 0xFF);
  // After the marker every entry names a pattern, none of them stored.
  for (std::size_t position = kPlayedPositions + 1; position < kOrderBytes; ++position) {
    const std::uint8_t entry = module[kOrderOffset + position];
    EXPECT_GE(entry, kStoredPatterns) << "position " << position;
    EXPECT_LT(entry, 0x80) << "position " << position;
  }
}

TEST(MusicModuleLayout, CellsUseDefinedInstrumentsAndSafeEffects) {
  const auto module = MusicModule();
  ASSERT_EQ(module.size(), kModuleBytes);
  // A slot counts as defined when any of its first eleven bytes is set. The twelfth, the fine
  // tune, is left out and has its own check below.
  const auto defined = [&](unsigned slot) {
    const auto first = module.begin() + slot * 12;
    return std::any_of(first, first + 11, [](std::uint8_t b) { return b != 0; });
  };
  for (unsigned slot = 0; slot < 128; ++slot) {
    EXPECT_EQ(module[slot * 12 + 11], 0) << "slot " << slot << " has a fine tune";
  }
  // Every channel starts with the instrument in its own slot.
  for (unsigned channel = 0; channel < 9; ++channel) EXPECT_TRUE(defined(channel)) << "slot " << channel;

  for (std::size_t offset = kPatternOffset; offset < module.size(); offset += 2) {
    const std::uint8_t note = module[offset];
    const std::uint8_t effect = module[offset + 1];
    const std::size_t cell = (offset - kPatternOffset) / 2;
    // Turns the cell's index into a place in the score, with 576 cells to a pattern: cell 1163 is
    // pattern 2, and its remainder 11 is row 1, channel 2.
    SCOPED_TRACE("pattern " + std::to_string(cell / 576) + " row " + std::to_string(cell % 576 / 9) +
                 " channel " + std::to_string(cell % 9));
    // With the top bit set the cell is an instrument switch and its second byte is a slot number,
    // so the effect rules below must not be applied to it.
    if (note & 0x80) {
      EXPECT_LT(effect, 128);
      EXPECT_TRUE(defined(effect)) << "switch to empty slot " << int{effect};
      continue;
    }
    // 0 leaves the channel alone, 0x7F is a key-off, and 1 to 96 are notes.
    EXPECT_TRUE(note == 0 || note == 0x7F || note <= 96) << "note " << int{note};
    EXPECT_FALSE(effect >= 0x70 && effect <= 0x9F) << "effect " << int{effect};
    // Effects 07 to 0F are ruled out only beside a note, whereas 70 to 9F are ruled out in every
    // cell that is not a switch.
    if (note != 0) {
      EXPECT_FALSE(effect >= 0x07 && effect <= 0x0F) << "effect " << int{effect};
    }
  }
}

// ---------------------------------------------------------------------------
// The module through the player.

// The player steps onto the end marker after the last row of position 4 and
// leaves it for position 0 with the next row; it never gets further.
TEST(MusicModulePlayback, ThreeMinutesStayAmongStoredPatterns) {
  Playback playback(MusicModule());
  ASSERT_TRUE(playback.loaded);
  EXPECT_EQ(playback.player.getpatterns(), kStoredPatterns);
  int loops = 0;
  int ticks_on_marker = 0;
  int key_ons_before = 0;
  // 180 * 18.2 = 3276 ticks.
  const int ticks = static_cast<int>(180 * kTickHz);
  for (int tick = 0; tick < ticks; ++tick) {
    playback.player.update();
    // Notes keep coming: something keys on in every second.
    if (tick % 18 == 17) {
      const auto& counts = playback.opl.key_ons;
      const int key_ons = std::accumulate(counts.begin(), counts.end(), 0);
      EXPECT_GT(key_ons, key_ons_before) << "second " << tick / 18;
      key_ons_before = key_ons;
    }
    const unsigned order = playback.player.getorder();
    const unsigned pattern = playback.player.getpattern();
    // On the marker the player reports pattern 0xFF, which is no stored pattern, so this case must
    // be left before the range checks below. It may last one row at most, which is as many ticks
    // as the speed.
    if (order == kPlayedPositions) {
      ASSERT_EQ(pattern, 0xFFu) << "tick " << tick;
      ++ticks_on_marker;
      ASSERT_LE(ticks_on_marker, static_cast<int>(playback.player.getspeed())) << "tick " << tick;
      continue;
    }
    ASSERT_LT(order, kPlayedPositions) << "tick " << tick;
    ASSERT_LT(pattern, kStoredPatterns) << "tick " << tick;
    // The first tick after the marker: playback must be back at position 0, and one loop is
    // complete.
    if (ticks_on_marker > 0) {
      EXPECT_EQ(order, 0u) << "tick " << tick;
      ++loops;
    }
    ticks_on_marker = 0;
  }
  // 35 seconds a pass.
  EXPECT_EQ(loops, 5);
}

// The echo repeats the lead a little later; wherever the lead has moved on,
// the two must not sit a semitone (or a major seventh) apart. A note being
// slid is heard on its way somewhere else and is left out.
TEST(MusicModuleScore, EchoNeverRubsASemitoneAgainstTheLead) {
  const auto module = MusicModule();
  ASSERT_EQ(module.size(), kModuleBytes);
  constexpr int kLead = 0, kEcho = 1;
  struct Voice {
    int note = 0;  // 0: silent
    bool slid = false;
  };
  // Kept outside the loops, because a note rings on across rows and from one position into the
  // next until another note or a key-off replaces it.
  Voice voices[2];
  for (unsigned position = 0; position < kPlayedPositions; ++position) {
    const unsigned pattern = module[kOrderOffset + position];
    ASSERT_LT(pattern, kStoredPatterns);
    for (unsigned row = 0; row < 64; ++row) {
      for (const int channel : {kLead, kEcho}) {
        // For example, pattern 1, row 2, channel 1 is at 1587 + 1152 + (2 * 9 + 1) * 2 = 2777.
        const std::size_t at = kPatternOffset + pattern * kPatternBytes + (row * 9 + channel) * 2;
        const std::uint8_t note = module[at], effect = module[at + 1];
        Voice& voice = voices[channel];
        if (note == 0x7F) voice = {};
        // A new note starts unslid. The slide check has to come after this, so that a slide in the
        // same cell as the note still marks it. Instrument switches have the top bit set and so
        // leave the sounding note as it is.
        if (note != 0 && note < 0x7F) voice = {note, false};
        const int kind = effect >> 4;
        if ((kind == 1 || kind == 2) && (effect & 0x0F) != 0) voice.slid = true;
      }
      const Voice &lead = voices[kLead], &echo = voices[kEcho];
      if (lead.note == 0 || echo.note == 0 || lead.slid || echo.slid) continue;
      // Octaves are dropped, so a distance of 13 counts as 1 and one of 23 as 11: the clash is
      // caught in whichever octave the voices lie.
      const int interval = std::abs(lead.note - echo.note) % 12;
      EXPECT_TRUE(interval != 1 && interval != 11)
          << "position " << position << " (pattern " << pattern << ") row " << row << ": lead " << lead.note
          << ", echo " << echo.note;
    }
  }
}

TEST(MusicModulePlayback, EveryChannelPlaysInOnePass) {
  Playback playback(MusicModule());
  ASSERT_TRUE(playback.loaded);
  // 655 ticks, a little over the 640 of one pass, so a channel that plays only in the last
  // position is heard too.
  const int pass_ticks = static_cast<int>(36 * kTickHz);
  for (int tick = 0; tick < pass_ticks; ++tick) playback.player.update();
  for (int channel = 0; channel < 9; ++channel) {
    EXPECT_GE(playback.opl.key_ons[channel], 8) << "channel " << channel;
  }
}

// Back at position 0 every channel has the same instrument and levels as the
// first time round, so the second pass sounds like the first.
TEST(MusicModulePlayback, LoopComesBackToTheStartingSound) {
  Playback playback(MusicModule());
  ASSERT_TRUE(playback.loaded);
  const auto instrument_regs = [](const RecordingOpl& opl) {
    std::vector<std::uint8_t> regs;
    // Takes 22 registers from each operator group and then the nine feedback and connection
    // registers. The frequency and key-on registers are left out, because they follow the notes
    // and not the instrument.
    for (const int base : {0x20, 0x40, 0x60, 0x80, 0xE0}) {
      regs.insert(regs.end(), opl.regs.begin() + base, opl.regs.begin() + base + 0x16);
    }
    regs.insert(regs.end(), opl.regs.begin() + 0xC0, opl.regs.begin() + 0xC9);
    return regs;
  };
  // The first update plays row 0, so the picture is taken with the starting instruments already
  // written to the chip. The later one is also taken just after an update has reached position 0.
  playback.player.update();
  const auto first = instrument_regs(playback.opl);
  unsigned last_order = playback.player.getorder();
  // 1092 ticks are well over one pass of 640, so the return to position 0 falls inside the loop.
  for (int tick = 0; tick < static_cast<int>(60 * kTickHz); ++tick) {
    playback.player.update();
    const unsigned order = playback.player.getorder();
    // Position 0 counts as a return only when the tick before was elsewhere; otherwise the first
    // ticks of the tune would match at once.
    if (last_order != 0 && order == 0) {
      EXPECT_EQ(instrument_regs(playback.opl), first);
      return;
    }
    last_order = order;
  }
  FAIL() << "playback never came back to position 0";
}

TEST(MusicModulePlayback, SoundsEverySecondWithoutClipping) {
  constexpr int kRateHz = 48000;
  CNemuopl chip(kRateHz);
  Playback playback(MusicModule(), &chip);
  ASSERT_TRUE(playback.loaded);
  const double samples_per_tick = kRateHz / kTickHz;
  // A second of interleaved stereo: two values per sample, which is why positions in it are filled
  // * 2.
  std::vector<std::int16_t> second(kRateHz * 2);
  double due = 0;
  int filled = 0;
  int seconds = 0;
  // One pass of the tune and the seam into the next.
  while (seconds < 38) {
    playback.player.update();
    // A tick is about 2637.36 samples. The fraction stays in due and is used by later ticks, so
    // the sound does not drift away from the player's clock.
    due += samples_per_tick;
    while (due >= 1.0) {
      // A tick may cross the end of a second. After 18 ticks 47472 samples are filled, so the
      // nineteenth gives 528 to this second, and the inner loop puts the rest into the next one.
      const int chunk = std::min(static_cast<int>(due), kRateHz - filled);
      chip.update(&second[filled * 2], chunk);
      filled += chunk;
      due -= chunk;
      if (filled < kRateHz) continue;
      double sum = 0;
      int peak = 0;
      for (const std::int16_t s : second) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<int>(s)));
      }
      // The small constant keeps the logarithm finite: a silent second comes out as -120 dB and
      // fails the check instead of giving minus infinity.
      const double rms_db = 10.0 * std::log10(sum / second.size() / (32768.0 * 32768.0) + 1e-12);
      EXPECT_GT(rms_db, -40.0) << "second " << seconds;
      // Sixteen-bit samples stop at 32767, so a clipped second would peak there, above this limit.
      EXPECT_LT(peak, 32000) << "second " << seconds;
      filled = 0;
      ++seconds;
    }
  }
}

// The mean level (dBFS) of a module played on the reference chip, over
// whole patterns [first, first + count) of its order (each 128 ticks long).
double PatternsRmsDb(std::vector<std::uint8_t> module_bytes, int first, int count) {
  constexpr int kRateHz = 48000;
  constexpr int kPatternTicks = 64 * 2;
  CNemuopl chip(kRateHz);
  Playback playback(std::move(module_bytes), &chip);
  EXPECT_TRUE(playback.loaded);
  const double samples_per_tick = kRateHz / kTickHz;
  std::vector<std::int16_t> buffer;
  double due = 0, sum = 0;
  std::size_t samples = 0;
  for (int tick = 0; tick < (first + count) * kPatternTicks; ++tick) {
    playback.player.update();
    due += samples_per_tick;
    const int chunk = static_cast<int>(due);
    due -= chunk;
    buffer.resize(static_cast<std::size_t>(chunk) * 2);
    // The chip runs through the ticks before the first wanted pattern as well. Their samples are
    // dropped, but envelopes and held notes then enter the measured part as they do in the tune.
    // With first 1 and count 1, ticks 0 to 127 are dropped and 128 to 255 measured.
    chip.update(buffer.data(), chunk);
    if (tick < first * kPatternTicks) continue;
    for (const std::int16_t s : buffer) sum += static_cast<double>(s) * s;
    samples += buffer.size();
  }
  // samples counts left and right values alike, as sum does. It is the divisor, so count must be
  // at least 1.
  return 10.0 * std::log10(sum / static_cast<double>(samples) / (32768.0 * 32768.0) + 1e-12);
}

// The module with every channel but one silenced: its notes are dropped,
// its instrument switches and key-offs stay, so that one voice plays alone.
std::vector<std::uint8_t> SoloChannel(int channel) {
  std::vector<std::uint8_t> bytes = MusicModule();
  for (std::size_t cell = kPatternOffset; cell + 1 < bytes.size(); cell += 2) {
    const int cell_channel = static_cast<int>((cell - kPatternOffset) / 2 % 9);
    const std::uint8_t note = bytes[cell];
    // Only the note byte is cleared. The effect byte stays, so an effect in a silenced channel
    // that steers playback still acts, and the solo keeps the full module's timing.
    if (cell_channel != channel && note != 0 && note != 0x7F && (note & 0x80) == 0) bytes[cell] = 0;
  }
  return bytes;
}

// The chorus (the order's second pattern) lifts over the theme (its first)
// by a clear step, and the lead stands over the bass in the theme.
TEST(MusicModulePlayback, ChorusLiftsOverTheThemeAndTheLeadOverTheBass) {
  const double theme = PatternsRmsDb(MusicModule(), 0, 1);
  const double chorus = PatternsRmsDb(MusicModule(), 1, 1);
  EXPECT_GE(chorus - theme, 1.5) << "theme " << theme << " dB, chorus " << chorus << " dB";
  EXPECT_LE(chorus - theme, 4.0) << "theme " << theme << " dB, chorus " << chorus << " dB";
  // Both solos are measured over the theme alone. A lead 3 dB above the bass carries about twice
  // its energy.
  const double lead = PatternsRmsDb(SoloChannel(0), 0, 1);
  const double bass = PatternsRmsDb(SoloChannel(2), 0, 1);
  EXPECT_GE(lead - bass, 3.0) << "lead " << lead << " dB, bass " << bass << " dB";
}

// ---------------------------------------------------------------------------
// tunec on small scores.

// Two instruments, every channel on "tone", one pattern with A-4 on row 0.
std::vector<std::string> BaseScore() {
  std::vector<std::string> lines = {
      "instrument tone feedback=5 connection=fm",
      "  carrier   mult=1 level=3 ksl=1 attack=15 decay=2 sustain=3 release=4 wave=1 hold vibrato",
      "  modulator mult=7 level=40 ksl=2 attack=14 decay=5 sustain=6 release=7 wave=2 tremolo ksr",
      "instrument click feedback=0 connection=add",
      "  carrier   mult=1 level=0 attack=15 decay=9 sustain=15 release=9",
      "  modulator mult=1 level=0 attack=15 decay=9 sustain=15 release=9",
      "channels tone tone tone tone tone tone tone tone tone",
      "order 0",
      "pattern 0",
  };
  for (int row = 0; row < 64; ++row) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d  ", row);
    lines.push_back(std::string(text) + (row == 0 ? "A-4" : "...") +
                    " | ... | ... | ... | ... | ... | ... | ... | ...");
  }
  return lines;
}
constexpr std::size_t kFirstRowLine = 10;  // 1-based line of row 00

using zepa::test::RunResult;

class TunecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zepa::test::MakeTempDir("tune_test_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Compile(const std::vector<std::string>& lines) {
    {
      // The inner block closes the score before tunec runs; otherwise part of it could still be in
      // the stream's buffer.
      std::ofstream source(Source(), std::ios::binary);
      for (const std::string& line : lines) source << line << "\n";
      // Puts old content where the module goes. A success must replace it and a failure must
      // remove it, so a tunec that left the output alone cannot pass.
      std::ofstream(Output(), std::ios::binary) << "stale";
    }
    const std::string command = std::string(ZEPA_BINARY_DIR) + "/tools/tunec '" + Source().string() + "' '" +
                                Output().string() + "' 2>&1";
    return zepa::test::RunCommand(command);
  }

  std::vector<std::uint8_t> CompiledModule() {
    const std::string bytes = zepa::test::ReadFile(Output());
    return {bytes.begin(), bytes.end()};
  }

  fs::path Source() const { return dir_ / "score.txt"; }
  fs::path Output() const { return dir_ / "score.hsc"; }

  fs::path dir_;
};

TEST_F(TunecTest, BaseScoreBuildsAModuleWithOnePattern) {
  const RunResult result = Compile(BaseScore());
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const auto module = CompiledModule();
  ASSERT_EQ(module.size(), kPatternOffset + kPatternBytes);
  EXPECT_EQ(module[kOrderOffset], 0);
  EXPECT_EQ(module[kOrderOffset + 1], 0xFF);
  // After the marker, the entry at position n is n - 1: 1 at position 2 and 49 at position 50.
  // With one pattern stored, none of these names a stored one.
  EXPECT_EQ(module[kOrderOffset + 2], 1);
  EXPECT_EQ(module[kOrderOffset + kOrderBytes - 1], 49);
}

// What the player writes to the chip is what the score says: operator
// registers (the key scale bits included, which the player swaps on load)
// and a note that sounds at its name.
TEST_F(TunecTest, PlayerSetsTheScoredOperatorsAndPitch) {
  ASSERT_EQ(Compile(BaseScore()).exit_code, 0);
  Playback playback(CompiledModule());
  ASSERT_TRUE(playback.loaded);
  playback.player.update();
  const RecordingOpl& opl = playback.opl;
  constexpr int kModulator = 0x00, kCarrier = 0x03;  // channel 0's operator offsets
  // Flags and multiplier share this register: vibrato 0x40, hold 0x20 and mult 1 make 0x61 for the
  // carrier, while tremolo 0x80, ksr 0x10 and mult 7 make 0x97 for the modulator.
  EXPECT_EQ(opl.regs[0x20 + kCarrier], 0x40 | 0x20 | 1);
  EXPECT_EQ(opl.regs[0x20 + kModulator], 0x80 | 0x10 | 7);
  EXPECT_EQ(opl.regs[0x40 + kCarrier], (1 << 6) | 3);
  EXPECT_EQ(opl.regs[0x40 + kModulator], (2 << 6) | 40);
  // Attack is the high half and decay the low half, so 15 and 2 give 0xF2. The register at 0x80
  // packs sustain and release in the same way.
  EXPECT_EQ(opl.regs[0x60 + kCarrier], 0xF2);
  EXPECT_EQ(opl.regs[0x60 + kModulator], 0xE5);
  EXPECT_EQ(opl.regs[0x80 + kCarrier], 0x34);
  EXPECT_EQ(opl.regs[0x80 + kModulator], 0x67);
  EXPECT_EQ(opl.regs[0xE0 + kCarrier], 1);
  EXPECT_EQ(opl.regs[0xE0 + kModulator], 2);
  // Feedback sits above the connection bit, which is 0 for fm: 5 gives 10. The upper bits are
  // masked off, as they are not part of what the score sets.
  EXPECT_EQ(opl.regs[0xC0] & 0x0F, 5 << 1);
  EXPECT_EQ(opl.key_ons[0], 1);
  // One per cent is 4.4 Hz. The neighbouring semitones are about 6 per cent away, so a note one
  // step off would fail.
  EXPECT_NEAR(ChannelHz(opl, 0), 440.0, 440.0 * 0.01);
}

TEST_F(TunecTest, InstrumentSwitchNamesTheInstrumentsSlot) {
  auto lines = BaseScore();
  // The constant is a line number counted from 1 but the vector counts from 0, so this index is
  // the line after row 00, that is row 01.
  lines[kFirstRowLine] = "01  =click | ... | ... | ... | ... | ... | ... | ... | ...";
  lines[kFirstRowLine + 1] = "02  C-5    | ... | ... | ... | ... | ... | ... | ... | ...";
  // Switches back before the pattern ends, because tunec refuses a score in which a channel
  // returns to position 0 with another instrument.
  lines[kFirstRowLine + 2] = "03  =tone  | ... | ... | ... | ... | ... | ... | ... | ...";
  const RunResult result = Compile(lines);
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const auto module = CompiledModule();
  ASSERT_EQ(module.size(), kPatternOffset + kPatternBytes);
  // Slots 0-8 hold the channels' instruments, so "click" comes ninth.
  EXPECT_EQ(module[kPatternOffset + 9 * 2], 0x80);
  EXPECT_EQ(module[kPatternOffset + 9 * 2 + 1], 9);
  EXPECT_EQ(module[9 * 12 + 8], 1);  // additive
}

// hscwav renders the module into a WAV file that other tools can open: the
// RIFF and data chunk sizes match what follows them.
TEST_F(TunecTest, HscwavWritesAWavWhoseChunkSizesMatch) {
  {
    // The module is written inside a block of its own, so that the file is closed and complete
    // before hscwav opens it.
    const auto module = MusicModule();
    std::ofstream(Source(), std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  }
  const fs::path wav = dir_ / "tune.wav";
  const RunResult result = zepa::test::RunCommand(std::string(ZEPA_BINARY_DIR) + "/tools/hscwav '" +
                                                  Source().string() + "' '" + wav.string() + "' 1 2>&1");
  ASSERT_EQ(result.exit_code, 0) << result.output;
  const std::string bytes = zepa::test::ReadFile(wav);
  ASSERT_GE(bytes.size(), 44u);
  const auto le32 = [&](std::size_t at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down, since the lowest is stored first. The cast stops a byte
    // above 0x7F from being sign-extended and spoiling the bits already gathered.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  };
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own eight-byte header. One second is 192000 bytes of sound after
  // 44 of header, so the file has 192044 bytes and this field reads 192036.
  EXPECT_EQ(le32(4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(36, 4), "data");
  // One second of 16-bit stereo at 48000 Hz.
  EXPECT_EQ(le32(40), 48000u * 4);
  EXPECT_EQ(le32(40), bytes.size() - 44);
}

struct BrokenScore {
  const char* what;
  std::size_t line;  // 1-based line to replace; 0 appends
  const char* text;  // nullptr deletes the line
  std::size_t error_line;
  const char* message;
  std::size_t line2 = 0;  // a second line to replace, if any
  const char* text2 = nullptr;
};

constexpr std::size_t kLastLine = kFirstRowLine + 63;

const BrokenScore kBrokenScores[] = {
    {"unknown directive", 8, "ordre 0", 8, "unknown directive 'ordre'"},
    {"level too high", 2, "  carrier mult=1 level=64 attack=15 decay=2 sustain=3 release=4", 2,
     "level must be 0-63"},
    {"missing key", 3, "  modulator mult=1 level=4 attack=15 sustain=3 release=4", 3, "lacks 'decay'"},
    {"unknown operator key", 3, "  modulator mult=1 level=4 attack=15 decay=1 sustain=3 release=4 colour=2",
     3, "unknown operator key 'colour'"},
    {"not a number", 2, "  carrier mult=x level=4 attack=15 decay=1 sustain=3 release=4", 2,
     "'x' is not a number"},
    {"feedback too high", 1, "instrument tone feedback=8", 1, "feedback must be 0-7"},
    {"bad connection", 1, "instrument tone connection=xor", 1, "connection must be fm or add"},
    {"missing modulator", 3, nullptr, 1, "needs a carrier and a modulator"},
    {"instrument defined twice", 4, "instrument tone", 4, "already defined on line 1"},
    {"unknown channel instrument", 7, "channels tone tone tone tone tone tone tone tone bell", 7,
     "unknown instrument 'bell'"},
    {"eight channels", 7, "channels tone tone tone tone tone tone tone tone", 7, "nine channels"},
    {"order names an unwritten pattern", 8, "order 0 1", 8, "pattern 1, which is not written"},
    {"bad note letter", kFirstRowLine, "00  H-4 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "'H-4' is not a note"},
    {"C-0 is below the lowest note", kFirstRowLine, "00  C-0 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "'C-0' is not a note"},
    {"no E sharp", kFirstRowLine, "00  E#4 | ... | ... | ... | ... | ... | ... | ... | ...", kFirstRowLine,
     "'E#4' is not a note"},
    {"effect 07 with a note", kFirstRowLine, "00  C-4 07 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "effect 07 is not one"},
    {"effect 8x", kFirstRowLine, "00  ... 85 | ... | ... | ... | ... | ... | ... | ... | ...", kFirstRowLine,
     "effect 85 is not one"},
    {"effect not hex", kFirstRowLine, "00  C-4 G1 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "'G1' is not two hex digits"},
    {"signed effect", kFirstRowLine, "00  C-4 -1 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "'-1' is not two hex digits"},
    {"jump past the order", kFirstRowLine, "00  C-4 D1 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "sends playback past the order's end marker"},
    {"switch with an effect", kFirstRowLine, "00  =tone F1 | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine, "takes no effect"},
    {"switch to an unknown instrument", kFirstRowLine,
     "00  =bell | ... | ... | ... | ... | ... | ... | ... | ...", kFirstRowLine, "unknown instrument 'bell'"},
    {"channel leaves the loop switched", kFirstRowLine,
     "00  ... | =click | ... | ... | ... | ... | ... | ... | ...", 8,
     "channel 1 comes back to position 0 playing 'click', not 'tone'"},
    {"switch back skipped by a break", kFirstRowLine,
     "00  ... | =click | ... | ... | ... | ... | ... | ... | ... 01", 8, "channel 1 comes back",
     kFirstRowLine + 2, "02  ... | =tone | ... | ... | ... | ... | ... | ... | ..."},
    {"eight cells", kFirstRowLine, "00  ... | ... | ... | ... | ... | ... | ... | ...", kFirstRowLine,
     "nine cells"},
    {"empty cell", kFirstRowLine, "00  ... | | ... | ... | ... | ... | ... | ... | ...", kFirstRowLine,
     "channel 1: empty cell"},
    {"row skipped", kFirstRowLine + 1, "02  ... | ... | ... | ... | ... | ... | ... | ... | ...",
     kFirstRowLine + 1, "row 01 expected, found 02"},
    {"pattern one row short", kLastLine, nullptr, kLastLine - 1, "has 63 rows, not 64"},
    {"65 rows", 0, "64  ... | ... | ... | ... | ... | ... | ... | ... | ...", kLastLine + 1, "only 64 rows"},
    {"pattern numbered out of turn", 9, "pattern 1", 9, "pattern 0 expected"},
    {"row before any pattern", 9, "00  ... | ... | ... | ... | ... | ... | ... | ... | ...", 9,
     "row outside a pattern"},
};

// GoogleTest finds this by the argument's type and prints the case's name in failures, not the raw
// bytes of the struct.
void PrintTo(const BrokenScore& broken, std::ostream* out) { *out << broken.what; }

class TunecErrorTest : public TunecTest, public ::testing::WithParamInterface<BrokenScore> {};

TEST_P(TunecErrorTest, ReportsFileLineAndLeavesNoModule) {
  const BrokenScore& broken = GetParam();
  auto lines = BaseScore();
  if (broken.line == 0) {
    lines.emplace_back(broken.text);
  } else if (broken.text == nullptr) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(broken.line - 1));
  } else {
    lines[broken.line - 1] = broken.text;
  }
  // Line numbers here are those after the first edit. The entry that uses this replaces a line
  // first, so they have not moved.
  if (broken.line2 != 0) lines[broken.line2 - 1] = broken.text2;
  const RunResult result = Compile(lines);
  EXPECT_EQ(result.exit_code, 1) << result.output;
  const std::string expected = Source().string() + ":" + std::to_string(broken.error_line) + ": ";
  // Searching backwards from position 0 can match only at the start, so the message must open with
  // the file and line, with nothing printed before it.
  EXPECT_EQ(result.output.rfind(expected, 0), 0u) << result.output;
  EXPECT_NE(result.output.find(broken.message), std::string::npos) << result.output;
  EXPECT_FALSE(fs::exists(Output()));
}

INSTANTIATE_TEST_SUITE_P(Scores, TunecErrorTest, ::testing::ValuesIn(kBrokenScores),
                         [](const ::testing::TestParamInfo<BrokenScore>& info) {
                           std::string name = info.param.what;
                           // Test names may hold only letters, digits and underscores, so "effect
                           // 8x" becomes effect_8x. Two cases must not become the same name this
                           // way, since names within the suite have to be unique.
                           std::replace_if(
                               name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
