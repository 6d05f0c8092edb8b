#pragma once
// Turns the bytes a terminal sends for key presses (xterm sequences, UTF-8
// text, control bytes) into what the BIOS would put in its keyboard buffer.
// Bytes may arrive split across reads; a lone Esc is told apart from the
// start of a sequence by how long the next byte takes to come.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_keyboard.h"

namespace zepa {

struct KeyEvent {
  enum class Kind { kKey, kBreak };
  Kind kind = Kind::kKey;
  Keystroke key;
};

// How long a sequence may stay unfinished before it is taken as a lone Esc
// (or dropped as garbage). Terminals send a whole sequence in one write, so
// its bytes come within a few milliseconds even over SSH's packets.
inline constexpr std::int64_t kEscapeTimeoutMs = 50;

class KeyParser {
 public:
  // Takes bytes that arrived at `now_ms`; appends the keys they complete.
  void Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyEvent>& out);
  // Resolves what waits past its timeout: a lone Esc becomes the Esc key,
  // an unfinished sequence or character is dropped.
  void Expire(std::int64_t now_ms, std::vector<KeyEvent>& out);
  // When Expire has work to do; only meaningful while Waiting().
  std::int64_t DeadlineMs() const { return pending_since_ms_ + kEscapeTimeoutMs; }
  bool Waiting() const { return !pending_.empty(); }

 private:
  std::size_t ParsePending(std::vector<KeyEvent>& out);  // bytes consumed
  std::size_t ParseEscape(std::vector<KeyEvent>& out);   // 0: needs more bytes
  std::size_t ParseUtf8(std::vector<KeyEvent>& out);
  void ParseControl(std::uint8_t byte, std::vector<KeyEvent>& out);

  std::string pending_;
  std::int64_t pending_since_ms_ = 0;
};

}  // namespace zepa
