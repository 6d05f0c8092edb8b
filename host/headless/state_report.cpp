#include "host/headless/state_report.h"

#include <cstdio>
#include <sstream>

#include "platform/frame_view.h"
#include "platform/sha256.h"

namespace zepa {

namespace {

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

std::string Milliseconds(Dots t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(t) / kDotsPerMs);
  return text;
}

}  // namespace

std::string StateReport(const Machine& m, std::optional<int> exit_code) {
  const FrameCapture now = m.Snapshot();
  const CursorView cursor = CursorOf(now);
  std::ostringstream json;
  json << "{\n  \"ms\": " << Milliseconds(m.Now()) << ",\n"
       << "  \"frames\": " << m.FramesCompleted() << ",\n"
       << "  \"cursor\": {\"x\": " << cursor.column + 1 << ", \"y\": " << cursor.row + 1
       << ", \"visible\": " << (cursor.enabled ? "true" : "false")
       << ", \"start\": " << (m.bios_cursor_shape >> 8) << ", \"end\": " << (m.bios_cursor_shape & 0xFF)
       << ", \"start_register\": " << int{now.cursor_start} << ", \"end_register\": " << int{now.cursor_end}
       << "},\n"
       << "  \"window\": [" << m.con.window_x1 << ", " << m.con.window_y1 << ", " << m.con.window_x2 << ", "
       << m.con.window_y2 << "],\n"
       << "  \"attr\": " << int{m.con.attr} << ",\n  \"dac\": [";
  for (int i = 0; i < 256; ++i) {
    json << (i ? ", " : "") << (i % 8 == 0 ? "\n    " : "") << "[" << int{m.dac.entries[3 * i]} << ", "
         << int{m.dac.entries[3 * i + 1]} << ", " << int{m.dac.entries[3 * i + 2]} << "]";
  }
  json << "\n  ],\n  \"font\": \"" << (m.font_is_rom ? "rom" : "custom") << "\",\n"
       << "  \"font_sha256\": \"" << Sha256Hex(m.font) << "\",\n"
       << "  \"mode_sets\": " << m.mode_sets << ",\n"
       << "  \"keys_waiting\": " << m.KeysWaiting() << ",\n"
       << "  \"interrupts_masked\": " << (m.interrupts_masked ? "true" : "false") << ",\n"
       << "  \"music\": \"" << MusicName(m.music_status) << "\",\n"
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
