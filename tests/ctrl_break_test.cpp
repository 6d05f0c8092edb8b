// Ctrl-Break at every kind of wait ends either program with 255, and the
// music never outlives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "host/headless/headless_session.h"
#include "host/programs.h"
#include "tests/test_support.h"

namespace zepa {
namespace {

// Scratch space of this process alone: builds may run the same tests at once.
using test::ScratchRoot;

// One wait to interrupt. The name also names the case's scratch directory, so two cases must not
// share one.
struct BreakCase {
  const char* name;
  const char* program;
  // Brings the program to the wait where Ctrl-Break is pressed.
  std::function<void(HeadlessSession&)> reach;
};

// Leaves the opening screen with Enter. Later reader cases start from here, so a change moves the
// point they interrupt as well.
void IntoReaderMenu(HeadlessSession& s) {
  s.Idle();
  s.Press("Enter");
}

void IntoGeneratorMenu(HeadlessSession& s) {
  s.Idle();
  s.Press("Enter");
}

const BreakCase kCases[] = {
    {"reader_raster_band", "zepamag", [](HeadlessSession& s) { s.Idle(); }},
    {"reader_start_fade", "zepamag",
     [](HeadlessSession& s) {
       s.Idle();
       s.Key("Enter");
       s.Wait(1200);
     }},
    {"reader_menu", "zepamag", IntoReaderMenu},
    {"reader_page_fade", "zepamag",
     [](HeadlessSession& s) {
       IntoReaderMenu(s);
       s.Key("Enter");
       s.Wait(300);
     }},
    {"reader_page", "zepamag",
     [](HeadlessSession& s) {
       IntoReaderMenu(s);
       s.Press("Enter");
     }},
    {"reader_list_page", "zepamag",
     [](HeadlessSession& s) {
       IntoReaderMenu(s);
       s.Press("Down");
       s.Press("Enter");
     }},
    {"generator_logo", "zepaapp", [](HeadlessSession& s) { s.Wait(6000); }},
    {"generator_prompt", "zepaapp", [](HeadlessSession& s) { s.Idle(); }},
    {"generator_menu_fade", "zepaapp",
     [](HeadlessSession& s) {
       s.Idle();
       s.Key("Enter");
       s.Wait(300);
     }},
    {"generator_menu", "zepaapp", IntoGeneratorMenu},
    {"generator_field", "zepaapp",
     [](HeadlessSession& s) {
       IntoGeneratorMenu(s);
       // Esc comes before the typing, and the text is left without Enter, so the break arrives in
       // a half-filled field.
       s.Press("Esc");
       s.Type("half a han");
     }},
};

class CtrlBreakTest : public ::testing::TestWithParam<BreakCase> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(ScratchRoot()) / (std::string("ctrl_break_") + GetParam().name);
    // Leftovers of an earlier run would make the final check for an empty directory fail.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // Entered only once the directory exists, which is why the member is optional.
    in_dir_.emplace(dir_);
  }
  void TearDown() override { in_dir_.reset(); }
  std::filesystem::path dir_;
  std::optional<test::CurrentDirectory> in_dir_;
};

TEST_P(CtrlBreakTest, EndsWith255AndStopsTheMusic) {
  std::optional<ProgramFn> program = ProgramByName(GetParam().program);
  // Stops before the dereference below if the name is unknown.
  ASSERT_TRUE(program) << GetParam().program;
  HeadlessSession s(*program);
  GetParam().reach(s);
  // Without this check, a program that had already ended by itself could pass for one ended by the
  // break.
  ASSERT_FALSE(s.Ended()) << "ended before the break";
  s.Key("CtrlBreak");
  // The exit code and the sound status are read after the program has finished.
  s.RunToEnd();
  EXPECT_EQ(s.ExitCode(), 255);
  EXPECT_NE(s.machine().sound().Status(), MusicStatus::kPlaying);
  // A fade still counts as music outliving the program, so both states are ruled out.
  EXPECT_NE(s.machine().sound().Status(), MusicStatus::kFading);
  // The program runs with dir_ as its current directory, so a file written under a relative name
  // would show up here.
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "nothing is written on the way out";
}

INSTANTIATE_TEST_SUITE_P(EveryWait, CtrlBreakTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zepa
