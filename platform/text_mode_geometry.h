#pragma once
// The shape of the 80x25 colour text mode: the cells of the page, the bytes
// they take in video memory, the font's glyphs, and the dots a cell takes on
// the monitor. Everything else about the screen's size follows from these.
namespace zepa {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kColumns * kRows;

// A cell is its character, then its attribute.
inline constexpr int kCellBytes = 2;
inline constexpr int kRowBytes = kColumns * kCellBytes;  // 160
inline constexpr int kPageBytes = kRows * kRowBytes;     // 4000

// The font: one byte per scan line of a glyph, the leftmost dot in the top bit.
inline constexpr int kGlyphs = 256;
inline constexpr int kGlyphDots = 8;
inline constexpr int kCellLines = 16;
inline constexpr int kFontBytes = kGlyphs * kCellLines;  // 4096

// On the monitor a cell is nine dots wide: the eighth glyph dot repeated for
// the line-drawing characters, background for the rest.
inline constexpr int kCellWidth = kGlyphDots + 1;
inline constexpr int kDisplayedDots = kColumns * kCellWidth;  // 720
inline constexpr int kDisplayedLines = kRows * kCellLines;    // 400

}  // namespace zepa
