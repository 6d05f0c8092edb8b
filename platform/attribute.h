#pragma once
// The attribute byte of a text cell (foreground in bits 0-3, background in
// bits 4-6, blink in bit 7) and the 16 text colours by name.
#include <cstdint>

namespace zepa {

// The text colours as TextColor, TextBackground and the attribute's colour
// fields count them; a background takes only the first eight.
namespace text_colour {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
                     kLightGrey = 7;
inline constexpr int kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11, kLightRed = 12,
                     kLightMagenta = 13, kYellow = 14, kWhite = 15;
inline constexpr int kCount = 16;
inline constexpr int kBackgrounds = 8;
}  // namespace text_colour

namespace attribute {
inline constexpr std::uint8_t kForegroundBits = 0x0F;
inline constexpr std::uint8_t kBackgroundBits = 0x70;
inline constexpr int kBackgroundShift = 4;
inline constexpr std::uint8_t kBlinkBit = 0x80;

constexpr int Foreground(std::uint8_t a) { return a & kForegroundBits; }
constexpr int Background(std::uint8_t a) { return (a & kBackgroundBits) >> kBackgroundShift; }
constexpr bool Blinks(std::uint8_t a) { return (a & kBlinkBit) != 0; }

// Colours beyond a field's width are cut to it, as the hardware does.
constexpr std::uint8_t WithForeground(std::uint8_t a, int colour) {
  return static_cast<std::uint8_t>((a & ~kForegroundBits) | (colour & kForegroundBits));
}
constexpr std::uint8_t WithBackground(std::uint8_t a, int colour) {
  return static_cast<std::uint8_t>((a & ~kBackgroundBits) | ((colour << kBackgroundShift) & kBackgroundBits));
}
constexpr std::uint8_t WithBlink(std::uint8_t a, bool blink) {
  return static_cast<std::uint8_t>(blink ? (a | kBlinkBit) : (a & ~kBlinkBit));
}
constexpr std::uint8_t Make(int foreground, int background, bool blink = false) {
  return WithBlink(WithBackground(WithForeground(0, foreground), background), blink);
}

// What the mode set leaves in every cell and the console starts with.
inline constexpr std::uint8_t kNormal = Make(text_colour::kLightGrey, text_colour::kBlack);
}  // namespace attribute

}  // namespace zepa
