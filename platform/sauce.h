#pragma once
// The SAUCE record text-art files carry after their content: an end-of-file
// byte (1Ah), an optional comment block ("COMNT" and 64-byte lines) and the
// 128-byte record ("SAUCE00", title, author, group, date, the content's size
// and what kind of picture it is). Viewers read the picture's width, its
// font and its blink mode from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zepa {

inline constexpr std::size_t kSauceRecordBytes = 128;

// What kind of content a record describes (its DataType).
enum class SauceDataType : std::uint8_t { kNone = 0, kCharacter = 1, kBinaryText = 5, kXBin = 6 };
// FileType of a character file that is ANSI art.
inline constexpr std::uint8_t kSauceFileTypeAnsi = 1;

// TFlags of character and binary text: bit 0 iCE colours (bit 7 of the
// attribute is a bright background, not blink), bits 1-2 letter spacing
// (binary 10: a 9-dot font), bits 3-4 aspect ratio (binary 01: drawn for
// the stretched pixels of a CRT).
inline constexpr std::uint8_t kSauceIceColours = 0x01;
inline constexpr std::uint8_t kSauceNineDots = 0x04;
inline constexpr std::uint8_t kSauceLegacyAspect = 0x08;

struct SauceRecord {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD
  std::uint32_t file_size = 0;
  SauceDataType data_type = SauceDataType::kNone;
  std::uint8_t file_type = 0;
  std::uint16_t tinfo1 = 0, tinfo2 = 0, tinfo3 = 0, tinfo4 = 0;
  std::uint8_t comment_lines = 0;
  std::uint8_t tflags = 0;
  std::string tinfos;  // up to 22 characters: the font's name for character files
};

// A fault in a text-art file: where it is (a byte offset from the file's
// start) and what is wrong there.
struct ArtError {
  std::size_t offset;
  std::string message;
};

// Appends an end-of-file byte and the record to `file`, its file_size set
// to the size of `file` before it. Strings are cut to their fields.
void AppendSauce(std::string& file, SauceRecord record);

// A file split into its content and its record.
struct SaucedFile {
  std::string_view content;
  std::optional<SauceRecord> record;
  std::size_t record_offset = 0;  // where the record starts, when there is one
};

// Finds the record at the end of `file`, with its comment block and the
// end-of-file byte before them; without a record the whole file is content.
// Throws ArtError when the record lies: a version other than 00, comment
// lines without their block, or a size other than the content's.
SaucedFile SplitSauce(std::string_view file);

}  // namespace zepa
