/*
 * Carries calls between the C++ host and the page's Module.zepaPage object. Pointers cross as byte
 * offsets into the WebAssembly heap, so the JavaScript side reads pixels, samples and text from
 * there. Each presented band goes out twice, once unscaled and once through the shared view, which
 * zepa_view_size resizes and shows again whole.
 */
#include "host/web/web_page.h"

#include <emscripten.h>

#include <string>

#include "host/terminal/glyph_characters.h"
#include "host/web/sharp_view.h"
#include "platform/cp437.h"

// clang-format off
EM_JS(double, zepa_page_now_ms, (), { return performance.now(); });
// Suspends the C++ stack until the page's promise resolves. The page's events run meanwhile, so
// exports such as zepa_view_size can be called in the middle of a program's run.
EM_ASYNC_JS(void, zepa_page_wait, (double ms), { await Module.zepaPage.wait(ms); });
EM_JS(void, zepa_page_present, (const void* rgba, int first, int end), {
  Module.zepaPage.present(HEAPU8, rgba, first, end);
});
EM_JS(void, zepa_page_present_view, (const void* rgba, int width, int height, int first, int end), {
  Module.zepaPage.presentView(HEAPU8, rgba, width, height, first, end);
});
EM_JS(void, zepa_page_show_text, (const char* text), { Module.zepaPage.showText(UTF8ToString(text)); });
EM_JS(double, zepa_page_audio_frames, (), { return Module.zepaPage.audioFramesPlayed(); });
EM_JS(int, zepa_page_audio_rate, (), { return Module.zepaPage.audioRate(); });
// The shift turns a byte address into a float index: 4096 becomes 1024. slice copies the samples,
// so the caller may clear its buffers on return.
EM_JS(void, zepa_page_queue_audio, (const float* left, const float* right, int frames), {
  Module.zepaPage.queueAudio(HEAPF32.slice(left >> 2, (left >> 2) + frames),
                             HEAPF32.slice(right >> 2, (right >> 2) + frames));
});
// Both contents travel with their sizes, as a file may hold zero bytes; only the name relies on
// its terminator.
EM_JS(void, zepa_page_offer_file, (const char* name, const void* bytes, int size, const char* utf8, int utf8_size), {
  Module.zepaPage.offerFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size), HEAPU8.slice(utf8, utf8 + utf8_size));
});
// clang-format on

namespace {

// The picture as shown, kept across runs: a new size is drawn also after an end.
zepa::SharpView view;
zepa::FontCharacterCache font_characters;

void PresentView(int first_row, int end_row) {
  if (end_row > first_row)
    zepa_page_present_view(view.pixels(), view.width(), view.height(), first_row, end_row);
}

}  // namespace

namespace zepa::web_page {

double NowMs() { return zepa_page_now_ms(); }
void Wait(double ms) { zepa_page_wait(ms); }
void Present(const std::uint8_t* rgba, int first_line, int end_line) {
  zepa_page_present(rgba, first_line, end_line);
  // Before the first zepa_view_size this stores the lines and yields no rows, so only the unscaled
  // picture is sent.
  if (const std::optional<RowSpan> rows = view.Update(rgba, first_line, end_line))
    PresentView(rows->first, rows->first + rows->count);
}

// Each cell as the character a terminal prints for its glyph; a row a line.
void ShowText(const ScreenImage& text, const FontImage& font) {
  const GlyphCharacters& characters = font_characters.For(font);
  std::string utf8;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      // A cell takes two bytes; the first, at the even index, selects the glyph.
      AppendUtf8(utf8, characters[text[std::size_t(row * kColumns + column) * 2]]);
    }
    utf8 += '\n';
  }
  zepa_page_show_text(utf8.c_str());
}

std::optional<double> AudioFramesPlayed() {
  const double frames = zepa_page_audio_frames();
  // A negative count from the page means no audio output is running.
  if (frames < 0) return std::nullopt;
  return frames;
}

int AudioOutputRateHz() { return zepa_page_audio_rate(); }

void QueueAudio(const float* left, const float* right, int frames) {
  zepa_page_queue_audio(left, right, frames);
}

void OfferFile(const std::string& name, std::span<const std::uint8_t> bytes, const std::string& utf8_copy) {
  zepa_page_offer_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()), utf8_copy.data(),
                       static_cast<int>(utf8_copy.size()));
}

}  // namespace zepa::web_page

extern "C" {

// The shown picture's size in device pixels: drawn whole at once.
EMSCRIPTEN_KEEPALIVE void zepa_view_size(int width, int height) {
  view.Resize(width, height);
  // The height is read back from the view because Resize raises sizes below 1 to 1.
  PresentView(0, view.height());
}

}  // extern "C"
