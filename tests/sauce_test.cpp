// SAUCE records: written field by field where viewers look for them, read
// back from files with and without comments, and records that lie refused.
#include "platform/sauce.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zepa {
namespace {

using namespace std::string_literals;

// The record most tests start from. It leaves file_size alone; the tests expect AppendSauce to
// fill it in from the content, 7 for "picture".
SauceRecord Sample() {
  SauceRecord r;
  r.title = "ZEPA Mag #06 contents";
  r.author = "the staff";
  r.group = "ZEPA";
  r.date = "19960601";
  r.data_type = SauceDataType::kCharacter;
  r.file_type = kSauceFileTypeAnsi;
  r.tinfo1 = 80;
  r.tinfo2 = 25;
  r.tflags = kSauceNineDots | kSauceLegacyAspect;
  r.tinfos = "IBM VGA";
  return r;
}

TEST(Sauce, RecordFieldsStandWhereTheFormatPutsThem) {
  std::string file = "picture";
  AppendSauce(file, Sample());
  // Content, then the end-of-file mark 0x1A, then the fixed 128-byte record.
  ASSERT_EQ(file.size(), 7u + 1 + 128);
  EXPECT_EQ(file[7], '\x1a');
  const std::string r = file.substr(8);
  EXPECT_EQ(r.substr(0, 7), "SAUCE00");
  EXPECT_EQ(r.substr(7, 35), "ZEPA Mag #06 contents" + std::string(14, ' '));
  EXPECT_EQ(r.substr(42, 20), "the staff" + std::string(11, ' '));
  EXPECT_EQ(r.substr(62, 20), "ZEPA" + std::string(16, ' '));
  EXPECT_EQ(r.substr(82, 8), "19960601");
  EXPECT_EQ(r.substr(90, 4), "\x07\x00\x00\x00"s);  // the content's size, little-endian
  EXPECT_EQ(r[94], 1);
  EXPECT_EQ(r[95], 1);
  // Two 16-bit numbers, low byte first: 80 is 0x50 and 25 is 0x19. The s suffix keeps the zero
  // bytes, at which a plain literal would be cut short.
  EXPECT_EQ(r.substr(96, 4), "\x50\x00\x19\x00"s);
  EXPECT_EQ(r[104], 0);
  EXPECT_EQ(r[105], 0x0C);
  // This last field is filled up with zero bytes, the text fields above with spaces.
  EXPECT_EQ(r.substr(106, 22), "IBM VGA" + std::string(15, '\0'));
}

TEST(Sauce, ReadsBackWhatWasWritten) {
  std::string file = "picture";
  AppendSauce(file, Sample());
  const SaucedFile split = SplitSauce(file);
  EXPECT_EQ(split.content, "picture");
  ASSERT_TRUE(split.record);
  EXPECT_EQ(split.record->title, "ZEPA Mag #06 contents");
  EXPECT_EQ(split.record->author, "the staff");
  EXPECT_EQ(split.record->date, "19960601");
  EXPECT_EQ(split.record->file_size, 7u);
  EXPECT_EQ(split.record->tinfo1, 80);
  EXPECT_EQ(split.record->tinfo2, 25);
  EXPECT_EQ(split.record->tflags, 0x0C);
  EXPECT_EQ(split.record->tinfos, "IBM VGA");
  EXPECT_EQ(split.record_offset, 8u);
}

TEST(Sauce, LongFieldsAreCutToTheirRoom) {
  SauceRecord r = Sample();
  r.title = std::string(50, 't');
  std::string file;
  AppendSauce(file, r);
  EXPECT_EQ(file.size(), 129u);
  EXPECT_EQ(SplitSauce(file).record->title, std::string(35, 't'));
}

TEST(Sauce, AFileWithoutARecordIsAllContent) {
  // An empty file, one too short for a record, one long enough but without the signature, and a
  // signature with no room for a record behind it.
  for (const std::string& file : {""s, "ab"s, std::string(300, 'x'), "SAUCE"s}) {
    const SaucedFile split = SplitSauce(file);
    EXPECT_EQ(split.content, file);
    EXPECT_FALSE(split.record);
  }
}

// A record written by another editor: comment lines, and a size of 0 (unknown).
TEST(Sauce, CommentBlockAndUnknownSizeAreAccepted) {
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  // Two comment lines of 64 bytes each make up the 128 bytes after COMNT. With the size field at
  // 0, the end of "art" has to be found from the layout alone.
  record[104] = 2;
  const std::string file =
      "art\x1a"
      "COMNT"s +
      std::string(128, 'c') + record;
  const SaucedFile split = SplitSauce(file);
  EXPECT_EQ(split.content, "art");
  ASSERT_TRUE(split.record);
  EXPECT_EQ(split.record->comment_lines, 2);
}

struct LieCase {
  const char* name;
  std::size_t at;      // offset in the record
  std::string bytes;   // written there
  std::size_t offset;  // of the fault, from the record's start
  const char* message_part;
};
// Without this, gtest would print the parameter as raw bytes.
void PrintTo(const LieCase& c, std::ostream* out) { *out << c.name; }

class SauceLies : public testing::TestWithParam<LieCase> {};

TEST_P(SauceLies, AreRefusedAtTheField) {
  std::string file = std::string(100, 'x');
  AppendSauce(file, Sample());
  // 100 bytes of content and the mark come first. Each patch overwrites as many bytes as it
  // brings, so the record stays the last 128 bytes of the file.
  const std::size_t record_at = 101;
  file.replace(record_at + GetParam().at, GetParam().bytes.size(), GetParam().bytes);
  try {
    SplitSauce(file);
    FAIL() << "accepted";
  } catch (const ArtError& error) {
    EXPECT_EQ(error.offset, record_at + GetParam().offset) << error.message;
    EXPECT_NE(error.message.find(GetParam().message_part), std::string::npos) << error.message;
  }
}

// Sizes are little-endian: A0 0F is 0x0FA0, or 4000, more than the 100 bytes present, while 1 is
// fewer. The message names the claimed size in the first case and the real one in the second. A
// changed version must be refused, not taken for a file without a record.
INSTANTIATE_TEST_SUITE_P(Records, SauceLies,
                         testing::Values(LieCase{"size_too_large", 90, "\xA0\x0F\x00\x00"s, 90, "4000 bytes"},
                                         LieCase{"size_too_small", 90, "\x01\x00\x00\x00"s, 90, "100 bytes"},
                                         LieCase{"comments_without_block", 104, "\x03"s, 104, "COMNT"},
                                         LieCase{"version", 5, "01"s, 5, "version"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zepa
