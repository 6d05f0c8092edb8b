// The music's cost: the reader's tune played through the music player, in
// the live host's 2048-frame callback blocks, on each FM chip emulation. The
// counter is seconds of sound per second of CPU: 100 over it is the share of
// one core the music takes at real time, measured hot (a real callback runs
// every 43 ms on an otherwise idle core, and costs more).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/machine.h"
#include "platform/music.h"
#include "reader/content/reader_content.h"

namespace zepa {
namespace {

constexpr int kBlockFrames = 2048;
constexpr int kSoundSeconds = 10;

void PlayTune(benchmark::State& state, OplCore core) {
  Machine m;
  m.sound().SetCore(core);
  MusicPlayer player(m.console(), m.sound());
  player.SetModule(content::kMusicModule);
  player.Start();
  std::vector<std::int16_t> block(2 * kBlockFrames);
  for (auto _ : state) {
    for (int done = 0; done < kSoundSeconds * kSampleRateHz; done += kBlockFrames) {
      m.RenderSound(block.data(), kBlockFrames);
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.counters["sound_s_per_cpu_s"] = benchmark::Counter(
      kSoundSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TuneFastCore(benchmark::State& state) { PlayTune(state, OplCore::kFast); }
void BM_TuneNukedCore(benchmark::State& state) { PlayTune(state, OplCore::kNuked); }

BENCHMARK(BM_TuneFastCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneNukedCore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zepa
