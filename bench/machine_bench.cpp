// Machine-time throughput of the headless host: how many machine seconds
// pass per wall second for a busy-polling program and a Delay-paced one.
#include <benchmark/benchmark.h>

#include "host/headless/headless_session.h"
#include "platform/machine.h"

namespace zepa {
namespace {

constexpr int kMachineSeconds = 10;

// Polls the keyboard without pause, as the generator's medium toggles do.
int PollingProgram(Machine& m) {
  while (m.Now() < kMachineSeconds * kDotsPerSecond) m.console().KeyPressed();
  return 0;
}

// Polls between 60 ms delays, as the generator's menu pulse does.
int DelayProgram(Machine& m) {
  while (m.Now() < kMachineSeconds * kDotsPerSecond) {
    if (!m.console().KeyPressed()) m.console().Delay(60);
  }
  return 0;
}

// Waits for the vertical retrace by polling the status port, as the fades do.
int RetraceProgram(Machine& m) {
  VideoHardware& v = m.video();
  while (m.Now() < kMachineSeconds * kDotsPerSecond) {
    while (v.In(port::kInputStatus) & status::kVerticalRetrace) {
    }
    while (!(v.In(port::kInputStatus) & status::kVerticalRetrace)) {
    }
  }
  return 0;
}

void RunFor(benchmark::State& state, int (*program)(Machine&)) {
  for (auto _ : state) {
    // A run to the end would stop a polling program once it is seen waiting
    // for a key: let the machine time pass instead.
    HeadlessSession session(program);
    session.Wait(kMachineSeconds * 1000 + 1);
    benchmark::DoNotOptimize(session.ExitCode());
  }
  state.counters["machine_s_per_wall_s"] = benchmark::Counter(
      kMachineSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PollingLoop(benchmark::State& state) { RunFor(state, PollingProgram); }
void BM_DelayLoop(benchmark::State& state) { RunFor(state, DelayProgram); }
void BM_RetracePolling(benchmark::State& state) { RunFor(state, RetraceProgram); }

BENCHMARK(BM_PollingLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DelayLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RetracePolling)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zepa
