// Animated PNGs read back frame by frame (chunks, CRCs, sequence numbers,
// each frame decoded by libpng) and compared with the renderer's pictures.
#include "host/headless/apng_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/renderer.h"
#include "platform/rom_font.h"
#include "tests/png_file.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, high byte first, as PNG stores its numbers. Each goes through uint8_t because
// char may be signed: 0x89 would otherwise widen to 0xFFFFFF89 and spoil the higher bits. The
// caller must see that four bytes are there from `at`.
std::uint32_t U32(const std::string& s, std::size_t at) {
  auto b = [&](std::size_t i) { return std::uint32_t{static_cast<std::uint8_t>(s[at + i])}; };
  return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

// The high byte goes first and the cast keeps the low eight bits of each shift: 720 (0x2D0)
// becomes 00 00 02 D0.
void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

// The length counts the data alone, while the CRC covers type and data, so those two are joined
// before the sum is taken. Empty data, as in IEND, still gives a whole chunk of 12 bytes.
void PutChunk(std::string& out, const std::string& type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  PutU32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A rectangle of the canvas in pixels, with its rows packed at four bytes a pixel. `rgba` is empty
// when libpng could not open the frame's data.
struct DecodedFrame {
  int x = 0, y = 0, width = 0, height = 0;
  double shown_ms = 0;
  Bytes rgba;
};

// `plays` starts at -1 so that a file without an acTL chunk differs from one that says 0, which
// means looping for ever.
struct DecodedApng {
  int width = 0, height = 0, colour_type = 0, plays = -1;
  std::vector<DecodedFrame> frames;
};

// One frame's data as a PNG of its own, decoded by libpng.
Bytes DecodeStill(std::string ihdr, int width, int height, const std::string& plte, const std::string& data) {
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  // Width and height are the first eight bytes of IHDR. The other five, among them bit depth and
  // colour type, hold for every frame of the file and stay as they are.
  ihdr.replace(0, 8, header);
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", ihdr);
  // A palette has to stand before the IDAT that uses it. True-colour files have none, and `plte`
  // is then empty.
  if (!plte.empty()) PutChunk(png, "PLTE", plte);
  PutChunk(png, "IDAT", data);
  PutChunk(png, "IEND", "");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << image.message;
    return {};
  }
  // Set between the two calls, because beginning the read fills in the file's own format. Asking
  // for RGBA makes palette and true-colour frames comparable with RenderFrame, and PNG_IMAGE_SIZE
  // below depends on it.
  image.format = PNG_FORMAT_RGBA;
  Bytes rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) ADD_FAILURE() << image.message;
  return rgba;
}

// A still PNG file as RGBA; empty when it cannot be read.
Bytes ReadPngFile(const std::string& path) {
  std::optional<test::RgbaImage> image = test::ReadPngRgba(path);
  return image ? std::move(image->rgba) : Bytes{};
}

// Reads an APNG the way a browser must: every CRC right, sequence numbers
// counting up from 0 over fcTL and fdAT, the first frame in IDAT.
DecodedApng ReadApng(const std::string& file) {
  DecodedApng apng;
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
  std::string ihdr, plte, data;
  std::uint32_t sequence = 0;
  // Runs parallel to `apng.frames`: each fcTL adds an entry to both, and the IDAT or fdAT chunks
  // after it append to the last one, so a frame may be split over several chunks.
  std::vector<std::string> frame_data;
  // Starts behind the eight-byte signature. Twelve bytes are the smallest chunk: length, type and
  // CRC around no data.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = U32(file, at);
    const std::string type = file.substr(at + 4, 4);
    const std::string body = file.substr(at + 8, length);
    const std::string typed = file.substr(at + 4, 4 + length);
    EXPECT_EQ(U32(file, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())))
        << type;
    at += 12 + length;
    if (type == "IHDR") {
      ihdr = body;
      apng.width = static_cast<int>(U32(body, 0));
      apng.height = static_cast<int>(U32(body, 4));
      apng.colour_type = static_cast<std::uint8_t>(body[9]);
    } else if (type == "PLTE") {
      plte = body;
    } else if (type == "acTL") {
      // Players need acTL before the image data to know the file is animated. Its first four bytes
      // count the frames, and the number of plays follows them.
      EXPECT_TRUE(apng.frames.empty()) << "acTL after a frame";
      apng.plays = static_cast<int>(U32(body, 4));
    } else if (type == "fcTL") {
      // One counter serves fcTL and fdAT together, while IDAT carries no number. Three frames of
      // one data chunk each give fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
      EXPECT_EQ(U32(body, 0), sequence++);
      DecodedFrame frame;
      frame.width = static_cast<int>(U32(body, 4));
      frame.height = static_cast<int>(U32(body, 8));
      frame.x = static_cast<int>(U32(body, 12));
      frame.y = static_cast<int>(U32(body, 16));
      // The time shown is a fraction of a second made of two 16-bit numbers. A denominator of 0
      // stands for 100, so 3 over 0 is 30 ms.
      const int num = (static_cast<std::uint8_t>(body[20]) << 8) | static_cast<std::uint8_t>(body[21]);
      const int den = (static_cast<std::uint8_t>(body[22]) << 8) | static_cast<std::uint8_t>(body[23]);
      frame.shown_ms = 1000.0 * num / (den == 0 ? 100 : den);
      // Dispose 0 leaves the canvas as it is after the frame, and blend 0 overwrites pixels
      // instead of mixing them by alpha. Composite does just that and no more, so its pictures
      // hold only for these two values.
      EXPECT_EQ(body[24], 0) << "dispose";
      EXPECT_EQ(body[25], 0) << "blend";
      apng.frames.push_back(frame);
      frame_data.emplace_back();
    } else if (type == "IDAT") {
      EXPECT_EQ(apng.frames.size(), 1u) << "IDAT belongs to the first frame";
      if (!frame_data.empty()) frame_data.back() += body;
    } else if (type == "fdAT") {
      EXPECT_EQ(U32(body, 0), sequence++);
      EXPECT_GT(apng.frames.size(), 1u) << "fdAT in the first frame";
      // The first four bytes are the sequence number. Without them the rest is plain image data
      // that DecodeStill can put into an IDAT.
      if (!frame_data.empty()) frame_data.back() += body.substr(4);
    }
  }
  EXPECT_EQ(apng.plays, 0) << "loops for ever";
  // Decoding waits until the whole file is read, when each frame's pieces are together and the
  // palette is known.
  for (std::size_t i = 0; i < apng.frames.size(); ++i) {
    DecodedFrame& frame = apng.frames[i];
    frame.rgba = DecodeStill(ihdr, frame.width, frame.height, plte, frame_data[i]);
  }
  return apng;
}

// The pictures a viewer shows, one after each frame.
std::vector<Bytes> Composite(const DecodedApng& apng) {
  std::vector<Bytes> shown;
  // One canvas is carried from frame to frame, since a later frame holds only its own rectangle.
  // It starts transparent, so a first frame that left pixels out would not match an opaque
  // picture.
  Bytes canvas(static_cast<std::size_t>(apng.width) * apng.height * 4, 0);
  for (const DecodedFrame& frame : apng.frames) {
    // A frame that could not be decoded copies nothing, but a picture is still pushed for it,
    // which keeps the result in step with `apng.frames`.
    for (int y = 0; y < frame.height && !frame.rgba.empty(); ++y) {
      // Frame rows are packed to the frame's width, canvas rows to the file's. For a frame at x
      // 90, y 48 in a 720-pixel canvas, row 0 lands at byte (48 * 720 + 90) * 4 = 138600.
      std::copy_n(&frame.rgba[static_cast<std::size_t>(y) * frame.width * 4], frame.width * 4,
                  &canvas[(static_cast<std::size_t>(frame.y + y) * apng.width + frame.x) * 4]);
    }
    shown.push_back(canvas);
  }
  return shown;
}

// Light grey on black in the ROM font, the text colours in the DAC.
FrameCapture BlankFrame() {
  FrameCapture frame;
  // Even bytes are characters, odd bytes their attributes.
  for (std::size_t i = 0; i < frame.text.size(); i += 2) frame.text[i] = ' ', frame.text[i + 1] = 0x07;
  std::copy(content::kRomFont.begin(), content::kRomFont.end(), frame.font.begin());
  for (int colour = 0; colour < 16; ++colour) {
    // An attribute's colour reaches the DAC through a mapping, so the greys go where the renderer
    // will look them up. They run from 0 to 60, within the DAC's six bits, and all sixteen differ.
    const int entry = TextColourToDacIndex(colour);
    frame.dac[entry * 3] = frame.dac[entry * 3 + 1] = frame.dac[entry * 3 + 2] =
        static_cast<std::uint8_t>(colour * 4);
  }
  frame.cursor_start = 0x20;  // hidden
  return frame;
}

// A full block (character DBh lights all nine columns of its 16 lines).
FrameCapture WithBlock(FrameCapture frame, int column, int row) {
  // Two bytes a cell and 80 cells a row: column 10, row 3 is cell 250, bytes 500 and 501. The
  // frame is taken by value, so calls can be nested without touching the capture passed in.
  frame.text[2 * (row * 80 + column)] = 0xDB;
  frame.text[2 * (row * 80 + column) + 1] = 0x0F;
  return frame;
}

class ApngWriterTest : public test::InTempDir {};

TEST_F(ApngWriterTest, EachFrameHoldsWhatChangedAndStillFramesAddUp) {
  const FrameCapture blank = BlankFrame();
  const FrameCapture one = WithBlock(blank, 10, 3);
  const FrameCapture two = WithBlock(WithBlock(one, 2, 5), 70, 20);
  ASSERT_EQ(WriteApng("a.png", {{blank, 14}, {blank, 15}, {one, 14}, {two, 15}, {two, 14}}), std::nullopt);
  const DecodedApng apng = ReadApng(test::ReadFile("a.png"));
  EXPECT_EQ(apng.width, 720);
  EXPECT_EQ(apng.height, 400);
  EXPECT_EQ(apng.colour_type, 3) << "few colours: a palette";
  struct Expected {
    int x, y, width, height;
    double shown_ms;
    const FrameCapture* picture;
  };
  // Cells are 9 by 16 pixels. The last rectangle must enclose both new blocks: x from 2 * 9 = 18
  // to 71 * 9 = 639, y from 5 * 16 = 80 to 21 * 16 = 336. Identical neighbours are merged and
  // their times added, 14 + 15 and 15 + 14.
  const Expected expected[] = {
      {0, 0, 720, 400, 29, &blank},  // the whole first picture, with the identical one after it
      {90, 48, 9, 16, 14, &one},     // one cell: column 10, row 3
      {18, 80, 621, 256, 29, &two},  // from column 2, row 5 to column 70, row 20
  };
  ASSERT_EQ(apng.frames.size(), std::size(expected));
  const std::vector<Bytes> shown = Composite(apng);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DecodedFrame& frame = apng.frames[i];
    EXPECT_EQ(frame.x, expected[i].x) << i;
    EXPECT_EQ(frame.y, expected[i].y) << i;
    EXPECT_EQ(frame.width, expected[i].width) << i;
    EXPECT_EQ(frame.height, expected[i].height) << i;
    EXPECT_DOUBLE_EQ(frame.shown_ms, expected[i].shown_ms) << i;
    // The composed picture is compared, not the frame, so a change missing from a rectangle shows
    // up here.
    EXPECT_TRUE(shown[i] == RenderFrame(*expected[i].picture)) << "picture after frame " << i;
  }
}

TEST_F(ApngWriterTest, MoreThan256ColoursGiveTrueColourFrames) {
  FrameCapture first = BlankFrame();
  FrameCapture second = first;
  // Each line its own background colour: 400 colours in one picture.
  for (std::uint16_t line = 0; line < 400; ++line) {
    second.dac_writes.push_back({line, 0, static_cast<std::uint8_t>(line % 64),
                                 static_cast<std::uint8_t>(line / 64),
                                 static_cast<std::uint8_t>(63 - line % 64)});
  }
  ASSERT_EQ(WriteApng("many.png", {{first, 100}, {second, 100}}), std::nullopt);
  const DecodedApng apng = ReadApng(test::ReadFile("many.png"));
  // Type 2 is RGB without a palette, which could hold 256 entries at most. The file has one IHDR,
  // so the plain first picture is stored this way too.
  EXPECT_EQ(apng.colour_type, 2);
  ASSERT_EQ(apng.frames.size(), 2u);
  const std::vector<Bytes> shown = Composite(apng);
  EXPECT_TRUE(shown[0] == RenderFrame(first));
  EXPECT_TRUE(shown[1] == RenderFrame(second));
}

TEST_F(ApngWriterTest, LongStillFramesKeepTheirTime) {
  const FrameCapture blank = BlankFrame();
  // The two still captures add up to 80000 ms, more than a 16-bit numerator can hold in
  // thousandths (65535), yet they must come out as one frame. The block in the third capture ends
  // the still stretch.
  ASSERT_EQ(WriteApng("long.png", {{blank, 40000}, {blank, 40000}, {WithBlock(blank, 0, 0), 10}}),
            std::nullopt);
  const DecodedApng apng = ReadApng(test::ReadFile("long.png"));
  ASSERT_EQ(apng.frames.size(), 2u);
  EXPECT_DOUBLE_EQ(apng.frames[0].shown_ms, 80000);
}

TEST_F(ApngWriterTest, FailuresNameTheFile) {
  const std::optional<std::string> none = WriteApng("none.png", {});
  ASSERT_TRUE(none.has_value());
  EXPECT_NE(none->find("none.png"), std::string::npos) << *none;
  const std::optional<std::string> missing = WriteApng("no/such/dir/a.png", {{BlankFrame(), 10}});
  ASSERT_TRUE(missing.has_value());
  // The check stops at the colon, because the reason after it is the system's own wording.
  EXPECT_NE(missing->find("cannot write no/such/dir/a.png: "), std::string::npos) << *missing;
}

// zepa-run's apng command: the frames of the next N milliseconds.
TEST(ZepaRunApngTest, RecordsTheFramesOfTheGivenTime) {
  const std::string dir = test::ScratchRoot() + "/apng_run";
  // The reference picture is taken at 200 + 1000 ms, the moment at which both recordings below
  // end.
  test::RunZepaRunIn(dir + "/reference", "zepaapp", "wait 1200\npng at1200.png\nkey Esc\n");
  const Bytes at_end = ReadPngFile(dir + "/reference/at1200.png");
  // The logo builds up; the recording stops at its time even when the script runs on past it.
  for (const char* script : {"wait 200\napng 1000 build up.png\nwait 1000\nkey Esc\n",
                             "wait 200\napng 1000 build up.png\nwait 600\nwait 900\nkey Esc\n"}) {
    // In the first script the wait ends together with the recording. In the second the recording
    // ends 400 ms into the 900 ms wait, so it has to stop in the middle of a command. The file
    // name holds a space and must be taken whole.
    const test::ZepaRunResult r = test::RunZepaRunIn(dir + "/run", "zepaapp", script);
    EXPECT_EQ(r.err, "") << script;
    const DecodedApng apng = ReadApng(test::ReadFile(dir + "/run/build up.png"));
    ASSERT_GT(apng.frames.size(), 3u) << script;
    double total_ms = 0;
    for (const DecodedFrame& frame : apng.frames) total_ms += frame.shown_ms;
    EXPECT_DOUBLE_EQ(total_ms, 1000) << script;
    EXPECT_TRUE(Composite(apng).back() == at_end) << script << ": the picture shown at the recording's end";
  }
}

TEST(ZepaRunApngTest, KeysDuringTheRecordingAreInIt) {
  const std::string dir = test::ScratchRoot() + "/apng_keys";
  // The position menu's light bar moves down while the recording runs.
  const test::ZepaRunResult r = test::RunZepaRunIn(
      dir, "zepaapp",
      "idle\nkey Enter\nidle\nwait 300\npng before.png\napng 600 m.png\nwait 200\nkey Down\nwait 200\n"
      "key Down\nwait 200\npng after.png\nkey Esc\n");
  EXPECT_EQ(r.err, "");
  const std::vector<Bytes> shown = Composite(ReadApng(test::ReadFile(dir + "/m.png")));
  ASSERT_FALSE(shown.empty());
  const Bytes before = ReadPngFile(dir + "/before.png"), after = ReadPngFile(dir + "/after.png");
  // Without this the two checks below could pass on a menu that never moved. The pictures were
  // taken just before the recording and at its end, after three waits of 200 ms.
  EXPECT_FALSE(before == after);
  EXPECT_TRUE(shown.front() == before);
  EXPECT_TRUE(shown.back() == after);
}

// The peak memory of a zepa-run, in KiB, from the kernel's accounting of the child.
long PeakKib(const std::string& dir, const std::string& script) {
  // The child is reaped with wait4, which returns the usage of that one process; figures for all
  // children together would mix the runs.
  const pid_t pid = test::StartZepaRunIn(dir, {"zepamag"}, script);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 125) << status;
  return usage.ru_maxrss;
}

// A long recording keeps little in memory: the frames wait compressed in a
// temporary file until the end, not as captures.
TEST(ZepaRunApngTest, ALongRecordingKeepsLittleInMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep freed memory for a while";
#endif
  const std::string dir = test::ScratchRoot() + "/apng_long";
  // The contents menu, still: one frame in the file, 70 captures a second.
  const std::string menu = "idle\nkey Enter\nidle\n";
  const long short_run = PeakKib(dir, menu + "apng 2000 a.png\nwait 2000\n");
  const long long_run = PeakKib(dir, menu + "apng 60000 a.png\nwait 60000\n");
  // Taking the difference cancels what the program needs in any case. The longer run makes about
  // 58 * 70 = 4060 more captures, so 16 MiB leaves some 4100 bytes for each. The text cells alone
  // take 80 * 25 * 2 = 4000, so keeping captures with their font and DAC would go past the limit.
  EXPECT_LT(long_run - short_run, 16 * 1024) << short_run << " KiB for 2 s, " << long_run << " KiB for 60 s";
  // Both runs write a.png, so this reads the 60-second one.
  EXPECT_EQ(ReadApng(test::ReadFile(dir + "/a.png")).frames.size(), 1u);
}

TEST(ZepaRunApngTest, BadApngLinesAreRefusedBeforeAnythingRuns) {
  // In turn: no arguments, no file name, a time that is no number, a time of zero, and one that is
  // too large.
  for (const char* line : {"apng", "apng 100", "apng x a.png", "apng 0 a.png", "apng 1234567890 a.png"}) {
    const std::string dir = test::ScratchRoot() + "/apng_bad";
    const test::ZepaRunResult r = test::RunZepaRunIn(dir, "zepaapp", std::string("idle\n") + line + "\n");
    EXPECT_EQ(r.code, 125) << line;
    // The bad line is the script's second. The empty output checked below shows that the valid
    // `idle` before it did not run either.
    EXPECT_NE(r.err.find("script.txt:2: "), std::string::npos) << line << ": " << r.err;
    EXPECT_EQ(r.out, "") << line;
  }
}

TEST(ZepaRunLimitTest, ALimitPastWhatTheClockCountsIsRefused) {
  const std::string dir = test::ScratchRoot() + "/max_ms";
  // 2^63 - 1 dots of the 28.322 MHz clock are 325661042188220 whole milliseconds.
  const test::ZepaRunResult too_far = test::RunZepaRunIn(dir, "--max-ms 325661042188221 zepaapp", "idle\n");
  EXPECT_EQ(too_far.code, 125);
  EXPECT_EQ(too_far.out, "");
  EXPECT_NE(too_far.err.find("325661042188221"), std::string::npos) << too_far.err;
  // The limit above fits in 64 bits and is refused only for the clock's sake; this one is too
  // large for a 64-bit number at all.
  const test::ZepaRunResult huge =
      test::RunZepaRunIn(dir, "--max-ms 99999999999999999999999 zepaapp", "idle\n");
  EXPECT_EQ(huge.code, 125);
  EXPECT_EQ(huge.out, "");
  // The largest limit accepted. The exit code is 125 here as well, so it is the output that tells
  // a run which reached the key prompt from a refusal, which prints nothing there.
  const test::ZepaRunResult longest = test::RunZepaRunIn(dir, "--max-ms 325661042188220 zepaapp", "idle\n");
  EXPECT_EQ(longest.code, 125);
  EXPECT_NE(longest.out.find("ms: waiting for a key"), std::string::npos) << longest.out << longest.err;
}

}  // namespace
}  // namespace zepa
