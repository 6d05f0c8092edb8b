/*
 * Writes and reads the fixed 128-byte record at the tail of a text-art file. AppendSauce fills a
 * zeroed buffer and adds it after the content and one end-of-file byte. SplitSauce works backwards
 * from the end, through record, comment block and end-of-file byte, and checks the length that
 * remains against the stored size. Both use the same field offsets and matching text and
 * little-endian helpers.
 */
#include "platform/sauce.h"

#include <algorithm>

namespace zepa {

namespace {

// The five-letter mark with its two version digits; SplitSauce tests the mark alone first, to tell
// a missing record from one of another version.
constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineBytes = 64;
constexpr char kEndOfFile = '\x1a';

// Field offsets inside the record.
constexpr std::size_t kTitleAt = 7, kTitleBytes = 35;
constexpr std::size_t kAuthorAt = 42, kAuthorBytes = 20;
constexpr std::size_t kGroupAt = 62, kGroupBytes = 20;
constexpr std::size_t kDateAt = 82, kDateBytes = 8;
constexpr std::size_t kFileSizeAt = 90;
constexpr std::size_t kDataTypeAt = 94, kFileTypeAt = 95;
constexpr std::size_t kTInfo1At = 96;
constexpr std::size_t kCommentsAt = 104, kTFlagsAt = 105;
constexpr std::size_t kTInfoSAt = 106, kTInfoSBytes = 22;

// Character fields are padded with blanks; TInfoS is a zero-padded string.
void PutText(std::string& record, std::size_t at, std::size_t bytes, std::string_view text, char pad) {
  // Longer text is cut and shorter text padded, so exactly `bytes` bytes are written and the
  // neighbouring fields stay untouched.
  const std::string_view cut = text.substr(0, bytes);
  std::copy(cut.begin(), cut.end(), record.begin() + static_cast<long>(at));
  std::fill_n(record.begin() + static_cast<long>(at + cut.size()), bytes - cut.size(), pad);
}

std::string GetText(std::string_view record, std::size_t at, std::size_t bytes) {
  std::string_view text = record.substr(at, bytes);
  // Without a zero byte find gives npos, which min turns into the whole field. This cut comes
  // first, so that blanks before the zero are trimmed too.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

void PutLittle(std::string& record, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) record[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint32_t GetLittle(std::string_view record, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  // Runs from the highest byte down: 90h 01h gives 1, then 1 << 8 | 90h = 400. The unsigned cast
  // keeps bytes from 80h up from being sign-extended.
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(record[at + i]);
  return value;
}

// Indexes without checks, so `r` must hold the whole record; SplitSauce sees to that first.
SauceRecord ParseRecord(std::string_view r) {
  SauceRecord record;
  record.title = GetText(r, kTitleAt, kTitleBytes);
  record.author = GetText(r, kAuthorAt, kAuthorBytes);
  record.group = GetText(r, kGroupAt, kGroupBytes);
  record.date = GetText(r, kDateAt, kDateBytes);
  record.file_size = GetLittle(r, kFileSizeAt, 4);
  record.data_type = static_cast<SauceDataType>(static_cast<std::uint8_t>(r[kDataTypeAt]));
  record.file_type = static_cast<std::uint8_t>(r[kFileTypeAt]);
  record.tinfo1 = static_cast<std::uint16_t>(GetLittle(r, kTInfo1At, 2));
  record.tinfo2 = static_cast<std::uint16_t>(GetLittle(r, kTInfo1At + 2, 2));
  record.tinfo3 = static_cast<std::uint16_t>(GetLittle(r, kTInfo1At + 4, 2));
  record.tinfo4 = static_cast<std::uint16_t>(GetLittle(r, kTInfo1At + 6, 2));
  record.comment_lines = static_cast<std::uint8_t>(r[kCommentsAt]);
  record.tflags = static_cast<std::uint8_t>(r[kTFlagsAt]);
  record.tinfos = GetText(r, kTInfoSAt, kTInfoSBytes);
  return record;
}

}  // namespace

void AppendSauce(std::string& file, SauceRecord record) {
  // Taken before the end-of-file byte goes on, since SplitSauce compares it with the length left
  // once that byte is off. The comment count is zeroed because no comment block is written here.
  record.file_size = static_cast<std::uint32_t>(file.size());
  record.comment_lines = 0;
  std::string r(kSauceRecordBytes, '\0');
  PutText(r, 0, kSauceId.size(), kSauceId, ' ');
  PutText(r, kTitleAt, kTitleBytes, record.title, ' ');
  PutText(r, kAuthorAt, kAuthorBytes, record.author, ' ');
  PutText(r, kGroupAt, kGroupBytes, record.group, ' ');
  PutText(r, kDateAt, kDateBytes, record.date, ' ');
  PutLittle(r, kFileSizeAt, record.file_size, 4);
  r[kDataTypeAt] = static_cast<char>(record.data_type);
  r[kFileTypeAt] = static_cast<char>(record.file_type);
  PutLittle(r, kTInfo1At, record.tinfo1, 2);
  PutLittle(r, kTInfo1At + 2, record.tinfo2, 2);
  PutLittle(r, kTInfo1At + 4, record.tinfo3, 2);
  PutLittle(r, kTInfo1At + 6, record.tinfo4, 2);
  r[kCommentsAt] = 0;
  r[kTFlagsAt] = static_cast<char>(record.tflags);
  PutText(r, kTInfoSAt, kTInfoSBytes, record.tinfos, '\0');
  file += kEndOfFile;
  file += r;
}

SaucedFile SplitSauce(std::string_view file) {
  SaucedFile split{file, std::nullopt, 0};
  if (file.size() < kSauceRecordBytes) return split;
  const std::size_t at = file.size() - kSauceRecordBytes;
  const std::string_view r = file.substr(at);
  if (!r.starts_with("SAUCE")) return split;
  if (!r.starts_with(kSauceId)) {
    throw ArtError{at + 5,
                   "SAUCE record of version \"" + std::string(r.substr(5, 2)) + "\", only 00 is known"};
  }
  SauceRecord record = ParseRecord(r);
  std::size_t end = at;
  if (record.comment_lines > 0) {
    // Two comment lines make 5 + 2 * 64 = 133 bytes, so a record at 500 has its block at 367.
    // Testing block > at first keeps the subtraction from wrapping.
    const std::size_t block = kCommentId.size() + kCommentLineBytes * record.comment_lines;
    if (block > at || file.substr(at - block, kCommentId.size()) != kCommentId) {
      throw ArtError{at + kCommentsAt, "SAUCE record says " + std::to_string(record.comment_lines) +
                                           " comment lines, but no COMNT block stands before it"};
    }
    end = at - block;
  }
  // At most one byte comes off, so content that itself ends in 1Ah survives a round trip through
  // AppendSauce.
  if (end > 0 && file[end - 1] == kEndOfFile) --end;
  // A stored size of 0 counts as not given.
  if (record.file_size != 0 && record.file_size != end) {
    throw ArtError{at + kFileSizeAt, "SAUCE record says the content is " + std::to_string(record.file_size) +
                                         " bytes, but " + std::to_string(end) + " bytes stand before it"};
  }
  split.content = file.substr(0, end);
  split.record = std::move(record);
  split.record_offset = at;
  return split;
}

}  // namespace zepa
