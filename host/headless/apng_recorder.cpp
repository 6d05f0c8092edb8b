/*
 * Holds at most one recording, in open_. Start installs a frame callback that passes each finished
 * frame to the writer through Shown; Finish removes the callback, closes the last frame and writes
 * the file.
 */
#include "host/headless/apng_recorder.h"

#include <algorithm>

namespace zepa {

int ApngRecorder::MsIn(Dots t) const {
  return static_cast<int>((t - open_->start + kDotsPerMs / 2) / kDotsPerMs);
}

// The pending frame was shown until `now`; `frame` is shown from then on.
void ApngRecorder::Shown(const FrameCapture& frame, Dots now) {
  // Subtracting two rounded offsets from the start keeps rounding errors from adding up: frames of
  // 16.7 ms last 17, 16 and 17 ms.
  open_->writer->Add(open_->pending, MsIn(now) - MsIn(open_->pending_from));
  open_->pending = frame;
  open_->pending_from = now;
}

std::optional<std::string> ApngRecorder::Start(HeadlessSession& session, const std::string& path, int ms) {
  // Finish forces by default, so an earlier recording is cut off here and written.
  if (std::optional<std::string> failure = Finish(session)) return failure;
  if (std::optional<std::string> refused = RefusedOutputPath(path)) return refused;
  const Dots now = session.Now();
  open_ = Recording{path, now, now + static_cast<Dots>(ms) * kDotsPerMs, session.machine().LastFrame(), now};
  // The callback holds this recorder and the session by reference, so both must outlive it until
  // Finish removes it.
  session.OnFrame([this, &session](const FrameCapture& frame) {
    if (open_ && session.Now() < open_->end) Shown(frame, session.Now());
  });
  return std::nullopt;
}

std::optional<std::string> ApngRecorder::Finish(HeadlessSession& session, bool force) {
  if (!open_) return std::nullopt;
  const std::string path = open_->path;
  // Checked before the time, so a writer failure is reported even while the recording still runs.
  if (const std::optional<std::string>& failure = open_->writer->Failure()) {
    const std::string message = "cannot write " + path + ": " + *failure;
    session.OnFrame(nullptr);
    open_.reset();
    return message;
  }
  if (!force && session.Now() < open_->end) return std::nullopt;
  session.OnFrame(nullptr);
  // A late Finish does not stretch the last frame past the requested end.
  open_->writer->Add(open_->pending, MsIn(std::min(session.Now(), open_->end)) - MsIn(open_->pending_from));
  OutputFile out(path);
  std::optional<std::string> failure = out.Failure();
  if (!failure) {
    failure = open_->writer->Finish(out);
    if (failure) failure = "cannot write " + path + ": " + *failure;
  }
  if (!failure) failure = out.Commit();
  open_.reset();
  return failure;
}

}  // namespace zepa
