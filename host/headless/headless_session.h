#pragma once
// The headless host: runs a program with machine time running free (no
// sleeping), driven step by step by a caller (the zepa-run script runner,
// or a test). The program runs on its own thread, but only ever while the
// caller waits for it, so every run of the same steps gives the same result.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/program.h"
#include "platform/machine.h"

namespace zepa {

// What a zepa-run key name stands for: a keystroke (see KeystrokeByName), or
// Ctrl-Break for "CtrlBreak", which reaches the program as an interrupt, not
// through the buffer.
inline constexpr std::string_view kCtrlBreakName = "CtrlBreak";
struct KeyInput {
  std::optional<Keystroke> key;  // none for Ctrl-Break
  bool IsBreak() const { return !key; }
};
// Unknown names give nullopt.
std::optional<KeyInput> KeyInputByName(std::string_view name);

enum class StopReason { kNone, kEnded, kWaitingForKey, kTimeLimit };

class HeadlessSession {
 public:
  explicit HeadlessSession(ProgramFn program, Dots max_time = 600'000 * kDotsPerMs);
  ~HeadlessSession();  // a program still running is stopped
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  // Put one keystroke into the BIOS buffer now (waits while interrupts are masked).
  void Key(Keystroke key);
  // Key by name, as above; CtrlBreak included. Returns false for an unknown name.
  bool Key(std::string_view name);
  // Run until the program waits for a key with its buffer empty, or ends.
  void Idle();
  // Key(name) then Idle(), `times` times.
  bool Press(std::string_view name, int times = 1);
  // Each UTF-8 character as a keystroke followed by Idle().
  void Type(std::string_view utf8);
  // Let `ms` milliseconds of machine time pass.
  void Wait(int ms);
  // Let the program run until it ends, waits for a key that never comes, or hits the time limit.
  void RunToEnd();

  bool Ended() const;                   // the program has finished (or was stopped)
  std::optional<int> ExitCode() const;  // set once the program returned or ended itself
  StopReason Reason() const;
  Dots Now() const;

  // Inspect (or, in tests, prepare) the machine; only between the calls above.
  Machine& machine();
  std::string ScreenText() const;           // 25 lines of 80 UTF-8 characters, each ending in '\n'
  std::uint8_t CharAt(int x, int y) const;  // 1-based column and row
  std::uint8_t AttrAt(int x, int y) const;
  std::string RowText(int y) const;  // one row as UTF-8 (80 characters)

  // Called on every completed frame, while a call above runs; empty for none.
  void OnFrame(std::function<void(const FrameCapture&)> listener);

  // Samples of the music since the start, 48000 Hz stereo, when recording.
  void RecordSound(bool on);
  const std::vector<std::int16_t>& Sound() const;
  // The same samples handed on as they are made (on the program's thread,
  // while a call above runs), in place of keeping them; empty for none.
  void RecordSoundTo(std::function<void(const std::int16_t* samples, std::size_t count)> sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zepa
