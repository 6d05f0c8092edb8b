// hscwav MODULE.hsc OUT.wav SECONDS [--solo CHANNEL]
//
// A developer's ear for the tune: plays an HSC module with AdPlug's HSC
// player on the Nuked OPL3 emulator at 48000 Hz, writes the stereo result as
// a 16-bit WAV and prints, for every second, its RMS and peak level (dBFS),
// the share of clipped samples, an estimate of its pitch from the zero
// crossings, and the order position and row the player reached. With --solo
// only that channel's notes key on, so each voice can be measured alone.
#include <adplug/hsc.h>
#include <adplug/nemuopl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/module_provider.h"
#include "platform/sound.h"

namespace {

constexpr int kRateHz = zepa::kSampleRateHz;
constexpr int kOplKeyRegister = 0xB0;  // B0h-B8h: block, F-number high bits, key on (bit 5)
constexpr int kKeyOnBit = 0x20;
constexpr int kRhythmRegister = 0xBD;

// Passes every register write on, except key-ons of channels not soloed.
class SoloOpl : public Copl {
 public:
  SoloOpl(Copl& chip, int solo_channel) : chip_(chip), solo_channel_(solo_channel) {}
  void write(int reg, int val) override {
    const int channel = reg - kOplKeyRegister;
    if (solo_channel_ >= 0 && channel >= 0 && channel < 9 && channel != solo_channel_) val &= ~kKeyOnBit;
    if (solo_channel_ >= 0 && reg == kRhythmRegister && solo_channel_ < 6) val &= ~0x1F;
    chip_.write(reg, val);
  }
  void init() override { chip_.init(); }

 private:
  Copl& chip_;
  int solo_channel_;
};

void PutLe(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  PutLe(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 2, 2);  // stereo
  PutLe(out, kRateHz, 4);
  PutLe(out, kRateHz * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out.write("data", 4);
  PutLe(out, data_bytes, 4);
  for (const std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
}

double Db(double level) { return level > 0 ? 20.0 * std::log10(level / 32768.0) : -999.0; }

// One line per second of the left channel.
void PrintSecond(int second, const std::int16_t* frames, int count, unsigned order, unsigned row) {
  double sum = 0;
  int peak = 0, clipped = 0, crossings = 0;
  for (int i = 0; i < count; ++i) {
    const int s = frames[2 * i];
    sum += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(s));
    clipped += (s >= 32767 || s <= -32768) ? 1 : 0;
    if (i > 0 && (frames[2 * i - 2] < 0) != (s < 0)) ++crossings;
  }
  const double rms = std::sqrt(sum / count);
  std::printf("%3d s  rms %7.1f dB  peak %7.1f dB  clipped %5.2f%%  ~%6.1f Hz  order %u row %2u\n", second,
              Db(rms), Db(peak), 100.0 * clipped / count, crossings / 2.0 * kRateHz / count, order, row);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && !(argc == 6 && std::string(argv[4]) == "--solo")) {
    std::cerr << "usage: hscwav MODULE.hsc OUT.wav SECONDS [--solo CHANNEL]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const int seconds = std::atoi(argv[3]);
  const int solo = argc == 6 ? std::atoi(argv[5]) : -1;
  if (!in || module.empty() || seconds <= 0 || solo > 8) {
    std::cerr << argv[1] << ":0: cannot read the module, or bad arguments\n";
    return 1;
  }

  CNemuopl chip(kRateHz);
  SoloOpl opl(chip, solo);
  ChscPlayer player(&opl);
  zepa::ModuleProvider provider(module);
  if (!player.load("tune.hsc", provider)) {
    std::cerr << argv[1] << ":0: the HSC player refuses the module\n";
    return 1;
  }
  player.rewind(0);

  // The player ticks at 18.2 Hz; samples between ticks are spread by an
  // accumulator so that no drift builds up over a long render.
  const double samples_per_tick = kRateHz / player.getrefresh();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * kRateHz * 2);
  double due = 0;
  std::size_t done = 0;
  const std::size_t total = static_cast<std::size_t>(seconds) * kRateHz;
  int second = 0;
  while (done < total) {
    player.update();
    due += samples_per_tick;
    const std::size_t chunk = std::min<std::size_t>(static_cast<std::size_t>(due), total - done);
    chip.update(&samples[done * 2], static_cast<int>(chunk));
    due -= static_cast<double>(chunk);
    done += chunk;
    while ((second + 1) * static_cast<std::size_t>(kRateHz) <= done) {
      PrintSecond(second, &samples[second * static_cast<std::size_t>(kRateHz) * 2], kRateHz,
                  player.getorder(), player.getrow());
      ++second;
    }
  }
  WriteWav(argv[2], samples);
  return 0;
}
