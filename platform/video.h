#pragma once
// The VGA ports and BIOS video services the programs drive directly. The
// keyboard buffer's pointers and the interrupt mask, which the programs reach
// through the same kind of low-level call, are KeyboardPorts.
#include <cstdint>
#include <span>

#include "platform/crtc.h"
#include "platform/types.h"

namespace zepa {

class PlatformBus;
class TextMemory;
class FontRam;
class Dac;
class DacLog;

namespace port {
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kDacData = 0x3C9;
inline constexpr std::uint16_t kCrtcIndex = 0x3D4;
inline constexpr std::uint16_t kCrtcData = 0x3D5;
inline constexpr std::uint16_t kInputStatus = 0x3DA;
}  // namespace port

// BIOS cursor shapes (CH = first line, CL = last line).
namespace cursor_shape {
inline constexpr std::uint16_t kNone = 0x2020;
inline constexpr std::uint16_t kUnderline = 0x0607;
inline constexpr std::uint16_t kBlock = 0x0007;
}  // namespace cursor_shape

// The hardware the video services work on.
struct VideoUnits {
  TextMemory& text;
  FontRam& font;
  Dac& dac;
  DacLog& dac_log;
  Crtc& crtc;
};

class VideoHardware {
 public:
  VideoHardware(PlatformBus& bus, const VideoUnits& units) : bus_(bus), u_(units) {}

  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);

  void SetMode3();                                    // INT 10h AX=0003h
  void SelectPage(int page);                          // INT 10h AX=0500h
  void LoadFont(std::span<const std::uint8_t> font);  // INT 10h AX=1110h, 256 glyphs of 16 lines
  void SetCursorShape(std::uint16_t cx);              // INT 10h AH=01h

  // The colour text memory at B800:0000, for whole-screen copies and
  // decoders; writing it touches neither cursor nor attribute.
  std::span<std::uint8_t, kPageBytes> TextMemory();
  void CopyToTextMemory(std::span<const std::uint8_t> image);  // up to a page from offset 0

  // Without a platform call, for hosts and tests.
  // The cursor shape as the BIOS keeps it (0040:0060, CH = first line,
  // CL = last line), before the CRT controller's emulation for 16-line cells.
  std::uint16_t BiosCursorShape() const { return bios_cursor_shape_; }
  int ModeSets() const { return mode_sets_; }

 private:
  void SkipStatusSpin();
  std::uint8_t ReadInputStatus();
  void NoteDacWrite(std::uint8_t index);

  PlatformBus& bus_;
  VideoUnits u_;
  std::uint16_t bios_cursor_shape_ = cursor_shape::kUnderline;
  int mode_sets_ = 0;
  // The run of identical status reads the program is making, if any.
  std::uint64_t last_status_call_ = 0;  // platform call number of the last status read
  Dots last_status_time_ = -1;
  std::uint8_t last_status_value_ = 0;
  int same_status_reads_ = 0;
};

}  // namespace zepa
