/*
 * Checks the conversions between code page 437 bytes, Unicode and UTF-8 in both directions. Round
 * trips show that the table is one-to-one, and a comparison with the system's iconv and console
 * font map shows that it holds the right characters, which a round trip alone can't tell.
 * Hand-picked samples, malformed sequences and seeded random bytes then cover what the UTF-8
 * reader accepts and the byte offset it reports on failure. The table comparison starts external
 * commands, so it depends on what the machine has installed.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace zepa {
namespace {

TEST(Cp437, EveryCodeRoundTripsThroughUnicodeAndUtf8) {
  // A failed insert means two codes share one character, in which case the way back could not be
  // right for both.
  std::set<char32_t> seen;
  std::string all_codes;
  for (int code = 0; code < 256; ++code) {
    const char32_t unicode = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(unicode).second) << "code " << code << " shares its Unicode form";
    EXPECT_EQ(UnicodeToCp437(unicode), code) << "code " << code;
    all_codes += static_cast<char>(code);
  }
  // The string holds all 256 codes, NUL and the control codes among them, so this also shows that
  // neither direction stops at a zero byte.
  const auto back = Utf8ToCp437(Cp437ToUtf8(all_codes));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all_codes);
}

// The whole table against the system's own tables of the code page, read at
// test time: iconv's CP437 for the printable codes (it takes 0-31 and 127 as
// control characters), and for those the Linux console's screen font map of
// code page 437, which lists the Unicode characters each glyph shows (the
// first one the usual, others look-alikes).
std::vector<std::string> IconvCp437(const std::vector<int>& codes) {
  const std::filesystem::path dir = test::MakeTempDir("zepa-cp437-");
  std::string bytes;
  // One code to a line lets the output be split again by position, whatever the UTF-8 length of
  // each character. The codes passed in must not include 10, which would add a line and shift all
  // later ones.
  for (const int code : codes) bytes += {static_cast<char>(code), '\n'};
  std::ofstream(dir / "codes", std::ios::binary) << bytes;
  const test::RunResult iconv =
      test::RunCommand("iconv -f CP437 -t UTF-8 '" + (dir / "codes").string() + "'");
  std::filesystem::remove_all(dir);
  // The empty list reaches the caller as a size mismatch, which ends the test there.
  if (iconv.exit_code != 0) return {};
  std::vector<std::string> forms;
  std::istringstream lines(iconv.output);
  for (std::string line; std::getline(lines, line);) forms.push_back(line);
  return forms;
}

// Reads lines such as "0x01 U+263A", which adds 0x263A to the set of code 1. Lines that don't
// start with "0x" and fields that don't start with "U+" are skipped, so unusable output leaves the
// map empty and the caller's lookup reports the missing code.
std::map<int, std::set<char32_t>> ConsoleFontMap(const char* path) {
  std::map<int, std::set<char32_t>> map;
  std::istringstream lines(test::RunCommand(std::string("gzip -dc ") + path).output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("0x", 0) != 0) continue;
    std::istringstream fields(line);
    std::string code, unicode;
    fields >> code;
    while (fields >> unicode) {
      if (unicode.rfind("U+", 0) == 0)
        map[std::stoi(code, nullptr, 16)].insert(std::stoul(unicode.substr(2), nullptr, 16));
    }
  }
  return map;
}

TEST(Cp437, EveryCodeIsTheCharacterTheSystemsTablesGive) {
  std::vector<int> printable;
  for (int code = 32; code < 256; ++code) {
    if (code != 127) printable.push_back(code);
  }
  const std::vector<std::string> iconv = IconvCp437(printable);
  // Has to stop the test, since the loop below indexes both lists with the same i.
  ASSERT_EQ(iconv.size(), printable.size()) << "iconv -f CP437 -t UTF-8 failed";
  for (std::size_t i = 0; i < printable.size(); ++i) {
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(printable[i]))), iconv[i])
        << "code " << printable[i];
  }

  const char* kFontMap = "/usr/share/consoletrans/cp437.sfm.gz";  // Debian's console-data
  ASSERT_TRUE(std::filesystem::exists(kFontMap)) << "the build needs console-data";
  const auto font_map = ConsoleFontMap(kFontMap);
  std::vector<int> pictures{127};
  for (int code = 0; code < 32; ++code) pictures.push_back(code);
  for (const int code : pictures) {
    const char32_t unicode = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // Must come before at(), which throws for a code the map lacks.
    ASSERT_TRUE(font_map.contains(code)) << "code " << code << " missing from " << kFontMap;
    EXPECT_TRUE(font_map.at(code).contains(unicode))
        << "code " << code << " shows as U+" << std::hex << static_cast<std::uint32_t>(unicode);
  }
}

struct Sample {
  const char* utf8;
  int code;  // -1: the code page has no such character
};

// Sharp s and beta both convert to 225, yet 225 converts back to a single character, so one of the
// two is accepted on the way in without surviving a round trip.
TEST(Cp437, SampleCharacters) {
  const Sample samples[] = {
      {"\u00E9", 130},                                 // é
      {"\u2591", 176},                                 // ░
      {"\u2502", 179},                                 // │
      {"\u2500", 196},                                 // ─
      {"\u253C", 197},                                 // ┼
      {"\u25A0", 254},                                 // ■
      {"\u00A0", 255},                                 // no-break space
      {"\u263A", 1},                                   // ☺
      {"\u2302", 127},                                 // ⌂
      {"\u00DF", 225},                                 // ß
      {"\u03B2", 225},                                 // β, drawn by the sharp s
      {"A", 65},          {"~", 126}, {"\u20AC", -1},  // €
      {"\u00C0", -1},                                  // À
      {"\U0001F600", -1}, {"\t", -1},                  // controls have no glyph of their own
      {"\x7F", -1},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.utf8);
    const auto converted = Utf8ToCp437(sample.utf8);
    if (sample.code < 0) {
      EXPECT_FALSE(converted.has_value());
    } else {
      ASSERT_TRUE(converted.has_value());
      EXPECT_EQ(*converted, std::string(1, static_cast<char>(sample.code)));
    }
  }
}

TEST(Cp437, NulIsItself) {
  EXPECT_EQ(UnicodeToCp437(0), 0);
  // The explicit length of 3 is needed because a view built from the bare literal would end at the
  // NUL.
  const auto converted = Utf8ToCp437(std::string_view("a\0b", 3));
  ASSERT_TRUE(converted.has_value());
  EXPECT_EQ(*converted, std::string("a\0b", 3));
}

// The offset counts bytes, not characters, and points at the start of the offending character.
struct BadInput {
  std::string utf8;
  std::size_t offset;
  const char* why;
};

TEST(Cp437, Utf8ToCp437ReportsTheOffendingOffset) {
  // Two box lines take 3 bytes each, so the euro sign after them is at 6. A truncated sequence is
  // reported at its lead byte: "x\xC3" gives 1, not 2. Some literals are split because a hex
  // escape would otherwise swallow following letters such as "cd".
  const BadInput cases[] = {
      {"ab\xFF"
       "cd",
       2, "byte that never starts a character"},
      {"ab\x80", 2, "stray continuation byte"},
      {"x\xC3", 1, "truncated two-byte sequence"},
      {"x\xE2\x94"
       "a",
       1, "three-byte sequence cut by ASCII"},
      {"\xC0\xAF", 0, "overlong slash"},
      {"ok\xED\xA0\x80", 2, "surrogate"},
      {"\xF4\x90\x80\x80", 0, "past U+10FFFF"},
      {"\u2500\u2500\u20AC", 6, "euro sign after two box lines"},
      {"line\r\n", 4, "carriage return"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.why);
    // No case expects 999, so a call that fails without setting the offset is noticed.
    std::size_t offset = 999;
    EXPECT_FALSE(Utf8ToCp437(bad.utf8, &offset).has_value());
    EXPECT_EQ(offset, bad.offset);
    EXPECT_FALSE(Utf8ToCp437(bad.utf8).has_value());  // without an offset pointer
  }
}

// Random byte strings, biased towards UTF-8 lead and continuation bytes: a
// failure names the first bad character, so everything before it converts.
TEST(Cp437, Utf8ToCp437FailsAtTheFirstBadCharacterOfRandomInput) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(437);
  const std::uint8_t interesting[] = {0x20, 'a', 0x7E, 0x80, 0xBF, 0xC2, 0xC3, 0xE2, 0x94, 0x96, 0xF0, 0xFF};
  int failures = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string input(random() % 12, ' ');
    for (char& byte : input) byte = static_cast<char>(interesting[random() % std::size(interesting)]);
    // Starts beyond the end, so the bound check below also catches an offset that was never
    // written.
    std::size_t offset = input.size() + 1;
    if (Utf8ToCp437(input, &offset)) continue;
    ++failures;
    ASSERT_LT(offset, input.size()) << testing::PrintToString(input);
    EXPECT_TRUE(Utf8ToCp437(input.substr(0, offset)).has_value()) << testing::PrintToString(input);
    // Reading again from the reported offset must fail at once, at 0; together with the prefix
    // that converts, this pins the offset to the first bad character.
    std::size_t rest_offset = 99;
    EXPECT_FALSE(Utf8ToCp437(input.substr(offset), &rest_offset).has_value());
    EXPECT_EQ(rest_offset, 0u) << testing::PrintToString(input);
  }
  // Without this the test would pass even if no input had been refused and nothing above had been
  // checked.
  EXPECT_GT(failures, 0);
}

// The four characters take 1, 2, 3 and 4 bytes. A surrogate and a value past U+10FFFF have no
// UTF-8 form, and each is written as U+FFFD.
TEST(Cp437, AppendUtf8EncodesEveryLength) {
  std::string out;
  for (const char32_t c : {U'A', U'\u00E9', U'\u2591', U'\U0001F600'}) AppendUtf8(out, c);
  EXPECT_EQ(out, "A\u00E9\u2591\U0001F600");
  out.clear();
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace zepa
