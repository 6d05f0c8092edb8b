#include "host/headless/apng_recorder.h"

#include <algorithm>

#include "host/headless/apng_writer.h"

namespace zepa {

std::optional<std::string> ApngRecorder::Start(HeadlessSession& session, const std::string& path, int ms) {
  if (std::optional<std::string> failure = Finish(session)) return failure;
  const Dots now = session.Now();
  open_ = Recording{path, now, now + static_cast<Dots>(ms) * kDotsPerMs};
  open_->frames.push_back(session.machine().LastFrame());
  open_->shown_from.push_back(now);
  session.OnFrame([this, &session](const FrameCapture& frame) {
    if (!open_ || session.Now() >= open_->end) return;
    open_->frames.push_back(frame);
    open_->shown_from.push_back(session.Now());
  });
  return std::nullopt;
}

std::optional<std::string> ApngRecorder::Finish(HeadlessSession& session, bool force) {
  if (!open_ || (!force && session.Now() < open_->end)) return std::nullopt;
  session.OnFrame(nullptr);
  const Dots stop = std::min(session.Now(), open_->end);
  auto ms_in = [&](Dots t) { return static_cast<int>((t - open_->start + kDotsPerMs / 2) / kDotsPerMs); };
  std::vector<RecordedFrame> frames;
  for (std::size_t i = 0; i < open_->frames.size(); ++i) {
    const Dots until = i + 1 < open_->frames.size() ? open_->shown_from[i + 1] : stop;
    frames.push_back({std::move(open_->frames[i]), ms_in(until) - ms_in(open_->shown_from[i])});
  }
  std::optional<std::string> failure = WriteApng(open_->path, frames);
  open_.reset();
  return failure;
}

}  // namespace zepa
