/*
 * Turns one captured frame into the bytes of a text-art file. The kind is switched on twice, once
 * to pick the encoder and once to fill the SAUCE record, so a new kind needs a case in both. The
 * frame is first copied into a TextArt, and the record goes on last, behind the encoded picture.
 */
#include "host/headless/art_export.h"

#include "platform/ansi_art.h"
#include "platform/attribute.h"
#include "platform/binary_text.h"
#include "platform/frame_view.h"
#include "platform/sauce.h"
#include "platform/xbin.h"

namespace zepa {

namespace {

// Viewers without the font draw character and binary text in the font
// named here, nine dots wide, in the stretched pixels of a VGA monitor.
constexpr const char* kFontName = "IBM VGA";
constexpr std::uint8_t kTextFlags = kSauceNineDots | kSauceLegacyAspect;

TextArt ScreenArt(const FrameCapture& frame) {
  TextArt art;
  art.cells.assign(frame.text.begin(), frame.text.end());
  return art;
}

TextArt XBinArt(const FrameCapture& frame) {
  TextArt art = ScreenArt(frame);
  art.palette.emplace();
  for (int colour = 0; colour < text_colour::kCount; ++colour) {
    // The palette is packed by text colour, but the frame's DAC is read by DAC index, three bytes
    // an entry: a colour at index 20 starts at byte 60. The mask keeps the six bits a VGA DAC
    // component has.
    const int entry = TextColourToDacIndex(colour) * 3;
    for (int c = 0; c < 3; ++c) (*art.palette)[colour * 3 + c] = frame.dac[entry + c] & 0x3F;
  }
  art.font.assign(frame.font.begin(), frame.font.end());
  return art;
}

SauceRecord RecordFor(ArtKind kind, const ArtCredits& credits) {
  SauceRecord record;
  record.title = credits.title;
  record.author = credits.author;
  record.group = credits.group;
  record.date = credits.date;
  switch (kind) {
    // An XBin holds its own size and font, so the record repeats neither.
    case ArtKind::kXBin:
      record.data_type = SauceDataType::kXBin;
      break;
    case ArtKind::kBinaryText:
      record.data_type = SauceDataType::kBinaryText;
      // SAUCE stores the width of binary text halved, so 80 columns become 40.
      record.file_type = kColumns / 2;
      record.tflags = kTextFlags;
      record.tinfos = kFontName;
      break;
    case ArtKind::kAnsi:
    case ArtKind::kAnsiUtf8:
      record.data_type = SauceDataType::kCharacter;
      record.file_type = kSauceFileTypeAnsi;
      record.tinfo1 = kColumns;
      record.tinfo2 = kRows;
      record.tflags = kTextFlags;
      record.tinfos = kFontName;
      break;
  }
  return record;
}

}  // namespace

std::string ExportArt(const FrameCapture& frame, ArtKind kind, const ArtCredits& credits,
                      const GlyphCharacters& characters) {
  std::string file;
  switch (kind) {
    case ArtKind::kXBin:
      file = EncodeXBin(XBinArt(frame));
      break;
    case ArtKind::kBinaryText:
      file = EncodeBinaryText(ScreenArt(frame));
      break;
    case ArtKind::kAnsi:
      file = EncodeAnsi(ScreenArt(frame));
      break;
    case ArtKind::kAnsiUtf8:
      file = EncodeAnsi(ScreenArt(frame), &characters);
      break;
  }
  AppendSauce(file, RecordFor(kind, credits));
  return file;
}

}  // namespace zepa
