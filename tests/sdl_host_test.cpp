// The window host: the real programs in a real window on an Xvfb server,
// driven with xdotool and compared with the headless runner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/programs.h"
#include "host/sdl/sdl_window.h"
#include "host/sdl/sharp_scaler.h"
#include "platform/machine.h"
#include "platform/renderer.h"
#include "tests/png_file.h"
#include "tests/program_opening.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// ---------------------------------------------------------------- the real window

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd,
            const fs::path& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) dup2(out, STDOUT_FILENO), dup2(out, STDERR_FILENO);
  const int nothing = open("/dev/null", O_RDONLY);
  if (nothing >= 0) dup2(nothing, STDIN_FILENO);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// The pid an X server wrote into display n's lock file, or -1.
pid_t LockHolder(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = -1;
  return (lock >> pid) ? static_cast<pid_t>(pid) : -1;
}

// An Xvfb server on the first free display number from :97 on. Tests (and
// other test runs) may start servers at the same moment: a display counts as
// ours only once its lock file names our server.
class XServer {
 public:
  XServer(const fs::path& dir) {
    for (int n = 97; n <= 120 && display_.empty(); ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string name = ":" + std::to_string(n);
      pid_ =
          Spawn({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, {}, dir / "xvfb.log");
      for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {  // that number was taken after all
          pid_ = -1;
          break;
        }
        if (LockHolder(n) == pid_ &&
            Capture("DISPLAY=" + name + " xdotool getdisplaygeometry >/dev/null 2>&1 && echo up") == "up\n") {
          display_ = name;
          break;
        }
        std::this_thread::sleep_for(milliseconds(50));
      }
      if (display_.empty()) Stop();
    }
  }
  ~XServer() { Stop(); }
  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string display_;
  pid_t pid_ = -1;
};

std::optional<std::vector<std::uint8_t>> ReadPng(const fs::path& path) {
  std::optional<test::RgbaImage> image = test::ReadPngRgba(path.string());
  if (!image || image->width != kPictureWidth || image->height != kPictureHeight) return std::nullopt;
  return std::move(image->rgba);
}

// A block of text cells left out of a comparison (1-based, inclusive).
struct CellBox {
  int x1, y1, x2, y2;
  bool Holds(int px, int py) const {
    const int cx = px / 9 + 1, cy = py / 16 + 1;
    return cx >= x1 && cx <= x2 && cy >= y1 && cy <= y2;
  }
};

int PixelsDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                    std::optional<CellBox> skip = std::nullopt) {
  int differing = 0;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      if (skip && skip->Holds(x, y)) continue;
      const std::size_t at = (static_cast<std::size_t>(y) * kPictureWidth + x) * 4;
      if (a[at] != b[at] || a[at + 1] != b[at + 1] || a[at + 2] != b[at + 2]) ++differing;
    }
  }
  return differing;
}

bool SendDeleteWindow(const std::string& display, unsigned long window);

// One program in the window host on its own X server, in its own directory.
class LiveRun {
 public:
  LiveRun(const std::string& program, const fs::path& dir, const std::string& display,
          std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"})
      : program_(program), dir_(dir), display_(display) {
    env.push_back("DISPLAY=" + display);
    env.push_back("ZEPA_HOST=sdl");
    pid_ = Spawn({std::string(ZEPA_BINARY_DIR) + "/host/" + program}, env, dir, dir / "program.log");
  }
  ~LiveRun() {
    if (pid_ > 0 && !exit_code_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The program's window id, once it is mapped; "" after `timeout`.
  std::string Window(milliseconds timeout = milliseconds(10000)) {
    if (!window_.empty()) return window_;
    const auto until = steady_clock::now() + timeout;
    while (steady_clock::now() < until) {
      std::string found = Capture(Xdo("search --onlyvisible --name '^" + program_ + "$'"));
      if (const auto end = found.find('\n'); end != std::string::npos) found.resize(end);
      if (!found.empty()) return window_ = found;
      std::this_thread::sleep_for(milliseconds(100));
    }
    return {};
  }

  // Real key presses, through the X server's test extension into the focused window.
  void Keys(const std::string& keys) {
    std::system(Xdo("windowfocus --sync " + Window() + " key --delay 60 " + keys).c_str());
  }

  // Takes Ctrl+F5 screenshots (at least one) until one equals `expected` outside `skip`,
  // or `timeout` passes. Returns the pixels that still differed in the last one.
  int WaitForPicture(const std::vector<std::uint8_t>& expected, std::optional<CellBox> skip,
                     milliseconds timeout) {
    int differing = -1;
    const auto until = steady_clock::now() + timeout;
    while (!Ended(milliseconds(0))) {
      if (const std::optional<std::vector<std::uint8_t>> shot = Screenshot()) {
        differing = PixelsDiffering(*shot, expected, skip);
        if (differing == 0) return 0;
      }
      if (steady_clock::now() >= until) break;
      std::this_thread::sleep_for(milliseconds(400));
    }
    return differing;
  }

  // The 720x400 original of a Ctrl+F5 screenshot.
  std::optional<std::vector<std::uint8_t>> Screenshot() {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d-720x400.png", program_.c_str(), ++shots_);
    Keys("ctrl+F5");
    const fs::path path = dir_ / name;
    // Until the writer has finished the file (a slower build takes longer), for at most 3 s.
    for (int i = 0; i < 120; ++i) {
      if (fs::exists(path)) {
        if (std::optional<std::vector<std::uint8_t>> picture = ReadPng(path)) return picture;
      }
      std::this_thread::sleep_for(milliseconds(25));
    }
    return std::nullopt;
  }
  // The picture as shown of the newest screenshot: its size.
  std::optional<std::pair<int, int>> ShownSize() const {
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d.png", program_.c_str(), shots_);
    const std::optional<test::RgbaImage> image = test::ReadPngRgba((dir_ / name).string());
    if (!image) return std::nullopt;
    return std::pair<int, int>(image->width, image->height);
  }

  // Stops the program (every thread) or lets it go on.
  void Pause(bool stopped) { kill(pid_, stopped ? SIGSTOP : SIGCONT); }

  // Sends WM_DELETE_WINDOW, as a window manager's close button does.
  bool CloseWindow() { return SendDeleteWindow(display_, std::stoul(Window())); }

  bool Ended(milliseconds timeout) {
    if (exit_code_) return true;
    const auto until = steady_clock::now() + timeout;
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      }
      std::this_thread::sleep_for(milliseconds(20));
    } while (steady_clock::now() < until);
    return false;
  }
  std::optional<int> exit_code() const { return exit_code_; }
  std::string Log() const { return test::ReadFile(dir_ / "program.log"); }

 private:
  std::string Xdo(const std::string& args) const {
    return "DISPLAY=" + display_ + " xdotool " + args + " 2>/dev/null";
  }
  std::string program_;
  fs::path dir_;
  std::string display_;
  pid_t pid_ = -1;
  std::string window_;
  int shots_ = 0;
  std::optional<int> exit_code_;
};

// The picture zepa-run gives for a key script.
std::optional<std::vector<std::uint8_t>> HeadlessPicture(const std::string& program,
                                                         const std::string& script, const fs::path& dir,
                                                         const std::string& name) {
  const fs::path script_path = dir / (name + ".script");
  // The picture is the last frame displayed: give the one that shows the screen as it now stands time to end.
  std::ofstream(script_path) << script << "wait 100\npng " << (dir / (name + ".png")).string() << "\n";
  const std::string command = std::string(ZEPA_BINARY_DIR) + "/host/zepa-run " + program + " " +
                              script_path.string() + " >/dev/null 2>&1";
  std::system(command.c_str());
  return ReadPng(dir / (name + ".png"));
}

class WindowHostTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed; the window tests need it";
    }
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("zepa-sdl-" + test + "-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    server_.emplace(dir_);
    if (server_->display().empty()) GTEST_SKIP() << "no free display number for Xvfb in :97-:120";
  }
  void TearDown() override {
    server_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  void RequireProgram(const std::string& name) { ASSERT_TRUE(ProgramByName(name)) << name; }
  fs::path dir_;
  std::optional<XServer> server_;
};

// Generous: the test machine may be busy with other tests.
constexpr milliseconds kToGeneratorPrompt{45000};
constexpr milliseconds kToNextScreen{12000};
// The generator's selected entry pulses its text through colours; the marks beside it do not.
constexpr CellBox kPulsingModderText{29, 18, 55, 18};
// So does the Enter prompt on the bottom row.
constexpr CellBox kPulsingPrompt{1, 25, 80, 25};
// Past the logo animation, the Enter prompt and the menu's fade-in.
constexpr const char* kGeneratorMenuScript = "idle\nkey Enter\nidle\n";

TEST_F(WindowHostTest, GeneratorMenuLooksAsHeadlessAndEnterMarksTheEntryThenClosingEndsWith255) {
  RequireProgram("zepaapp");
  const auto prompt = HeadlessPicture("zepaapp", "idle\n", dir_, "prompt");
  const auto menu = HeadlessPicture("zepaapp", kGeneratorMenuScript, dir_, "menu");
  const auto marked =
      HeadlessPicture("zepaapp", std::string(kGeneratorMenuScript) + "key Enter\nidle\n", dir_, "marked");
  ASSERT_TRUE(prompt && menu && marked) << "zepa-run gave no picture";
  ASSERT_GT(PixelsDiffering(*menu, *marked, kPulsingModderText), 0) << "the marks must show in the picture";

  LiveRun run("zepaapp", dir_, server_->display());
  ASSERT_FALSE(run.Window().empty()) << run.Log();
  // The logo animation takes its 20 seconds; then the prompt waits for Enter.
  ASSERT_EQ(run.WaitForPicture(*prompt, kPulsingPrompt, kToGeneratorPrompt), 0)
      << "the window never showed the headless Enter prompt\n"
      << run.Log();
  run.Keys("Return");
  ASSERT_EQ(run.WaitForPicture(*menu, kPulsingModderText, kToNextScreen), 0)
      << "the window never showed the headless menu picture";
  EXPECT_EQ(run.ShownSize(), std::make_pair(960, 720)) << "the screenshot as shown is the window's picture";

  run.Keys("Return");
  EXPECT_EQ(run.WaitForPicture(*marked, kPulsingModderText, kToNextScreen), 0)
      << "Enter did not mark the modder entry";

  ASSERT_TRUE(run.CloseWindow());
  ASSERT_TRUE(run.Ended(milliseconds(5000))) << "closing the window did not end the program";
  EXPECT_EQ(run.exit_code(), 255) << run.Log();
}

TEST_F(WindowHostTest, AFormTypedInOneBurstArrivesWholeInTheApplicationFile) {
  const auto prompt = HeadlessPicture("zepaapp", "idle\n", dir_, "prompt");
  const auto form =
      HeadlessPicture("zepaapp", std::string(kGeneratorMenuScript) + "key Esc\nidle\n", dir_, "form");
  ASSERT_TRUE(prompt && form) << "zepa-run gave no picture";
  LiveRun run("zepaapp", dir_, server_->display(), {"SDL_AUDIODRIVER=dummy", "ZEPA_STATS=1"});
  ASSERT_FALSE(run.Window().empty()) << run.Log();
  ASSERT_EQ(run.WaitForPicture(*prompt, kPulsingPrompt, kToGeneratorPrompt), 0) << run.Log();
  int keys = 2;  // Return and Escape, then the burst
  run.Keys("Return");
  std::this_thread::sleep_for(milliseconds(1500));
  run.Keys("Escape");  // the application with no position chosen
  ASSERT_EQ(run.WaitForPicture(*form, std::nullopt, kToNextScreen), 0) << "no personal form";

  // Every key event at once, far more than the BIOS's 15-key buffer holds:
  // one xdotool run presses all the answers' keys and the Enters between them.
  std::string burst =
      "DISPLAY=" + server_->display() + " xdotool windowfocus --sync " + run.Window() + " key --delay 0";
  for (const char* answer : test::kPersonalFormAnswers) {
    for (const char* c = answer; *c != 0; ++c) {
      switch (*c) {
        case ' ':
          burst += " space";
          break;
        case '@':
          burst += " at";
          break;
        case '.':
          burst += " period";
          break;
        case ',':
          burst += " comma";
          break;
        case '-':
          burst += " minus";
          break;
        default:
          burst += std::string(" ") + *c;
      }
    }
    burst += " Return";
    keys += static_cast<int>(std::string(answer).size()) + 1;
  }
  run.Pause(true);
  std::system((burst + " 2>/dev/null").c_str());
  run.Pause(false);

  const fs::path app_file = dir_ / "ZZ-zepa.app";
  std::string file;
  for (int i = 0; i < 100 && file.find("EX 01234 Examplia") == std::string::npos; ++i) {
    std::this_thread::sleep_for(milliseconds(200));
    file = fs::exists(app_file) ? test::ReadFile(app_file) : "";
  }
  std::size_t at = file.find("[handle]");
  ASSERT_NE(at, std::string::npos) << file << run.Log();
  for (const std::string line : {"ZZ - Zed Zebra the Third", "Zoe Quentin Public",
                                 "zed.zebra@zepa.example.org", "voice: 555-0142 dat: 555-0199",
                                 "12 Sample Lane, Flat 3", "Exampleton Upper Town", "EX 01234 Examplia"}) {
    const std::size_t next = file.find("\n" + line + "\r\n", at);
    EXPECT_NE(next, std::string::npos) << line << " in\n" << file;
    if (next != std::string::npos) at = next;
  }
  ASSERT_TRUE(run.CloseWindow());
  EXPECT_TRUE(run.Ended(milliseconds(5000)));
  // ZEPA_STATS counts every key of the burst, and times each to its picture.
  const std::string log = run.Log();
  EXPECT_NE(log.find(", " + std::to_string(keys) + " keys, "), std::string::npos) << keys << " keys:\n"
                                                                                  << log;
  EXPECT_NE(log.find("key to picture for " + std::to_string(keys) + " keys"), std::string::npos) << log;
}

struct EndCase {
  const char* name;
  const char* program;
  bool ctrl_break;  // else the window is closed
  const char* audio_driver = "dummy";
};

class WindowHostEndTest : public WindowHostTest, public testing::WithParamInterface<EndCase> {};

// Early on: the generator's logo animation, the reader's raster band.
TEST_P(WindowHostEndTest, EndsWith255DuringItsOpening) {
  RequireProgram(GetParam().program);
  const std::string driver = GetParam().audio_driver;
  LiveRun run(GetParam().program, dir_, server_->display(), {"SDL_AUDIODRIVER=" + driver});
  ASSERT_FALSE(run.Window().empty()) << run.Log();
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_FALSE(run.Ended(milliseconds(0))) << run.Log();
  if (GetParam().ctrl_break) {
    run.Keys("ctrl+Pause");
  } else {
    ASSERT_TRUE(run.CloseWindow());
  }
  ASSERT_TRUE(run.Ended(milliseconds(5000))) << "the program did not end";
  EXPECT_EQ(run.exit_code(), 255) << run.Log();
  // Without a sound device the program runs silent, saying so once.
  const std::string log = run.Log();
  const std::size_t said = log.find("no sound");
  EXPECT_EQ(said != std::string::npos, driver != "dummy") << log;
  if (said != std::string::npos) {
    EXPECT_EQ(log.find("no sound", said + 1), std::string::npos) << log;
  }
  // Every line is the program's own: nothing from the sound library.
  for (std::size_t at = 0; at < log.size(); at = log.find('\n', at) + 1) {
    EXPECT_EQ(
        log.compare(at, std::string(GetParam().program).size() + 2, std::string(GetParam().program) + ": "),
        0)
        << log;
    if (log.find('\n', at) == std::string::npos) break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowHostEndTest,
    testing::Values(EndCase{"GeneratorCtrlBreak", "zepaapp", true},
                    EndCase{"GeneratorWindowClosed", "zepaapp", false},
                    EndCase{"ReaderCtrlBreak", "zepamag", true},
                    EndCase{"ReaderWindowClosed", "zepamag", false},
                    EndCase{"ReaderWithoutASoundDevice", "zepamag", true, "nosuchdriver"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the reader, with sound

// Peak sample of each 100 ms of 48000 Hz stereo 16-bit sound.
std::vector<int> PeaksPerTenthSecond(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<int> peaks;
  constexpr int kSamplesPerTenth = 48000 / 10 * 2;
  std::vector<std::int16_t> block(kSamplesPerTenth);
  while (in.read(reinterpret_cast<char*>(block.data()), block.size() * sizeof(std::int16_t))) {
    int peak = 0;
    for (std::int16_t v : block) peak = std::max(peak, std::abs(static_cast<int>(v)));
    peaks.push_back(peak);
  }
  return peaks;
}

constexpr milliseconds kToReaderMenu{15000};
// Long enough for the intro's fade-in to end and the raster band to wait for a key.
constexpr milliseconds kIntroSettles{2500};
// Past the intro's raster band (any key ends it) to the contents menu.
constexpr const char* kReaderMenuScript = "wait 3000\nkey Enter\nidle\n";

// Presses `key` once (pressing again could undo it) and waits for the window to show `expected`.
bool PressAndSee(LiveRun& run, const std::string& key, const std::vector<std::uint8_t>& expected,
                 milliseconds timeout = kToNextScreen) {
  run.Keys(key);
  return run.WaitForPicture(expected, std::nullopt, timeout) == 0;
}

TEST_F(WindowHostTest, ReaderMenuAndPageLookAsHeadlessAndTheMusicFadesToSilenceAtTheEnd) {
  RequireProgram("zepamag");
  const auto menu = HeadlessPicture("zepamag", kReaderMenuScript, dir_, "menu");
  const auto page =
      HeadlessPicture("zepamag", std::string(kReaderMenuScript) + "key Enter\nidle\n", dir_, "page");
  const auto scrolled = HeadlessPicture(
      "zepamag", std::string(kReaderMenuScript) + "key Enter\nidle\nkey PgDn\nidle\n", dir_, "scrolled");
  ASSERT_TRUE(menu && page && scrolled) << "zepa-run gave no picture";

  const fs::path sound = dir_ / "sound.raw";
  LiveRun run("zepamag", dir_, server_->display(),
              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
  ASSERT_FALSE(run.Window().empty()) << run.Log();
  std::this_thread::sleep_for(kIntroSettles);
  ASSERT_TRUE(PressAndSee(run, "Return", *menu, kToReaderMenu)) << "no contents menu\n" << run.Log();
  ASSERT_TRUE(PressAndSee(run, "Return", *page)) << "Enter did not open the page";
  ASSERT_TRUE(PressAndSee(run, "Next", *scrolled)) << "PgDn did not scroll the page a line";
  ASSERT_TRUE(PressAndSee(run, "Escape", *menu)) << "Esc did not return to the menu";
  std::this_thread::sleep_for(milliseconds(1000));
  run.Keys("Escape");  // the exit screen, and the music fades out
  ASSERT_TRUE(run.Ended(milliseconds(10000))) << "the reader did not end after Esc";
  EXPECT_EQ(run.exit_code(), 0) << run.Log();

  const std::vector<int> peaks = PeaksPerTenthSecond(sound);
  ASSERT_GT(peaks.size(), 40u) << "too little sound was written";
  const int loudest = *std::max_element(peaks.begin(), peaks.end());
  EXPECT_GT(loudest, 2000) << "the music was not heard";
  for (std::size_t i = peaks.size() - 3; i < peaks.size(); ++i) {
    EXPECT_LT(peaks[i], loudest / 100)
        << "still sounding " << (peaks.size() - i) * 100 << " ms before the end";
  }
}

TEST_F(WindowHostTest, ReaderLeavesAltEnterToTheHostAndEndsWith255WhenClosedWhileMusicPlays) {
  RequireProgram("zepamag");
  const auto menu = HeadlessPicture("zepamag", kReaderMenuScript, dir_, "menu");
  ASSERT_TRUE(menu) << "zepa-run gave no picture";
  const fs::path sound = dir_ / "sound.raw";
  LiveRun run("zepamag", dir_, server_->display(),
              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound.string()});
  ASSERT_FALSE(run.Window().empty()) << run.Log();
  std::this_thread::sleep_for(kIntroSettles);
  ASSERT_TRUE(PressAndSee(run, "Return", *menu, kToReaderMenu)) << "no contents menu\n" << run.Log();
  std::this_thread::sleep_for(milliseconds(1500));
  const std::vector<int> peaks = PeaksPerTenthSecond(sound);
  ASSERT_FALSE(peaks.empty());
  EXPECT_GT(*std::max_element(peaks.begin(), peaks.end()), 2000) << "the music was not playing";

  // Alt+Enter is the host's (fullscreen, where a window manager grants it): Enter must not reach the menu.
  run.Keys("alt+Return");
  std::this_thread::sleep_for(milliseconds(700));
  EXPECT_EQ(run.WaitForPicture(*menu, std::nullopt, milliseconds(0)), 0) << "Alt+Enter opened a page";

  ASSERT_TRUE(run.CloseWindow());
  ASSERT_TRUE(run.Ended(milliseconds(5000))) << "closing the window did not end the reader";
  EXPECT_EQ(run.exit_code(), 255) << run.Log();
}

// ---------------------------------------------------------------- the drawing paths, in this process

// What a w x h output must show of `frame`: the picture scaled sharp into its
// 4:3 place, black around it (RGB only; alpha is the display's business).
std::vector<std::uint8_t> ExpectedOutput(const FrameCapture& frame, int w, int h) {
  SDL_PixelFormat* rgba = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
  const PixelLayout layout = LayoutOf(*rgba).value();
  SDL_FreeFormat(rgba);
  const SDL_Rect place = PictureRect(w, h, ScaleMode::kAspect);
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(place.w) * place.h * 4);
  SharpScaler(kPictureWidth, kPictureHeight, place.w, place.h, layout)
      .ScaleAll(RenderFrame(frame).data(), scaled.data(), place.w * 4);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < place.h; ++y) {
    std::copy_n(scaled.begin() + static_cast<std::ptrdiff_t>(y) * place.w * 4, place.w * 4,
                out.begin() + (static_cast<std::ptrdiff_t>(place.y + y) * w + place.x) * 4);
  }
  return out;
}

int OutputPixelsDiffering(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  int differing = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return differing;
}

class DrawingPathTest : public WindowHostTest {
 protected:
  void SetUp() override {
    WindowHostTest::SetUp();
    if (IsSkipped()) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Quit();
    WindowHostTest::TearDown();
  }
};

// Through OpenGL (Mesa's llvmpipe where there is no GPU, as a GPU would be
// used) the painter's output goes into a texture of the window's size,
// changed rectangles only; through SDL's window surface straight into the
// window's memory. Either way, read back from the display's side, the
// output is the picture scaled sharp, after a run of partial updates over
// the intro's moving band and after a repaint.
TEST_F(DrawingPathTest, TheOutputReadBackIsThePictureScaledSharpThroughATextureOrTheWindowSurface) {
  const std::vector<FrameCapture> frames = test::ProgramOpening("zepamag", 230);
  ASSERT_EQ(frames.size(), 230u);
  struct Case {
    const char* driver;  // SDL_RENDER_DRIVER; nullptr: the host's own choice
    const char* drawn_through;
  } const cases[] = {{"opengl", "opengl"}, {nullptr, "window surface"}};
  for (const Case& c : cases) {
    if (c.driver) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.driver);
    } else {
      SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    SdlWindow window("zepamag", ScaleMode::kAspect);
    ASSERT_TRUE(window.ok()) << window.error();
    if (window.RendererName() != c.drawn_through) {
      ADD_FAILURE() << "asked for " << (c.driver ? c.driver : "the default") << ", drawn through the "
                    << window.RendererName();
      continue;
    }
    int presented = 0;
    for (std::size_t i = 200; i < frames.size(); ++i) presented += window.Present(frames[i]);
    EXPECT_GT(presented, 20) << c.drawn_through << ": the band moves every frame";
    std::optional<SdlWindow::Output> out = window.ReadOutput();
    ASSERT_TRUE(out) << c.drawn_through << ": " << SDL_GetError();
    EXPECT_EQ(out->w, 960) << c.drawn_through;
    EXPECT_EQ(out->h, 720) << c.drawn_through;
    const std::vector<std::uint8_t> expected = ExpectedOutput(frames.back(), out->w, out->h);
    EXPECT_EQ(OutputPixelsDiffering(out->rgba, expected), 0) << c.drawn_through << ", after partial updates";
    window.Repaint();
    out = window.ReadOutput();
    ASSERT_TRUE(out) << c.drawn_through;
    EXPECT_EQ(OutputPixelsDiffering(out->rgba, expected), 0) << c.drawn_through << ", after a repaint";
  }
}

}  // namespace
}  // namespace zepa

// Xlib last: its macros (None, Bool, Status) would break the test macros above.
#include <X11/Xlib.h>

namespace zepa {
namespace {

bool SendDeleteWindow(const std::string& display, unsigned long window) {
  ::Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

}  // namespace
}  // namespace zepa
