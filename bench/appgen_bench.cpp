// A whole application in zepaapp on the headless host: logo, menu with every
// position, all four forms filled, the file written, the closing screens.
// Reports machine time against wall time and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "appgen/generator.h"
#include "host/headless/headless_session.h"

namespace zepa {
namespace {

void Answer(HeadlessSession& s, std::string_view text) {
  s.Type(text);
  s.Press("Enter");
}

// Returns the machine time the run took.
Dots RunWholeApplication() {
  HeadlessSession s(RunGenerator);
  s.Idle();
  s.Press("Enter");  // the start prompt
  s.Press("Enter");  // modder
  s.Press("Down");
  s.Press("Enter");  // artist
  s.Press("Down");
  s.Press("Enter");  // coder
  s.Press("Esc");
  for (std::string_view a : {"Mr Byte", "MB", "Jo Q. Public", "mrbyte@example.org", "555-0142", "555-0199",
                             "12 Sample Lane", "Exampleton", "EX 01234"}) {
    Answer(s, a);
  }
  for (std::string_view a : {"PCBoard, Wildcat", "lightbars", "Y", "two weeks", "3 years",
                             "a full-screen editor", "yes", "ZEPA", "none"}) {
    Answer(s, a);
  }
  for (int i = 0; i < 4; ++i) {
    s.Press("Space");
    s.Press("Enter");
  }
  for (std::string_view a :
       {"blocky", "4 years", "yes", "", "", "", "pixel", "1 year", "no", "", "", "", "ZEPA", "iCE"}) {
    Answer(s, a);
  }
  for (std::string_view a : {"pascal, asm", "5 years", "a day", "b1", "b2", "b3", "b4", "b5"}) Answer(s, a);
  s.Press("Enter");  // the mail screen's prompt
  s.RunToEnd();
  if (s.ExitCode() != 0) throw std::runtime_error("the application did not end with exit code 0");
  return s.Now();
}

void BM_WholeApplication(benchmark::State& state) {
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "zepa-appgen-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::filesystem::current_path(pattern);
  Dots machine_dots = 0;
  for (auto _ : state) machine_dots += RunWholeApplication();
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(pattern);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double machine_s = static_cast<double>(machine_dots) / kDotsPerSecond;
  state.counters["machine_s_per_wall_s"] = benchmark::Counter(machine_s, benchmark::Counter::kIsRate);
  state.counters["machine_s_per_run"] = machine_s / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

BENCHMARK(BM_WholeApplication)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zepa
