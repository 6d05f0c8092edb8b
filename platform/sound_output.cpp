/*
 * Guards the attached source with one mutex, so Attach and Detach wait out a running Render.
 */
#include "platform/sound_output.h"

#include <cstring>

namespace zepa {

void SoundOutput::Attach(SoundSource* source) {
  std::lock_guard lock(mutex_);
  source_ = source;
}

void SoundOutput::Detach(SoundSource* source) {
  std::lock_guard lock(mutex_);
  // A source already replaced by another must not detach its successor.
  if (source_ == source) source_ = nullptr;
}

void SoundOutput::Render(std::int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  if (source_) {
    source_->Render(out, frames);
  } else if (out) {
    std::memset(out, 0, sizeof(std::int16_t) * 2 * static_cast<std::size_t>(frames));
  }
}

}  // namespace zepa
