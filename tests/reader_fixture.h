#pragma once
// Small stand-in content for the reader's tests: screens filled with one
// recognisable cell each, a magazine font that differs from the ROM font in
// one glyph, a silent module, and seven pages of numbered lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/headless_session.h"
#include "platform/rom_font.h"
#include "reader/reader.h"

namespace zepa::testing {

inline std::vector<std::uint8_t> FilledScreen(std::uint8_t ch, std::uint8_t attr) {
  std::vector<std::uint8_t> screen(4000);
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = ch;
    screen[i + 1] = attr;
  }
  return screen;
}

inline void BlankCells(std::vector<std::uint8_t>& screen, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      screen[2 * ((y - 1) * 80 + x - 1)] = ' ';
      screen[2 * ((y - 1) * 80 + x - 1) + 1] = 0x01;
    }
  }
}

// The shortest module the player takes: instruments, an order list that
// loops one empty pattern, and that pattern.
inline std::vector<std::uint8_t> SilentModule() {
  std::vector<std::uint8_t> module(1536 + 51 + 1152, 0);
  std::fill(module.begin() + 1536 + 1, module.begin() + 1536 + 51, 0xFF);
  return module;
}

struct FixturePage {
  content::PageKind kind;
  std::vector<std::string> lines;
};

// "<tag> <k>" for k = 1..count.
inline std::vector<std::string> NumberedLines(std::string_view tag, int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) lines.push_back(std::string(tag) + " " + std::to_string(k));
  return lines;
}

inline constexpr std::uint8_t kContentsCell = 0xB0;  // the contents art
inline constexpr std::uint8_t kExitCell = 'E';
inline constexpr std::uint8_t kFrameCell = '#';
inline constexpr int kFramedWidth = 73;
inline constexpr int kListWidth = 80;

// Page 1: framed, 43 lines, line 14 empty and the last one too, like the
//         news page. Page 2: list, 30 lines. Page 3: framed, 20 lines (the
//         page that clears first). Pages 4, 5, 6: framed, 30 lines, line 17
//         72, 73 and 74 characters wide. Page 7: list, 10 lines.
struct ReaderFixture {
  ReaderFixture() {
    contents = FilledScreen(kContentsCell, 0x19);
    BlankCells(contents, 61, 3, 77, 11);
    exit_image = FilledScreen(kExitCell, 0x4F);
    frame = FilledScreen(kFrameCell, 0x31);
    BlankCells(frame, 4, 5, 76, 21);
    std::copy(content::kRomFont.begin(), content::kRomFont.end(), magazine_font.begin());
    for (int line = 0; line < 16; ++line) magazine_font[16 * 'A' + line] ^= 0xFF;

    pages[0] = {content::PageKind::kFramed, NumberedLines("news", 43)};
    pages[0].lines[13].clear();
    pages[0].lines[42].clear();
    pages[1] = {content::PageKind::kList, NumberedLines("member", 30)};
    pages[2] = {content::PageKind::kFramed, NumberedLines("essay", 20)};
    for (int i = 0; i < 3; ++i) {
      pages[3 + i] = {content::PageKind::kFramed, NumberedLines("wide", 30)};
      pages[3 + i].lines[16] = std::string(static_cast<std::size_t>(72 + i), 'W');
    }
    pages[6] = {content::PageKind::kList, NumberedLines("archive", 10)};

    for (std::size_t p = 0; p < pages.size(); ++p) {
      views[p].assign(pages[p].lines.begin(), pages[p].lines.end());
      sources[p] = {pages[p].kind, views[p]};
    }
    content.contents_screen = contents;
    content.exit_screen = exit_image;
    content.frame_screen = frame;
    content.intro_image = intro;
    content.magazine_font = magazine_font;
    content.standard_font = content::kRomFont;
    content.music_module = module;
    content.pages = sources;
  }
  ReaderFixture(const ReaderFixture&) = delete;
  ReaderFixture& operator=(const ReaderFixture&) = delete;

  std::vector<std::uint8_t> contents, exit_image, frame;
  std::vector<std::uint8_t> intro{15, 16, 'Z', 'E', 'P', 'A'};
  std::array<std::uint8_t, 4096> magazine_font{};
  std::vector<std::uint8_t> module = SilentModule();
  std::array<FixturePage, 7> pages;
  std::array<std::vector<std::string_view>, 7> views;
  std::array<content::PageSource, 7> sources{};
  ReaderContent content;
};

// The cells x1..x2 of row y as code page 437 bytes.
inline std::string Cells(const HeadlessSession& s, int x1, int x2, int y) {
  std::string cells;
  for (int x = x1; x <= x2; ++x) cells += static_cast<char>(s.CharAt(x, y));
  return cells;
}

// Row `row` of the framed window (columns 4 to 76, rows 5 to 21), trailing blanks dropped.
inline std::string FramedRow(const HeadlessSession& s, int row) {
  std::string cells = Cells(s, 4, 76, 4 + row);
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cells;
}

// Row y of the whole screen, trailing blanks dropped.
inline std::string ScreenRow(const HeadlessSession& s, int y) {
  std::string cells = Cells(s, 1, 80, y);
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cells;
}

inline bool FontIs(const Machine& m, std::span<const std::uint8_t> font) {
  return std::equal(m.font().Glyphs().begin(), m.font().Glyphs().end(), font.begin(), font.end());
}

inline bool CursorHidden(const Machine& m) { return (m.crtc().CursorStart() & crtc::kCursorOffBit) != 0; }

}  // namespace zepa::testing
