#include "host/terminal/key_parser.h"

#include <array>
#include <optional>

#include "host/base/key_table.h"
#include "platform/bios_keyboard.h"

namespace zepa {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
// Longer than any key sequence; a run past it is noise and is dropped.
constexpr std::size_t kMaxSequenceBytes = 32;

Keystroke Key(PcKey key) { return KeystrokeOf(key); }

// CSI <n> ~ : the editing block and the function keys.
std::optional<Keystroke> TildeKey(int number) {
  static constexpr std::array kTilde = {
      KeyBinding<int>{1, PcKey::kHome}, KeyBinding<int>{2, PcKey::kIns},  KeyBinding<int>{3, PcKey::kDel},
      KeyBinding<int>{4, PcKey::kEnd},  KeyBinding<int>{5, PcKey::kPgUp}, KeyBinding<int>{6, PcKey::kPgDn},
      KeyBinding<int>{7, PcKey::kHome}, KeyBinding<int>{8, PcKey::kEnd},  KeyBinding<int>{11, PcKey::kF1},
      KeyBinding<int>{12, PcKey::kF2},  KeyBinding<int>{13, PcKey::kF3},  KeyBinding<int>{14, PcKey::kF4},
      KeyBinding<int>{15, PcKey::kF5},  KeyBinding<int>{17, PcKey::kF6},  KeyBinding<int>{18, PcKey::kF7},
      KeyBinding<int>{19, PcKey::kF8},  KeyBinding<int>{20, PcKey::kF9},  KeyBinding<int>{21, PcKey::kF10},
  };
  if (const std::optional<PcKey> key = PcKeyOf(kTilde, number)) return Key(*key);
  return std::nullopt;
}

// The final letter of CSI 1;<mod> X or SS3 X. Modifiers are read past: the
// programs know only the plain keys.
std::optional<Keystroke> LetterKey(char letter) {
  static constexpr std::array kLetters = {
      KeyBinding<char>{'A', PcKey::kUp},    KeyBinding<char>{'B', PcKey::kDown},
      KeyBinding<char>{'C', PcKey::kRight}, KeyBinding<char>{'D', PcKey::kLeft},
      KeyBinding<char>{'H', PcKey::kHome},  KeyBinding<char>{'F', PcKey::kEnd},
      KeyBinding<char>{'P', PcKey::kF1},    KeyBinding<char>{'Q', PcKey::kF2},
      KeyBinding<char>{'R', PcKey::kF3},    KeyBinding<char>{'S', PcKey::kF4},
  };
  if (letter == 'Z') return kBackTab;
  if (const std::optional<PcKey> key = PcKeyOf(kLetters, letter)) return Key(*key);
  return std::nullopt;
}

bool IsParameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The first number of a parameter string ("" and "1;5" give 1 and 1);
// nullopt for private parameters (mouse reports, device answers).
std::optional<int> FirstParameter(std::string_view params) {
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    any = true;
    if (value > 1000) return std::nullopt;
  }
  return any ? value : 1;
}

std::optional<Keystroke> DecodeCsi(std::string_view params, std::string_view intermediates, char final) {
  const std::optional<int> first = FirstParameter(params);
  if (!first || !intermediates.empty()) return std::nullopt;
  if (final == '~') return TildeKey(*first);
  // With a number other than 1 these are answers to queries (a cursor
  // position report ends in R), not keys.
  if (*first != 1) return std::nullopt;
  return LetterKey(final);
}

std::optional<Keystroke> DecodeSs3(char final) {
  if (final == 'M') return Key(PcKey::kEnter);  // keypad Enter in application mode
  if (final == 'Z') return std::nullopt;
  return LetterKey(final);
}

// The Linux console's F1-F5: ESC [ [ A .. E.
std::optional<Keystroke> DecodeLinuxFunction(char letter) {
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return Key(static_cast<PcKey>(static_cast<int>(PcKey::kF1) + (letter - 'A')));
}

void Emit(std::optional<Keystroke> key, std::vector<KeyEvent>& out) {
  if (key) out.push_back(KeyEvent{KeyEvent::Kind::kKey, *key});
}

int Utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void KeyParser::Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out) {
  Expire(now_ms, out);
  const bool was_waiting = Waiting();
  pending_.append(bytes);
  const std::size_t consumed = ParsePending(out);
  // The clock of an unfinished sequence starts with its first byte.
  if (Waiting() && (!was_waiting || consumed > 0)) pending_since_ms_ = now_ms;
}

void KeyParser::Expire(std::int64_t now_ms, std::vector<KeyEvent>& out) {
  if (!Waiting() || now_ms < DeadlineMs()) return;
  if (pending_.size() == 1 && static_cast<std::uint8_t>(pending_[0]) == kEsc) Emit(Key(PcKey::kEsc), out);
  pending_.clear();
}

std::size_t KeyParser::ParsePending(std::vector<KeyEvent>& out) {
  std::size_t consumed = 0;
  while (!pending_.empty()) {
    const auto lead = static_cast<std::uint8_t>(pending_[0]);
    std::size_t used = 1;
    if (lead == kEsc) {
      used = ParseEscape(out);
    } else if (lead >= 0x80) {
      used = ParseUtf8(out);
    } else if (lead < 0x20 || lead == 0x7F) {
      ParseControl(lead, out);
    } else {
      Emit(KeystrokeOfTyped(std::string_view(pending_.data(), 1)), out);
    }
    if (used == 0) break;
    pending_.erase(0, used);
    consumed += used;
  }
  return consumed;
}

std::size_t KeyParser::ParseEscape(std::vector<KeyEvent>& out) {
  const std::string_view p = pending_;
  if (p.size() < 2) return 0;
  const auto kind = static_cast<std::uint8_t>(p[1]);
  if (kind == kEsc) {
    Emit(Key(PcKey::kEsc), out);  // Esc, then whatever the second one starts
    return 1;
  }
  if (kind != '[' && kind != 'O') {
    // Alt held with a key: the terminal sends ESC and the key; the key counts.
    return 1;
  }
  std::size_t i = 2;
  while (i < p.size() && IsParameter(static_cast<std::uint8_t>(p[i]))) ++i;
  const std::size_t params_end = i;
  while (i < p.size() && IsIntermediate(static_cast<std::uint8_t>(p[i]))) ++i;
  if (i >= p.size()) return p.size() > kMaxSequenceBytes ? p.size() : 0;
  const auto final = static_cast<std::uint8_t>(p[i]);
  // Not a sequence after all: drop what came so far and read on from this byte.
  if (!IsFinal(final)) return i;
  const std::string_view params = p.substr(2, params_end - 2);
  const std::string_view intermediates = p.substr(params_end, i - params_end);
  if (kind == 'O') {
    if (intermediates.empty()) Emit(DecodeSs3(static_cast<char>(final)), out);
    return i + 1;
  }
  if (final == '[' && i == 2) {
    if (p.size() < 4) return 0;
    Emit(DecodeLinuxFunction(p[3]), out);
    return 4;
  }
  Emit(DecodeCsi(params, intermediates, static_cast<char>(final)), out);
  return i + 1;
}

std::size_t KeyParser::ParseUtf8(std::vector<KeyEvent>& out) {
  const std::string_view p = pending_;
  const int length = Utf8Length(static_cast<std::uint8_t>(p[0]));
  if (length == 0) return 1;
  for (int k = 1; k < length; ++k) {
    if (static_cast<std::size_t>(k) >= p.size()) return 0;
    if ((static_cast<std::uint8_t>(p[k]) & 0xC0) != 0x80) return k;  // broken: drop, read on
  }
  // Characters the code page has no glyph for are dropped.
  Emit(KeystrokeOfTyped(p.substr(0, static_cast<std::size_t>(length))), out);
  return static_cast<std::size_t>(length);
}

void KeyParser::ParseControl(std::uint8_t byte, std::vector<KeyEvent>& out) {
  switch (byte) {
    case kCtrlC:
      out.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
      return;
    case 13:
    case 10:
      Emit(Key(PcKey::kEnter), out);
      return;
    case 127:
    case 8:
      Emit(Key(PcKey::kBackspace), out);
      return;
    case 9:
      Emit(Key(PcKey::kTab), out);
      return;
    default:
      break;
  }
  // Ctrl with a letter: the terminal sends the control character itself.
  if (byte >= 1 && byte <= 26) Emit(ControlLetter(static_cast<char>('a' + byte - 1)), out);
}

}  // namespace zepa
