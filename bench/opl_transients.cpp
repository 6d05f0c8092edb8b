// The two FM chips side by side over the same stretch of the tune, each
// pulled through the machine's sound output in a sound card's blocks as a
// live host pulls it: the largest sample-to-sample jumps, the jumps of more
// than 8000 a second, and the share of energy above 12 kHz in the windows
// where a drum hits (found on the reference chip, the same windows for
// both), against the windows between; the light chip raw and as the live
// hosts smooth it. Also the CPU each takes per second of music.
//
//   opl_transients [SECONDS [SKIP_SECONDS]]   (defaults: 60 and 0)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "host/base/smoothing_filter.h"
#include "host/live/live_audio.h"
#include "platform/machine.h"
#include "platform/music.h"
#include "reader/content/reader_content.h"

namespace zepa {
namespace {

constexpr int kBlock = 2048;   // frames a sound card pulls at once
constexpr int kWindow = 1024;  // analysis window, about 21 ms
constexpr int kHop = 512;
constexpr double kHighHz = 12'000;
constexpr int kBigJump = 8000;

struct Take {
  std::vector<double> mono;  // (left + right) / 2
  std::vector<int> jumps;    // |sample - previous| per channel, the larger of the two
  double cpu_ms_per_s = 0;
};

// `smoothed`: through the live hosts' smoothing, as a device gets the light chip.
Take Record(OplCore core, bool smoothed, int seconds, int skip_seconds) {
  SmoothingFilter filter;
  Machine machine;
  WithOplCore([](Machine&) { return 0; }, core)(machine);
  MusicPlayer player(machine.console(), machine.sound());
  player.SetModule(content::kMusicModule);
  player.Start();
  std::vector<std::int16_t> block(2 * kBlock);
  for (std::int64_t skipped = 0; skipped < std::int64_t{skip_seconds} * kSampleRateHz; skipped += kBlock) {
    machine.RenderSound(block.data(), kBlock);
  }
  Take take;
  const std::int64_t frames = std::int64_t{seconds} * kSampleRateHz;
  std::int16_t last_left = 0, last_right = 0;
  std::chrono::steady_clock::duration spent{};
  for (std::int64_t done = 0; done < frames; done += kBlock) {
    const auto start = std::chrono::steady_clock::now();
    machine.RenderSound(block.data(), kBlock);
    if (smoothed) filter.Apply(block.data(), kBlock);
    spent += std::chrono::steady_clock::now() - start;
    for (int i = 0; i < kBlock; ++i) {
      const std::int16_t l = block[2 * i], r = block[2 * i + 1];
      take.mono.push_back((l + r) / 2.0);
      take.jumps.push_back(std::max(std::abs(l - last_left), std::abs(r - last_right)));
      last_left = l;
      last_right = r;
    }
  }
  take.cpu_ms_per_s = std::chrono::duration<double, std::milli>(spent).count() / seconds;
  return take;
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

struct Band {
  double all = 0, high = 0;  // energy in the window, and above kHighHz
};

std::vector<Band> Bands(const std::vector<double>& mono) {
  std::vector<Band> bands;
  std::vector<std::complex<double>> a(kWindow);
  const std::size_t first_high = static_cast<std::size_t>(kHighHz * kWindow / kSampleRateHz);
  for (std::size_t at = 0; at + kWindow <= mono.size(); at += kHop) {
    for (int i = 0; i < kWindow; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (kWindow - 1));
      a[static_cast<std::size_t>(i)] = mono[at + static_cast<std::size_t>(i)] * hann;
    }
    Fft(a);
    Band band;
    for (std::size_t k = 1; k < kWindow / 2; ++k) {
      const double e = std::norm(a[k]);
      band.all += e;
      if (k >= first_high) band.high += e;
    }
    bands.push_back(band);
  }
  return bands;
}

// Drum hits: windows whose energy is at least four times that of the window
// two hops before, and above the median (not the start of a quiet note).
std::vector<std::size_t> Hits(const std::vector<Band>& bands) {
  std::vector<double> all;
  for (const Band& b : bands) all.push_back(b.all);
  std::vector<double> sorted = all;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::vector<std::size_t> hits;
  for (std::size_t i = 2; i < bands.size(); ++i) {
    if (all[i] > median && all[i] > 4 * all[i - 2] && (hits.empty() || i > hits.back() + 4))
      hits.push_back(i);
  }
  return hits;
}

double HighShareDb(const std::vector<Band>& bands, const std::vector<std::size_t>& windows) {
  double all = 0, high = 0;
  for (const std::size_t i : windows) {
    // The hit's window and the one after: the attack and its first ringing.
    for (std::size_t k = i; k < std::min(i + 2, bands.size()); ++k) {
      all += bands[k].all;
      high += bands[k].high;
    }
  }
  return all > 0 ? 10 * std::log10(high / all) : -999;
}

std::string Largest(const Take& t) {
  std::vector<int> j = t.jumps;
  std::sort(j.rbegin(), j.rend());
  char text[96];
  std::snprintf(text, sizeof text, "%d, %d, %d, %d, %d", j[0], j[1], j[2], j[3], j[4]);
  return text;
}

double BigJumpsPerSecond(const Take& t, int seconds) {
  return static_cast<double>(
             std::count_if(t.jumps.begin(), t.jumps.end(), [](int j) { return j > kBigJump; })) /
         seconds;
}

bool NearHit(const std::vector<std::size_t>& hits, std::size_t window) {
  return std::any_of(hits.begin(), hits.end(),
                     [&](std::size_t h) { return window + 2 >= h && window <= h + 3; });
}

// Where the big jumps fall: how many at a hit (its windows), of how many.
std::string AtHits(const Take& t, const std::vector<std::size_t>& hits) {
  int near = 0, total = 0;
  for (std::size_t s = 0; s < t.jumps.size(); ++s) {
    if (t.jumps[s] <= kBigJump) continue;
    ++total;
    near += NearHit(hits, s / kHop);
  }
  return std::to_string(near) + " of " + std::to_string(total);
}

int Run(int seconds, int skip_seconds) {
  const Take takes[] = {Record(OplCore::kNuked, false, seconds, skip_seconds),
                        Record(OplCore::kFast, false, seconds, skip_seconds),
                        Record(OplCore::kFast, true, seconds, skip_seconds)};
  std::vector<std::vector<Band>> bands;
  for (const Take& t : takes) bands.push_back(Bands(t.mono));
  const std::vector<std::size_t> hits = Hits(bands[0]);
  std::vector<std::size_t> between;
  for (std::size_t i = 0; i < bands[0].size(); ++i) {
    if (!NearHit(hits, i)) between.push_back(i);
  }
  std::printf("the tune from %d s for %d s, %zu drum hits found on the reference chip\n", skip_seconds,
              seconds, hits.size());
  std::printf(
      "| figure | nuked (reference) | fast (DOSBox), raw | fast, smoothed (live hosts) "
      "|\n|---|---|---|---|\n");
  std::printf("| five largest jumps | %s | %s | %s |\n", Largest(takes[0]).c_str(), Largest(takes[1]).c_str(),
              Largest(takes[2]).c_str());
  std::printf("| jumps > %d a second | %.2f | %.2f | %.2f |\n", kBigJump,
              BigJumpsPerSecond(takes[0], seconds), BigJumpsPerSecond(takes[1], seconds),
              BigJumpsPerSecond(takes[2], seconds));
  std::printf("| of those, at a drum hit | %s | %s | %s |\n", AtHits(takes[0], hits).c_str(),
              AtHits(takes[1], hits).c_str(), AtHits(takes[2], hits).c_str());
  std::printf("| energy above 12 kHz at the hits | %.1f dB | %.1f dB | %.1f dB |\n",
              HighShareDb(bands[0], hits), HighShareDb(bands[1], hits), HighShareDb(bands[2], hits));
  std::printf("| energy above 12 kHz between hits | %.1f dB | %.1f dB | %.1f dB |\n",
              HighShareDb(bands[0], between), HighShareDb(bands[1], between), HighShareDb(bands[2], between));
  std::printf("| CPU per second of music | %.2f ms | %.2f ms | %.2f ms |\n", takes[0].cpu_ms_per_s,
              takes[1].cpu_ms_per_s, takes[2].cpu_ms_per_s);
  return 0;
}

}  // namespace
}  // namespace zepa

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int skip = argc > 2 ? std::atoi(argv[2]) : 0;
  if (seconds < 1 || skip < 0) {
    std::fprintf(stderr, "usage: opl_transients [SECONDS [SKIP_SECONDS]]\n");
    return 2;
  }
  return zepa::Run(seconds, skip);
}
