// Wall time of the effects against the machine time they take: a 64-step
// FadeIn (0.91 s of machine time) and one RasterBars frame (14.3 ms).
#include <benchmark/benchmark.h>

#include "effects/palette.h"
#include "effects/raster_intro.h"
#include "platform/machine.h"

namespace zepa {
namespace {

void ReportMachineTime(benchmark::State& state, Dots machine_dots) {
  const double machine_ms =
      static_cast<double>(machine_dots) / kDotsPerMs / static_cast<double>(state.iterations());
  state.counters["machine_ms"] = machine_ms;
}

void BM_FadeIn(benchmark::State& state) {
  Machine m;
  PaletteState p;
  SavePalette(m.video(), p);  // the mode's colours
  Dots machine_dots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BlackPalette(m.video());
    const Dots start = m.Now();
    state.ResumeTiming();
    FadeIn(m.video(), p);
    machine_dots += m.Now() - start;
  }
  ReportMachineTime(state, machine_dots);
}
BENCHMARK(BM_FadeIn)->Unit(benchmark::kMillisecond);

void BM_RasterBarsFrame(benchmark::State& state) {
  Machine m;
  Dots machine_dots = 0;
  for (auto _ : state) {
    m.PushKeyToBuffer({0x1C, 13});  // ends it after its first frame
    const Dots start = m.Now();
    RasterBars(m);
    machine_dots += m.Now() - start;
  }
  ReportMachineTime(state, machine_dots);
}
BENCHMARK(BM_RasterBarsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zepa
