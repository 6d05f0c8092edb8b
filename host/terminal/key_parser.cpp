#include "host/terminal/key_parser.h"

#include <array>
#include <optional>

#include "platform/bios_keyboard.h"

namespace zepa {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
// Longer than any key sequence; a run past it is noise and is dropped.
constexpr std::size_t kMaxSequenceBytes = 32;

std::optional<Keystroke> Named(std::string_view name) { return KeystrokeByName(name); }

// CSI <n> ~ : the editing block and the function keys.
std::optional<Keystroke> TildeKey(int number) {
  struct Entry {
    int number;
    std::string_view name;
  };
  static constexpr std::array<Entry, 18> kTilde{{
      {1, "Home"},
      {2, "Ins"},
      {3, "Del"},
      {4, "End"},
      {5, "PgUp"},
      {6, "PgDn"},
      {7, "Home"},
      {8, "End"},
      {11, "F1"},
      {12, "F2"},
      {13, "F3"},
      {14, "F4"},
      {15, "F5"},
      {17, "F6"},
      {18, "F7"},
      {19, "F8"},
      {20, "F9"},
      {21, "F10"},
  }};
  for (const Entry& entry : kTilde) {
    if (entry.number == number) return Named(entry.name);
  }
  return std::nullopt;
}

// The final letter of CSI 1;<mod> X or SS3 X. Modifiers are read past: the
// programs know only the plain keys.
std::optional<Keystroke> LetterKey(char letter) {
  switch (letter) {
    case 'A':
      return Named("Up");
    case 'B':
      return Named("Down");
    case 'C':
      return Named("Right");
    case 'D':
      return Named("Left");
    case 'H':
      return Named("Home");
    case 'F':
      return Named("End");
    case 'P':
      return Named("F1");
    case 'Q':
      return Named("F2");
    case 'R':
      return Named("F3");
    case 'S':
      return Named("F4");
    case 'Z':
      return kBackTab;
    default:
      return std::nullopt;
  }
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
  if (final == 'M') return Named("Enter");  // keypad Enter in application mode
  if (final == 'Z') return std::nullopt;
  return LetterKey(final);
}

// The Linux console's F1-F5: ESC [ [ A .. E.
std::optional<Keystroke> DecodeLinuxFunction(char letter) {
  if (letter < 'A' || letter > 'E') return std::nullopt;
  const char name[] = {'F', static_cast<char>('1' + (letter - 'A')), 0};
  return Named(name);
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
  if (pending_.size() == 1 && static_cast<std::uint8_t>(pending_[0]) == kEsc) Emit(Named("Esc"), out);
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
      Emit(Named(std::string_view(pending_.data(), 1)), out);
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
    Emit(Named("Esc"), out);  // Esc, then whatever the second one starts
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
  Emit(Named(p.substr(0, static_cast<std::size_t>(length))), out);
  return static_cast<std::size_t>(length);
}

void KeyParser::ParseControl(std::uint8_t byte, std::vector<KeyEvent>& out) {
  switch (byte) {
    case kCtrlC:
      out.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
      return;
    case 13:
    case 10:
      Emit(Named("Enter"), out);
      return;
    case 127:
    case 8:
      Emit(Named("Backspace"), out);
      return;
    case 9:
      Emit(Named("Tab"), out);
      return;
    default:
      break;
  }
  if (byte >= 1 && byte <= 26) {
    // Ctrl with a letter: the letter's scan code and the control character.
    const char letter[] = {static_cast<char>('a' + byte - 1), 0};
    std::optional<Keystroke> key = Named(letter);
    if (key) Emit(Keystroke{key->scan, byte}, out);
  }
}

}  // namespace zepa
