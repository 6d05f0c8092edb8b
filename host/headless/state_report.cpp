/*
 * Builds one JSON text by reading the machine's parts in turn; it takes the machine as const and
 * keeps nothing between calls. Cursor position and registers come from a snapshot made at the
 * start, the other values straight from the machine. The strings it writes are fixed words or hex
 * digits, so nothing needs escaping.
 */
#include "host/headless/state_report.h"

#include <cstdio>
#include <sstream>

#include "host/headless/sha256.h"
#include "platform/frame_view.h"

namespace zepa {

namespace {

// kNone leaves the switch for the last line, which also catches a value outside the enum.
const char* MusicName(MusicStatus status) {
  switch (status) {
    case MusicStatus::kPlaying:
      return "playing";
    case MusicStatus::kFading:
      return "fading";
    case MusicStatus::kStopped:
      return "stopped";
    case MusicStatus::kNone:
      break;
  }
  return "none";
}

// Converted to double before the division, so the part below a millisecond is kept, to three
// decimals.
std::string Milliseconds(Dots t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(t) / kDotsPerMs);
  return text;
}

}  // namespace

std::string StateReport(const Machine& m, std::optional<int> exit_code) {
  const FrameCapture now = m.Snapshot();
  // Column and row count from 0 here and from 1 in the report. The BIOS shape below packs two
  // numbers, start in the high byte and end in the low: 0x0D0E gives 13 and 14.
  const CursorView cursor = CursorOf(now);
  std::ostringstream json;
  json << "{\n  \"ms\": " << Milliseconds(m.Now()) << ",\n"
       << "  \"frames\": " << m.FramesCompleted() << ",\n"
       << "  \"cursor\": {\"x\": " << cursor.column + 1 << ", \"y\": " << cursor.row + 1
       << ", \"visible\": " << (cursor.enabled ? "true" : "false")
       << ", \"start\": " << (m.video().BiosCursorShape() >> 8)
       << ", \"end\": " << (m.video().BiosCursorShape() & 0xFF)
       << ", \"start_register\": " << int{now.cursor_start} << ", \"end_register\": " << int{now.cursor_end}
       << "},\n"
       << "  \"window\": [" << m.console().State().window_x1 << ", " << m.console().State().window_y1 << ", "
       << m.console().State().window_x2 << ", " << m.console().State().window_y2 << "],\n"
       << "  \"attr\": " << int{m.console().State().attr} << ",\n  \"dac\": [";
  // Three bytes an entry, eight entries a line: entry 9 is read from bytes 27 to 29.
  for (int i = 0; i < 256; ++i) {
    json << (i ? ", " : "") << (i % 8 == 0 ? "\n    " : "") << "[" << int{m.dac().Entries()[3 * i]} << ", "
         << int{m.dac().Entries()[3 * i + 1]} << ", " << int{m.dac().Entries()[3 * i + 2]} << "]";
  }
  json << "\n  ],\n  \"font\": \"" << (m.font().IsRom() ? "rom" : "custom") << "\",\n"
       << "  \"font_sha256\": \"" << Sha256Hex(m.font().Glyphs()) << "\",\n"
       << "  \"mode_sets\": " << m.video().ModeSets() << ",\n"
       << "  \"keys_waiting\": " << m.keyboard().KeysWaiting() << ",\n"
       << "  \"interrupts_masked\": " << (m.keyboard().InterruptMasked() ? "true" : "false") << ",\n"
       << "  \"music\": \"" << MusicName(m.sound().Status()) << "\",\n"
       << "  \"exited\": ";
  if (exit_code) {
    json << *exit_code;
  } else {
    json << "null";
  }
  json << "\n}\n";
  return json.str();
}

}  // namespace zepa
