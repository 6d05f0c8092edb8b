/*
 * Carries calls between C++ and the page's JavaScript: the EM_JS bodies run as JavaScript, and the
 * functions in the namespace wrap them in C++ types. Except for the clock, each body forwards to
 * Module.zepaPage, which must be set up before the first such call. Pointers arrive there as byte
 * offsets into the WebAssembly heap.
 */
#include "host/web/web_page.h"

#include <emscripten.h>

// clang-format off
EM_JS(double, zepa_page_now_ms, (), { return performance.now(); });
EM_ASYNC_JS(void, zepa_page_wait, (double ms), { await Module.zepaPage.wait(ms); });
EM_JS(void, zepa_page_present, (const void* rgba, int first, int end), {
  Module.zepaPage.present(HEAPU8, rgba, first, end);
});
EM_JS(double, zepa_page_audio_frames, (), { return Module.zepaPage.audioFramesPlayed(); });
EM_JS(int, zepa_page_audio_rate, (), { return Module.zepaPage.audioRate(); });
// slice copies the samples, so the caller may clear its buffers once this returns. HEAPF32 counts
// in floats, hence the shift: byte address 4096 is element 1024.
EM_JS(void, zepa_page_queue_audio, (const float* left, const float* right, int frames), {
  Module.zepaPage.queueAudio(HEAPF32.slice(left >> 2, (left >> 2) + frames),
                             HEAPF32.slice(right >> 2, (right >> 2) + frames));
});
EM_JS(void, zepa_page_offer_file, (const char* name, const void* bytes, int size), {
  Module.zepaPage.offerFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

namespace zepa::web_page {

double NowMs() { return zepa_page_now_ms(); }
void Wait(double ms) { zepa_page_wait(ms); }
void Present(const std::uint8_t* rgba, int first_line, int end_line) {
  zepa_page_present(rgba, first_line, end_line);
}

std::optional<double> AudioFramesPlayed() {
  const double frames = zepa_page_audio_frames();
  // Zero still means a running output, one that has played nothing yet.
  if (frames < 0) return std::nullopt;
  return frames;
}

int AudioOutputRateHz() { return zepa_page_audio_rate(); }

void QueueAudio(const float* left, const float* right, int frames) {
  zepa_page_queue_audio(left, right, frames);
}

void OfferFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  zepa_page_offer_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace zepa::web_page
