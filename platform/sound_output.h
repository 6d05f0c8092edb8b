#pragma once
// Where the machine's sound comes out: the one source attached (the FM
// music), pulled by the host's audio thread under a lock, with the music's
// state for reports and the FM chip emulation the host chose.
#include <cstdint>
#include <mutex>

#include "platform/sound.h"

namespace zepa {

class SoundOutput {
 public:
  void Attach(SoundSource* source);
  void Detach(SoundSource* source);  // waits for a Render in progress
  // Calls source->Render under the lock; silence when none is attached.
  void Render(std::int16_t* out, int frames);

  // Set by the music player on the program thread.
  MusicStatus Status() const { return status_; }
  void SetStatus(MusicStatus status) { status_ = status; }

  // The chip emulation music started from now on plays on; set by the host
  // before the program runs.
  OplCore Core() const { return core_; }
  void SetCore(OplCore core) { core_ = core; }

 private:
  std::mutex mutex_;
  SoundSource* source_ = nullptr;
  MusicStatus status_ = MusicStatus::kNone;
  OplCore core_ = OplCore::kNuked;
};

}  // namespace zepa
