// The terminal's key bytes as BIOS keystrokes: sequences whole and split,
// a lone Esc after its timeout, UTF-8 text, and noise that must never turn
// into a key or leave the parser stuck.
#include "host/terminal/key_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace zepa {
namespace {

// Checks KeyParser by feeding it terminal bytes and comparing the events it appends with expected
// pairs of scan code and character. Keys flattens the events into comparable values. Parse wraps
// the simple path for the table of cases: one Feed at time 0, then one Expire far later. The other
// tests call Feed and Expire themselves with times they choose, so no test really sleeps. Both
// calls append to the same vector, so a check after each step sees everything the parser has given
// so far.
struct Key {
  int scan, character;
  bool operator==(const Key&) const = default;
};

// Googletest prints mismatching keys through this. std::hex sticks to the stream, so std::dec has
// to come before the character: Enter prints as {1ch, 13}.
std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "{" << std::hex << k.scan << "h, " << std::dec << k.character << "}";
}

// No expected keystroke here has a negative scan or character, so a break cannot compare equal to
// one of them.
constexpr Key kBreak{-1, -1};

std::vector<Key> Keys(const std::vector<KeyEvent>& events) {
  std::vector<Key> keys;
  for (const KeyEvent& e : events) {
    // The key fields are read only when the event is not a break, so a test cannot depend on what
    // a break event carries in them.
    keys.push_back(e.kind == KeyEvent::Kind::kBreak ? kBreak : Key{e.key.scan, e.key.character});
  }
  return keys;
}

// Feeds everything at time 0, then lets every timeout pass.
std::vector<Key> Parse(const std::string& bytes) {
  KeyParser parser;
  std::vector<KeyEvent> out;
  parser.Feed(bytes, 0, out);
  // 10 seconds must lie beyond the escape timeout. This call is what turns a pending lone Esc into
  // a key and discards a sequence that stopped halfway, such as ESC [ 1 ; 5.
  parser.Expire(10'000, out);
  return Keys(out);
}

struct Case {
  const char* label;
  std::string bytes;
  std::vector<Key> keys;
};

const Key kUp{0x48, 0}, kDown{0x50, 0}, kLeft{0x4B, 0}, kRight{0x4D, 0}, kHome{0x47, 0}, kEnd{0x4F, 0},
    kIns{0x52, 0}, kDel{0x53, 0}, kPgUp{0x49, 0}, kPgDn{0x51, 0}, kEnter{0x1C, 13}, kEsc{0x01, 27},
    kBackspace{0x0E, 8}, kTab{0x0F, 9};

// Holds for F1 to F10, whose scan codes run on without a gap: F(1) is 3Bh and F(10) is 44h.
Key F(int n) { return Key{0x3A + n, 0}; }

// Googletest finds this by argument lookup and shows the label in place of the raw contents of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

// A case's label as a test name: "cursor keys, CSI" is CursorKeysCSI.
std::string NameOf(const char* label) {
  std::string name;
  bool word_start = true;
  for (const char* p = label; *p; ++p) {
    // std::isalnum and std::toupper are undefined for negative values other than EOF, which a
    // plain char can hold.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c)) {
      word_start = true;
      continue;
    }
    // Only the first character after a gap is raised and the rest keep their case, so "F1-F4 SS3
    // and CSI" becomes F1F4SS3AndCSI. Labels must still differ once their punctuation is gone,
    // because googletest refuses duplicate names.
    name += word_start ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
    word_start = false;
  }
  return name;
}

class KeyParserTable : public testing::TestWithParam<Case> {};

TEST_P(KeyParserTable, GivesTheBiosKeystrokes) {
  const Case& c = GetParam();
  EXPECT_EQ(Parse(c.bytes), c.keys) << c.label;
}

// A hex escape takes in as many hex digits as follow it, so the broken UTF-8 case is split into
// several literals; otherwise \x94 and the letter b would become one escape. Characters decoded
// from UTF-8 are expected with scan 0 and their code page 437 code: C3 A9 gives character 130.
const Case kCases[] = {
    {"cursor keys, CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
    {"cursor keys, SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {kUp, kDown, kRight, kLeft}},
    {"home and end, all forms",
     "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {kHome, kEnd, kHome, kEnd, kHome, kEnd, kHome, kEnd}},
    {"editing block", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}},
    {"F1-F4 SS3 and CSI", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[1;2P", {F(1), F(2), F(3), F(4), F(1)}},
    {"F1-F10 tilde",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10)}},
    {"Linux console F1-F5", "\x1b[[A\x1b[[E", {F(1), F(5)}},
    {"modifiers read past",
     "\x1b[1;5A\x1b[1;2D\x1b[3;5~\x1b[6;3~\x1b[15;2~",
     {kUp, kLeft, kDel, kPgDn, F(5)}},
    {"enter both ways", "\r\n", {kEnter, kEnter}},
    {"keypad enter", "\x1bOM", {kEnter}},
    {"backspace both ways, tab", std::string("\x7f\x08\t"), {kBackspace, kBackspace, kTab}},
    {"letters with their scan codes", "aZ1 ", {{0x1E, 'a'}, {0x2C, 'Z'}, {0x02, '1'}, {0x39, ' '}}},
    {"ctrl+letter", "\x01\x1a", {{0x1E, 1}, {0x2C, 26}}},
    {"ctrl+c is ctrl-break", "x\x03y", {{0x2D, 'x'}, kBreak, {0x15, 'y'}}},
    {"lone esc after the timeout", "\x1b", {kEsc}},
    {"esc esc", "\x1b\x1b", {kEsc, kEsc}},
    {"esc then a sequence", "\x1b\x1b[A", {kEsc, kUp}},
    {"alt+key types the key", "\x1bx", {{0x2D, 'x'}}},
    {"utf-8 letters to code page 437", "\xc3\xa9\xc3\x84\xc3\x9f", {{0, 130}, {0, 142}, {0, 225}}},
    {"utf-8 line drawing", "\xe2\x94\x80", {{0, 196}}},
    {"unmappable characters dropped", "\xe2\x82\xacq\xf0\x9f\x98\x80", {{0x10, 'q'}}},
    {"broken utf-8 dropped, text around kept",
     "a\xc3k\xe2\x94"
     "b\xff"
     "c\x80",
     {{0x1E, 'a'}, {0x25, 'k'}, {0x30, 'b'}, {0x2E, 'c'}}},
    {"unknown sequences give nothing", "\x1b[99~\x1b[5;3R\x1b[200~\x1b[<0;3;4M\x1b[?1;2c\x1b[1$A", {}},
    {"a sequence cut by a control byte", "\x1b[1;\rq", {kEnter, {0x10, 'q'}}},
    {"partial sequence at the end is dropped", "\x1b[1;5", {}},
    {"partial utf-8 at the end is dropped", "\xe2\x94", {}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyParserTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return NameOf(info.param.label); });

TEST(KeyParser, EverySplitOfASequenceGivesTheSameKeys) {
  const std::string streams[] = {"\x1b[1;5A", "\x1b[21~", "\x1bOP", "\xe2\x94\x80", "\x1b[[B", "a\x1b[3~b"};
  for (const std::string& stream : streams) {
    const std::vector<Key> whole = Parse(stream);
    // Both pieces are non-empty: the six bytes of ESC [ 1 ; 5 A are cut in five places, one of
    // them right after the Esc, where it could still be a key of its own.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
      KeyParser parser;
      std::vector<KeyEvent> out;
      parser.Feed(stream.substr(0, cut), 0, out);
      parser.Feed(stream.substr(cut), 5, out);  // well inside the timeout
      parser.Expire(10'000, out);
      // The expected keys come from the unsplit parse, so this proves agreement between the two
      // ways of feeding; the table above is what pins actual key values.
      EXPECT_EQ(Keys(out), whole) << "cut at " << cut << " of " << testing::PrintToString(stream);
    }
  }
}

TEST(KeyParser, EscWaitsForItsTimeoutAndNoLonger) {
  KeyParser parser;
  std::vector<KeyEvent> out;
  parser.Feed("\x1b", 100, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(parser.Waiting());
  // The Esc arrives at 100 and not at 0, so a deadline that forgot to add the arrival time would
  // show here.
  EXPECT_EQ(parser.DeadlineMs(), 100 + kEscapeTimeoutMs);
  parser.Expire(100 + kEscapeTimeoutMs - 1, out);
  EXPECT_TRUE(out.empty());
  // The deadline itself already counts as expired; one millisecond earlier, above, must give
  // nothing.
  parser.Expire(100 + kEscapeTimeoutMs, out);
  EXPECT_EQ(Keys(out), std::vector<Key>{kEsc});
  EXPECT_FALSE(parser.Waiting());
}

TEST(KeyParser, ABracketArrivingAfterTheTimeoutIsItsOwnKey) {
  // Esc pressed, then "[" typed later: two keys, not the start of a sequence,
  // even when nobody called Expire in between.
  KeyParser parser;
  std::vector<KeyEvent> out;
  parser.Feed("\x1b", 0, out);
  // Feed has to settle the overdue Esc before it looks at the new bytes. Otherwise ESC [ A would
  // come out as a cursor key.
  parser.Feed("[A", 500, out);
  EXPECT_EQ(Keys(out), (std::vector<Key>{kEsc, {0x1A, '['}, {0x1E, 'A'}}));
}

TEST(KeyParser, TheTimeoutCountsFromASequencesFirstByte) {
  KeyParser parser;
  std::vector<KeyEvent> out;
  parser.Feed("x\x1b[", 0, out);
  parser.Feed("1", 30, out);
  // The byte at 30 must not push the deadline back; it still counts from the Esc at time 0.
  EXPECT_EQ(parser.DeadlineMs(), kEscapeTimeoutMs);
  parser.Feed("5", kEscapeTimeoutMs + 1, out);  // too late: the old part is dropped
  // Unlike a lone Esc, the abandoned ESC [ 1 leaves no key behind, and the late 5 is read as
  // ordinary text.
  EXPECT_EQ(Keys(out), (std::vector<Key>{{0x2D, 'x'}, {0x06, '5'}}));
}

TEST(KeyParser, NoiseNeverHangsAndNeverYieldsAKeyFromAPartialSequence) {
  // Random bytes rich in escape and sequence bytes. Cut into pieces that
  // all arrive within the timeout, they must give exactly the keys of the
  // whole stream (a piece ending mid-sequence yields nothing early); with
  // long gaps between pieces the parser must still end empty.
  std::mt19937 rng(1994);
  // The last two letters are a separate string because \x7f followed by a would be read as one
  // longer escape. Bytes are drawn singly, so the UTF-8 bytes mostly turn up in broken order.
  const std::string alphabet =
      std::string("\x1b[O;0123456789~ABCDPQRSHF\xc3\xa9\xe2\x94\x80\x03\r\x7f") + "az";
  for (int round = 0; round < 2000; ++round) {
    std::string stream;
    // Lengths run from 0 to 39, so empty streams are tried too.
    const int length = static_cast<int>(rng() % 40);
    for (int i = 0; i < length; ++i) stream += alphabet[rng() % alphabet.size()];
    const std::vector<Key> whole = Parse(stream);

    KeyParser quick, slow;
    std::vector<KeyEvent> quick_out, slow_out;
    std::int64_t slow_now = 0;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t piece = std::min<std::size_t>(stream.size() - at, 1 + rng() % 5);
      quick.Feed(stream.substr(at, piece), 0, quick_out);
      slow.Feed(stream.substr(at, piece), slow_now, slow_out);
      // The gap runs from 0 to one millisecond short of two timeouts, so some pieces join up and
      // others arrive too late. That can rightly change the keys, which is why slow_out is not
      // compared with the whole stream.
      slow_now += rng() % (2 * kEscapeTimeoutMs);
      at += piece;
    }
    quick.Expire(10'000, quick_out);
    // slow_now has already moved past the last piece, so adding a full timeout reaches any
    // deadline still open.
    slow.Expire(slow_now + kEscapeTimeoutMs, slow_out);
    ASSERT_EQ(Keys(quick_out), whole) << testing::PrintToString(stream);
    EXPECT_FALSE(slow.Waiting()) << testing::PrintToString(stream);
  }
  KeyParser parser;
  std::vector<KeyEvent> out;
  // The digits never bring a final byte. The parser must give up on the sequence without an
  // Expire, and the surplus digits must not come out as typed 1 keys.
  parser.Feed(std::string(10'000, '1').insert(0, "\x1b["), 0, out);  // a runaway sequence
  EXPECT_FALSE(parser.Waiting());
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace zepa
