// zepamag from end to end in the headless host: the intro, every page
// scrolled to its end and back, and the quit with its exit sequence.
// Reports machine time against wall time; the music plays but is not recorded.
#include <benchmark/benchmark.h>

#include "host/headless/headless_session.h"
#include "reader/content/pages.h"
#include "reader/reader.h"

namespace zepa {
namespace {

Dots ReadEveryPage() {
  HeadlessSession s(RunReader);
  s.Idle();
  s.Press("Enter");  // past the intro
  for (const content::PageSource& page : content::kPages) {
    const int scrolls = static_cast<int>(page.lines.size()) - 15;
    s.Press("Enter");
    s.Press("Down", scrolls);
    s.Press("Up", scrolls);
    s.Press("Esc");
    s.Press("Down");
  }
  s.Press("Down");
  s.Press("Enter");
  s.RunToEnd();
  return s.Now();
}

void BM_ReaderFullRun(benchmark::State& state) {
  Dots machine_time = 0;
  for (auto _ : state) machine_time += ReadEveryPage();
  const double machine_s = static_cast<double>(machine_time) / kDotsPerSecond;
  state.counters["machine_s"] = machine_s / static_cast<double>(state.iterations());
  state.counters["machine_s_per_wall_s"] = benchmark::Counter(machine_s, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReaderFullRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zepa
