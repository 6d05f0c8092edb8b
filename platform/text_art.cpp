/*
 * Turns the bytes of a text-art file into a picture of cells, and such a picture into a screen.
 * ReadArtFile first splits off the SAUCE record, then lets the format's reader compare the record
 * with what the caller asked for and settle the width before the content is decoded. The format
 * comes from the caller, for which ArtFormatOfPath can derive it from the path; the record can
 * only contradict it, not change it.
 */
#include "platform/text_art.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/ansi_art.h"
#include "platform/binary_text.h"
#include "platform/xbin.h"

namespace zepa {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Taking the character as unsigned char matters: tolower is undefined for negative values other
  // than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

std::string_view NameOf(SauceDataType type) {
  switch (type) {
    case SauceDataType::kNone:
      return "none";
    case SauceDataType::kCharacter:
      return "character";
    case SauceDataType::kBinaryText:
      return "binary text";
    case SauceDataType::kXBin:
      return "XBin";
  }
  return "unknown";
}

// Offsets of the record's fields that a complaint points at.
constexpr std::size_t kDataTypeAt = 94, kFileTypeAt = 95, kTInfo1At = 96;

// Needs a split that has a record. Data type none makes no claim about the content, so it fits
// whatever is wanted.
void ExpectDataType(const SaucedFile& split, SauceDataType wanted) {
  const SauceDataType type = split.record->data_type;
  if (type == wanted || type == SauceDataType::kNone) return;
  throw ArtError{split.record_offset + kDataTypeAt,
                 "SAUCE record says the file is " + std::string(NameOf(type)) + " (data type " +
                     std::to_string(static_cast<int>(type)) + "), not " + std::string(NameOf(wanted))};
}

TextArt ReadAnsi(const SaucedFile& split) {
  int width = kColumns;
  if (split.record && split.record->data_type != SauceDataType::kNone) {
    ExpectDataType(split, SauceDataType::kCharacter);
    if (split.record->file_type > kSauceFileTypeAnsi) {
      throw ArtError{split.record_offset + kFileTypeAt, "SAUCE record says character file type " +
                                                            std::to_string(split.record->file_type) +
                                                            ", not ASCII (0) or ANSi (1)"};
    }
    // A width of 0 means the record gives none, and the screen's 80 columns stay.
    if (split.record->tinfo1 != 0) width = split.record->tinfo1;
  }
  // The width can differ from 80 only when a record set it, so record_offset is meaningful in this
  // error.
  if (width != kColumns) {
    throw ArtError{split.record_offset + kTInfo1At, "SAUCE record says " + std::to_string(width) +
                                                        " columns; a screen has " + std::to_string(kColumns)};
  }
  return DecodeAnsi(split.content, width, kRows);
}

TextArt ReadBinaryText(const SaucedFile& split) {
  // Without a record, the rows are a screen's: viewers guess 160 columns,
  // but a file meant as one of our screens is a copy of its memory.
  int width = kColumns;
  if (split.record && split.record->data_type != SauceDataType::kNone) {
    ExpectDataType(split, SauceDataType::kBinaryText);
    // The file type holds half the width: 40 means 80 columns.
    width = 2 * split.record->file_type;
    if (width == 0) width = 2 * 256;  // FileType 0 stands for 256 halves, 512 columns
  }
  return DecodeBinaryText(split.content, width);
}

}  // namespace

std::optional<ArtFormat> ArtFormatOfPath(std::string_view path) {
  const std::size_t dot = path.find_last_of('.');
  // A slash after the last dot means the dot belongs to a directory, as in "art.xb/picture", and
  // the file itself has no extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  const std::string extension = Lower(path.substr(dot));
  if (extension == ".xb") return ArtFormat::kXBin;
  if (extension == ".bin") return ArtFormat::kBinaryText;
  if (extension == ".ans") return ArtFormat::kAnsi;
  return std::nullopt;
}

TextArt ReadArtFile(std::string_view file, ArtFormat format) {
  // The content is a view into `file`, not a copy, so `file` must stay alive until decoding is
  // done.
  const SaucedFile split = SplitSauce(file);
  switch (format) {
    case ArtFormat::kXBin:
      if (split.record) ExpectDataType(split, SauceDataType::kXBin);
      return DecodeXBin(split.content);
    case ArtFormat::kBinaryText:
      return ReadBinaryText(split);
    case ArtFormat::kAnsi:
      return ReadAnsi(split);
  }
  return {};
}

ScreenImage ScreenOfArt(const TextArt& art) {
  if (art.width != kColumns || art.height != kRows) {
    throw ArtError{0, "picture of " + std::to_string(art.width) + "x" + std::to_string(art.height) +
                          " cells; a screen is 80x25"};
  }
  ScreenImage screen{};
  // Copies 80 * 25 * 2 = 4000 bytes, which art.cells must hold. Palette, font and blink mode are
  // left behind, as a ScreenImage has cells only.
  std::copy_n(art.cells.begin(), screen.size(), screen.begin());
  return screen;
}

}  // namespace zepa
