#pragma once
// The reader's state: everything the magazine keeps while it runs, in one
// struct owned by RunReader, and the content it shows.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "effects/palette.h"
#include "platform/music.h"
#include "platform/pc.h"
#include "reader/content/pages.h"

namespace zepa {

class Pc;

// A counted text of 0 to 255 code page 437 characters.
struct CountedText {
  std::uint8_t length = 0;
  std::array<char, 255> chars{};

  void Assign(std::string_view text);  // longer texts keep their first 255 characters
  std::string_view View() const { return {chars.data(), length}; }
};

inline constexpr int kPageLineEntries = 150;
// PageLines: entries 1 to 150; entry 0 is never used.
using PageLines = std::array<CountedText, kPageLineEntries + 1>;

// What the reader shows and plays; RunReader passes the built-in content,
// tests their own.
struct ReaderContent {
  std::span<const std::uint8_t> contents_screen;  // ScreenImage
  std::span<const std::uint8_t> exit_screen;      // ScreenImage
  std::span<const std::uint8_t> frame_screen;     // ScreenImage
  std::span<const std::uint8_t> intro_image;      // CrunchedImage
  std::span<const std::uint8_t> magazine_font;    // FontImage
  std::span<const std::uint8_t> standard_font;    // FontImage
  std::span<const std::uint8_t> music_module;     // HSC module, played in place
  std::span<const content::PageSource> pages;     // pages 1 to 7, in menu order
};

struct ReaderState {
  ReaderState(Pc m, const ReaderContent& shown) : content(shown), music_player(m.console(), m.sound()) {}

  const ReaderContent& content;
  std::uint8_t menu_choice = 0;  // MenuChoice: 1..9, 0 quits
  std::uint8_t reader_key = 0;   // ReaderKey: the last character read
  PageLines page_lines{};
  std::uint8_t line_count = 0;   // LineCount
  std::uint8_t bottom_line = 0;  // BottomLine: the entry on row 16 of the window
  PaletteState palette{};
  MusicPlayer music_player;
};

}  // namespace zepa
