// tunec SCORE OUT.hsc: compiles a text score into an HSC-Tracker module.
//
// The module is 128 instruments of 12 bytes, an order list of 51 bytes and
// one block of 64 rows x 9 channels x {note, effect} per pattern. The score:
//
//   # A comment runs from a '#' that starts a word to the end of the line.
//
//   instrument lead feedback=5 connection=fm
//     carrier   mult=1 level=8  attack=15 decay=3 sustain=3 release=6 wave=1 hold
//     modulator mult=2 level=26 attack=15 decay=4 sustain=5 release=6 ksl=1
//
//     feedback 0-7, connection fm (the modulator drives the carrier) or add
//     (both operators sound). Operator keys, all 0-15 unless said: mult,
//     level (0-63, 0 loudest), attack, decay, sustain (level, 0 loudest),
//     release, and optional ksl (0-3) and wave (0-3). Flags: hold (the note
//     sustains until key off; without it the sound decays by itself), vibrato,
//     tremolo, ksr.
//
//   channels lead echo bass arp pad pad kick snare hat
//
//     The instrument each of the nine channels starts with: the player hands
//     channel i instrument i when it starts, so these fill slots 0-8 (a name
//     may repeat); the other instruments follow from slot 9.
//
//   order 0 1 0 1 2
//
//     The patterns played, from position 0. The end marker (255) follows the
//     last entry and sends playback back to position 0; the positions after
//     it name patterns that are not stored, which playback never reaches.
//
//   pattern 0
//   00  A-4 F1 | ... | A-2 | ... | ... | ... | C-3 | ... | ...
//   01  ...    | ... | ... | ... | ... | ... | ... | ... | G-6
//   ...                                        (64 rows, numbered 00-63)
//
//     Patterns are numbered from 0 in the order they are written. A row is
//     its number and nine cells, one per channel, split by '|'. A cell is a
//     note and an optional effect:
//       C-4, C#4  note: name, '-' or '#', octave 0-7 (C#0 to B-7); it
//                 sounds at its name, A-4 at 440 Hz
//       ...       no note
//       off       key off
//       =name     switch the channel to that instrument (no note, no effect)
//     The effect is two hex digits: 01 next pattern, 03 fade in, 05/06 rhythm
//     mode on/off, 1x/2x slide up/down, 6x feedback, Ax/Bx/Cx carrier,
//     modulator and instrument level, Dx jump (the player goes on from order
//     position x + 1), Fx speed (x + 1 ticks a row).
//
// The instruments each channel holds when playback returns to position 0
// must be the ones it started with, or the second time round would sound
// different from the first.
//
// Any error is reported as "file:line: message" with exit code 1, and no
// output file is left behind.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_support.h"

namespace {

constexpr int kChannels = 9;
constexpr int kRows = 64;
constexpr int kInstrumentSlots = 128;
constexpr int kInstrumentBytes = 12;
constexpr int kOrderBytes = 51;
constexpr int kMaxPatterns = 50;
constexpr int kPatternBytes = kRows * kChannels * 2;
constexpr std::uint8_t kOrderEnd = 0xFF;
constexpr std::uint8_t kNoteOff = 0x7F;
constexpr std::uint8_t kSetInstrument = 0x80;

using zepa::tools::ParseNumber;
using zepa::tools::SourceError;
using zepa::tools::SplitWords;

[[noreturn]] void Fail(std::size_t line_number, std::string message) {
  throw SourceError{line_number, std::move(message)};
}

struct Operator {
  int mult = 0, level = 0, ksl = 0, attack = 0, decay = 0, sustain = 0, release = 0, wave = 0;
  bool hold = false, vibrato = false, tremolo = false, ksr = false;
};

struct Instrument {
  std::string name;
  std::size_t line_number = 0;
  int feedback = 0;
  bool additive = false;
  std::optional<Operator> carrier, modulator;
};

struct Cell {
  std::uint8_t note = 0;
  std::uint8_t effect = 0;
};

struct Pattern {
  std::size_t line_number = 0;
  std::vector<std::array<Cell, kChannels>> rows;
  std::vector<std::size_t> row_lines;
};

// Instrument references are resolved once every instrument is known.
struct InstrumentRef {
  std::string name;
  std::size_t line_number;
  int pattern, row, channel;
};

struct Score {
  std::vector<Instrument> instruments;
  std::vector<std::string> channels;
  std::size_t channels_line = 0;
  std::vector<int> order;
  std::size_t order_line = 0;
  std::vector<Pattern> patterns;
  std::vector<InstrumentRef> instrument_refs;
  std::size_t last_line = 0;
};

std::string_view StripComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

int ParseRanged(std::string_view key, std::string_view text, int max, std::size_t line_number) {
  const auto value = ParseNumber(text);
  if (!value) Fail(line_number, "'" + std::string(text) + "' is not a number");
  if (*value < 0 || *value > max) {
    Fail(line_number,
         std::string(key) + " must be 0-" + std::to_string(max) + ", not " + std::to_string(*value));
  }
  return *value;
}

std::pair<std::string_view, std::string_view> SplitKeyValue(std::string_view word) {
  const std::size_t eq = word.find('=');
  if (eq == std::string_view::npos) return {word, {}};
  return {word.substr(0, eq), word.substr(eq + 1)};
}

struct OperatorKey {
  std::string_view name;
  int Operator::*field;
  int max;
  bool required;
};

constexpr std::array kOperatorKeys{
    OperatorKey{"mult", &Operator::mult, 15, true},
    OperatorKey{"level", &Operator::level, 63, true},
    OperatorKey{"attack", &Operator::attack, 15, true},
    OperatorKey{"decay", &Operator::decay, 15, true},
    OperatorKey{"sustain", &Operator::sustain, 15, true},
    OperatorKey{"release", &Operator::release, 15, true},
    OperatorKey{"ksl", &Operator::ksl, 3, false},
    OperatorKey{"wave", &Operator::wave, 3, false},
};

struct OperatorFlag {
  std::string_view name;
  bool Operator::*field;
};

constexpr std::array kOperatorFlags{
    OperatorFlag{"hold", &Operator::hold},
    OperatorFlag{"vibrato", &Operator::vibrato},
    OperatorFlag{"tremolo", &Operator::tremolo},
    OperatorFlag{"ksr", &Operator::ksr},
};

Operator ParseOperator(const std::vector<std::string_view>& words, std::size_t line_number) {
  Operator op;
  std::vector<std::string_view> seen;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const auto [key, value] = SplitKeyValue(words[i]);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      Fail(line_number, "'" + std::string(key) + "' given twice");
    }
    seen.push_back(key);
    const auto flag = std::find_if(kOperatorFlags.begin(), kOperatorFlags.end(),
                                   [&](const OperatorFlag& f) { return f.name == key; });
    if (flag != kOperatorFlags.end() && value.empty() && words[i].find('=') == std::string_view::npos) {
      op.*(flag->field) = true;
      continue;
    }
    const auto known = std::find_if(kOperatorKeys.begin(), kOperatorKeys.end(),
                                    [&](const OperatorKey& k) { return k.name == key; });
    if (known == kOperatorKeys.end()) Fail(line_number, "unknown operator key '" + std::string(key) + "'");
    if (value.empty()) Fail(line_number, "'" + std::string(key) + "' needs a value");
    op.*(known->field) = ParseRanged(key, value, known->max, line_number);
  }
  for (const OperatorKey& k : kOperatorKeys) {
    if (k.required && std::find(seen.begin(), seen.end(), k.name) == seen.end()) {
      Fail(line_number, std::string(words[0]) + " lacks '" + std::string(k.name) + "'");
    }
  }
  return op;
}

void ParseInstrumentHeader(Score& score, const std::vector<std::string_view>& words,
                           std::size_t line_number) {
  if (words.size() < 2) Fail(line_number, "instrument needs a name");
  Instrument instrument;
  instrument.name = words[1];
  instrument.line_number = line_number;
  for (const Instrument& other : score.instruments) {
    if (other.name == instrument.name) {
      Fail(line_number, "instrument '" + instrument.name + "' is already defined on line " +
                            std::to_string(other.line_number));
    }
  }
  for (std::size_t i = 2; i < words.size(); ++i) {
    const auto [key, value] = SplitKeyValue(words[i]);
    if (key == "feedback") {
      instrument.feedback = ParseRanged(key, value, 7, line_number);
    } else if (key == "connection" && (value == "fm" || value == "add")) {
      instrument.additive = value == "add";
    } else if (key == "connection") {
      Fail(line_number, "connection must be fm or add");
    } else {
      Fail(line_number, "unknown instrument key '" + std::string(key) + "'");
    }
  }
  score.instruments.push_back(std::move(instrument));
}

void ParseOperatorLine(Score& score, const std::vector<std::string_view>& words, std::size_t line_number) {
  if (score.instruments.empty() || !score.patterns.empty()) {
    Fail(line_number, std::string(words[0]) + " outside an instrument");
  }
  Instrument& instrument = score.instruments.back();
  std::optional<Operator>& slot = words[0] == "carrier" ? instrument.carrier : instrument.modulator;
  if (slot) Fail(line_number, "instrument '" + instrument.name + "' has two " + std::string(words[0]) + "s");
  slot = ParseOperator(words, line_number);
}

// Note names to the player's note numbers. The player's note 1 sounds C#0
// (its frequency table starts a semitone above C), so a name's number is
// octave * 12 + semitone and C-0 cannot be played.
std::optional<int> ParseNoteName(std::string_view word) {
  constexpr std::string_view kLetters = "C D EF G A B";
  if (word.size() != 3 || word[0] == ' ') return std::nullopt;
  const std::size_t letter = kLetters.find(word[0]);
  if (letter == std::string_view::npos) return std::nullopt;
  if (word[1] != '-' && word[1] != '#') return std::nullopt;
  if (word[2] < '0' || word[2] > '7') return std::nullopt;
  const int semitone = static_cast<int>(letter) + (word[1] == '#' ? 1 : 0);
  if (semitone > 11 || (word[1] == '#' && (word[0] == 'E' || word[0] == 'B'))) return std::nullopt;
  const int number = (word[2] - '0') * 12 + semitone;
  if (number == 0) return std::nullopt;
  return number;
}

// The effects the player understands; 07-0F and 7x-9x are refused because
// other readers of the format reject modules that hold them.
bool IsKnownEffect(unsigned effect) {
  // By high nibble: 1x/2x slides, 6x feedback, Ax-Cx levels, Dx jump, Fx speed.
  constexpr std::array<bool, 16> kNibbleEffects{false, true,  true, false, false, false, true,  false,
                                                false, false, true, true,  true,  true,  false, true};
  constexpr std::array<unsigned, 5> kCommands{0x00, 0x01, 0x03, 0x05, 0x06};
  if ((effect >> 4) == 0) return std::find(kCommands.begin(), kCommands.end(), effect) != kCommands.end();
  return kNibbleEffects[effect >> 4];
}

Cell ParseCell(Score& score, std::string_view text, int pattern, int row, int channel,
               std::size_t line_number) {
  const auto words = SplitWords(text);
  const std::string where = "channel " + std::to_string(channel) + ": ";
  if (words.empty()) Fail(line_number, where + "empty cell (write '...' for no note)");
  if (words.size() > 2) Fail(line_number, where + "a cell is a note and at most one effect");
  Cell cell;
  const std::string_view note = words[0];
  if (note.starts_with('=')) {
    if (words.size() > 1) Fail(line_number, where + "an instrument switch takes no effect");
    if (note.size() == 1) Fail(line_number, where + "'=' needs an instrument name");
    score.instrument_refs.push_back({std::string(note.substr(1)), line_number, pattern, row, channel});
    cell.note = kSetInstrument;
    return cell;
  }
  if (note == "off") {
    cell.note = kNoteOff;
  } else if (note != "...") {
    const auto number = ParseNoteName(note);
    if (!number) Fail(line_number, where + "'" + std::string(note) + "' is not a note");
    cell.note = static_cast<std::uint8_t>(*number);
  }
  if (words.size() == 2) {
    unsigned effect = 0;
    const std::string_view digits = words[1];
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), effect, 16);
    if (digits.size() != 2 || error != std::errc{} || end != digits.data() + digits.size()) {
      Fail(line_number, where + "effect '" + std::string(digits) + "' is not two hex digits");
    }
    if (!IsKnownEffect(effect)) {
      Fail(line_number, where + "effect " + std::string(digits) + " is not one the player may be given");
    }
    cell.effect = static_cast<std::uint8_t>(effect);
  }
  return cell;
}

void ParseRow(Score& score, std::string_view line, std::size_t line_number) {
  if (score.patterns.empty()) Fail(line_number, "row outside a pattern");
  Pattern& pattern = score.patterns.back();
  const int row = static_cast<int>(pattern.rows.size());
  if (row == kRows) Fail(line_number, "a pattern has only 64 rows");
  const auto words = SplitWords(line);
  const auto number = ParseNumber(words[0]);
  if (!number || words[0].size() != 2) Fail(line_number, "a row starts with its two-digit number");
  if (*number != row) {
    Fail(line_number, "row " + std::string(row < 10 ? "0" : "") + std::to_string(row) + " expected, found " +
                          std::string(words[0]));
  }
  std::string_view rest = line.substr(line.find(words[0]) + 2);
  std::array<Cell, kChannels> cells{};
  for (int channel = 0; channel < kChannels; ++channel) {
    const std::size_t bar = rest.find('|');
    const bool last = channel == kChannels - 1;
    if (last != (bar == std::string_view::npos)) Fail(line_number, "a row has nine cells split by '|'");
    cells[channel] = ParseCell(score, rest.substr(0, bar), static_cast<int>(score.patterns.size()) - 1, row,
                               channel, line_number);
    if (!last) rest.remove_prefix(bar + 1);
  }
  pattern.rows.push_back(cells);
  pattern.row_lines.push_back(line_number);
}

void ParseOrder(Score& score, const std::vector<std::string_view>& words, std::size_t line_number) {
  if (score.order_line != 0) Fail(line_number, "order given twice");
  if (words.size() < 2) Fail(line_number, "order needs at least one pattern");
  // The end marker needs a position of its own, and playback wraps at 50.
  if (words.size() - 1 > kMaxPatterns - 1) Fail(line_number, "order holds at most 49 entries");
  for (std::size_t i = 1; i < words.size(); ++i) {
    score.order.push_back(ParseRanged("a pattern number", words[i], kMaxPatterns - 1, line_number));
  }
  score.order_line = line_number;
}

void ParseChannels(Score& score, const std::vector<std::string_view>& words, std::size_t line_number) {
  if (score.channels_line != 0) Fail(line_number, "channels given twice");
  if (words.size() != kChannels + 1)
    Fail(line_number, "channels names one instrument for each of the nine channels");
  for (std::size_t i = 1; i < words.size(); ++i) score.channels.emplace_back(words[i]);
  score.channels_line = line_number;
}

void ClosePattern(const Score& score, std::size_t line_number) {
  if (!score.patterns.empty() && score.patterns.back().rows.size() != kRows) {
    Fail(line_number, "pattern " + std::to_string(score.patterns.size() - 1) + " has " +
                          std::to_string(score.patterns.back().rows.size()) + " rows, not 64");
  }
}

void ParseLine(Score& score, std::string_view line, std::size_t line_number) {
  const auto words = SplitWords(line);
  if (words.empty()) return;
  const std::string_view head = words[0];
  if (!head.empty() && head[0] >= '0' && head[0] <= '9') return ParseRow(score, line, line_number);
  if (head == "carrier" || head == "modulator") return ParseOperatorLine(score, words, line_number);
  if (head == "instrument") {
    if (!score.patterns.empty()) Fail(line_number, "instruments come before the patterns");
    return ParseInstrumentHeader(score, words, line_number);
  }
  if (head == "channels") return ParseChannels(score, words, line_number);
  if (head == "order") return ParseOrder(score, words, line_number);
  if (head == "pattern") {
    ClosePattern(score, line_number);
    const int expected = static_cast<int>(score.patterns.size());
    if (words.size() != 2 || ParseNumber(words[1]) != expected) {
      Fail(line_number, "pattern " + std::to_string(expected) + " expected here");
    }
    if (expected == kMaxPatterns) Fail(line_number, "a module holds at most 50 patterns");
    score.patterns.push_back({line_number, {}, {}});
    return;
  }
  Fail(line_number, "unknown directive '" + std::string(head) + "'");
}

Score ParseScore(const std::vector<std::string>& lines) {
  Score score;
  std::size_t line_number = 0;
  for (const std::string& text : lines) {
    ++line_number;
    std::string_view line = text;
    if (line.ends_with('\r')) line.remove_suffix(1);
    ParseLine(score, StripComment(line), line_number);
  }
  score.last_line = std::max<std::size_t>(line_number, 1);  // an empty score: its first line
  ClosePattern(score, line_number);
  return score;
}

// Slot of each instrument: the channel instruments first, in channel order.
struct Slots {
  std::vector<const Instrument*> table;
  std::map<std::string, int> by_name;
};

const Instrument& FindInstrument(const Score& score, const std::string& name, std::size_t line_number) {
  for (const Instrument& instrument : score.instruments) {
    if (instrument.name == name) return instrument;
  }
  Fail(line_number, "unknown instrument '" + name + "'");
}

Slots AssignSlots(const Score& score) {
  Slots slots;
  for (const std::string& name : score.channels) {
    const Instrument& instrument = FindInstrument(score, name, score.channels_line);
    slots.by_name.emplace(name, static_cast<int>(slots.table.size()));
    slots.table.push_back(&instrument);
  }
  for (const Instrument& instrument : score.instruments) {
    if (slots.by_name.contains(instrument.name)) continue;
    if (slots.table.size() == kInstrumentSlots) {
      Fail(instrument.line_number, "a module holds at most 128 instruments");
    }
    slots.by_name.emplace(instrument.name, static_cast<int>(slots.table.size()));
    slots.table.push_back(&instrument);
  }
  return slots;
}

void CheckScore(const Score& score) {
  for (const Instrument& instrument : score.instruments) {
    if (!instrument.carrier || !instrument.modulator) {
      Fail(instrument.line_number,
           "instrument '" + instrument.name + "' needs a carrier and a modulator line");
    }
  }
  if (score.channels_line == 0) Fail(score.last_line, "no channels line");
  if (score.order_line == 0) Fail(score.last_line, "no order line");
  if (score.patterns.empty()) Fail(score.last_line, "no patterns");
  for (const int pattern : score.order) {
    if (pattern >= static_cast<int>(score.patterns.size())) {
      Fail(score.order_line, "order names pattern " + std::to_string(pattern) + ", which is not written");
    }
  }
  const int positions = static_cast<int>(score.order.size());
  for (const Pattern& pattern : score.patterns) {
    for (int row = 0; row < kRows; ++row) {
      for (const Cell& cell : pattern.rows[row]) {
        // After Dx the player goes on from position x + 1; the end marker
        // may be that position, nothing after it.
        if (cell.note != kSetInstrument && (cell.effect >> 4) == 0xD && (cell.effect & 0xF) >= positions) {
          Fail(pattern.row_lines[row], "effect D" + std::to_string(cell.effect & 0xF) +
                                           " sends playback past the order's end marker");
        }
      }
    }
  }
}

std::uint8_t OperatorFlags(const Operator& op) {
  return static_cast<std::uint8_t>((op.tremolo << 7) | (op.vibrato << 6) | (op.hold << 5) | (op.ksr << 4) |
                                   op.mult);
}

// The player swaps the key scale bits on load (bit 7 flips when bit 6 is set);
// doing the same here leaves the bits meant.
std::uint8_t OperatorLevel(const Operator& op) {
  const int value = (op.ksl << 6) | op.level;
  return static_cast<std::uint8_t>(value ^ ((value & 0x40) << 1));
}

std::array<std::uint8_t, kInstrumentBytes> EncodeInstrument(const Instrument& in) {
  const Operator& car = *in.carrier;
  const Operator& mod = *in.modulator;
  return {OperatorFlags(car),
          OperatorFlags(mod),
          OperatorLevel(car),
          OperatorLevel(mod),
          static_cast<std::uint8_t>(car.attack << 4 | car.decay),
          static_cast<std::uint8_t>(mod.attack << 4 | mod.decay),
          static_cast<std::uint8_t>(car.sustain << 4 | car.release),
          static_cast<std::uint8_t>(mod.sustain << 4 | mod.release),
          static_cast<std::uint8_t>(in.feedback << 1 | (in.additive ? 1 : 0)),
          static_cast<std::uint8_t>(car.wave),
          static_cast<std::uint8_t>(mod.wave),
          0};
}

// Where a row sends playback: -1 to the next row, else the order position
// the next row comes from. The player goes on from position x + 1 after Dx.
int RowJump(const std::array<Cell, kChannels>& row, int position) {
  int jump = -1;
  for (const Cell& cell : row) {
    if (cell.note == kSetInstrument) continue;
    if (cell.effect == 0x01) jump = position + 1;
    if ((cell.effect >> 4) == 0xD) jump = (cell.effect & 0xF) + 1;
  }
  return jump;
}

// Follows playback once round the order, as the player's instrument switches
// change each channel, and insists that it comes back to where it began.
void CheckLoopInstruments(const Score& score, const Slots& slots) {
  std::array<int, kChannels> current{};
  for (int channel = 0; channel < kChannels; ++channel) current[channel] = channel;
  const int positions = static_cast<int>(score.order.size());
  std::vector<bool> visited(positions, false);
  for (int position = 0; position < positions;) {
    if (visited[position]) return;  // a cycle that never comes back to position 0
    visited[position] = true;
    const Pattern& pattern = score.patterns[score.order[position]];
    int next = position + 1;
    for (int row = 0; row < kRows; ++row) {
      for (int channel = 0; channel < kChannels; ++channel) {
        const Cell& cell = pattern.rows[row][channel];
        if (cell.note == kSetInstrument) current[channel] = cell.effect;
      }
      const int jump = RowJump(pattern.rows[row], position);
      if (jump >= 0) {
        next = jump;
        break;
      }
    }
    position = next;
  }
  for (int channel = 0; channel < kChannels; ++channel) {
    if (slots.table[current[channel]] != slots.table[channel]) {
      Fail(score.order_line, "channel " + std::to_string(channel) + " comes back to position 0 playing '" +
                                 slots.table[current[channel]]->name + "', not '" +
                                 slots.table[channel]->name + "'");
    }
  }
}

std::vector<std::uint8_t> BuildModule(Score& score) {
  CheckScore(score);
  const Slots slots = AssignSlots(score);
  for (const InstrumentRef& ref : score.instrument_refs) {
    FindInstrument(score, ref.name, ref.line_number);
    score.patterns[ref.pattern].rows[ref.row][ref.channel].effect =
        static_cast<std::uint8_t>(slots.by_name.at(ref.name));
  }
  CheckLoopInstruments(score, slots);

  std::vector<std::uint8_t> module;
  module.reserve(kInstrumentSlots * kInstrumentBytes + kOrderBytes + score.patterns.size() * kPatternBytes);
  for (int slot = 0; slot < kInstrumentSlots; ++slot) {
    std::array<std::uint8_t, kInstrumentBytes> bytes{};
    if (slot < static_cast<int>(slots.table.size())) bytes = EncodeInstrument(*slots.table[slot]);
    module.insert(module.end(), bytes.begin(), bytes.end());
  }
  // After the end marker every position names a pattern beyond the stored ones.
  const std::size_t order_start = module.size();
  for (const int pattern : score.order) module.push_back(static_cast<std::uint8_t>(pattern));
  module.push_back(kOrderEnd);
  for (int unstored = static_cast<int>(score.patterns.size()); module.size() < order_start + kOrderBytes;
       ++unstored) {
    module.push_back(static_cast<std::uint8_t>(unstored));
  }
  for (const Pattern& pattern : score.patterns) {
    for (const auto& row : pattern.rows) {
      for (const Cell& cell : row) {
        module.push_back(cell.note);
        module.push_back(cell.effect);
      }
    }
  }
  return module;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tunec SCORE OUT.hsc\n";
    return 2;
  }
  return zepa::tools::CompileSourceToFile(argv[1], argv[2], [](const std::string& source) {
    Score score = ParseScore(zepa::tools::SplitLines(source));
    const std::vector<std::uint8_t> module = BuildModule(score);
    return std::string(module.begin(), module.end());
  });
}
