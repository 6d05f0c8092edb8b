#pragma once
// zepa-run's `apng` command: records the frames shown over a stretch of
// machine time while the script's later commands run, and writes them as an
// animated PNG once that time has passed.
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_session.h"

namespace zepa {

class ApngRecorder {
 public:
  // Starts recording `ms` milliseconds into `path`, finishing any recording
  // under way first. Returns why it could not, or nothing.
  std::optional<std::string> Start(HeadlessSession& session, const std::string& path, int ms);
  // Writes the recording once its time has passed, or now when `force`.
  std::optional<std::string> Finish(HeadlessSession& session, bool force = true);

 private:
  // The frame on screen when recording starts comes first; each frame after
  // it is shown from the time it was completed.
  struct Recording {
    std::string path;
    Dots start = 0, end = 0;
    std::vector<FrameCapture> frames{};
    std::vector<Dots> shown_from{};
  };
  std::optional<Recording> open_;
};

}  // namespace zepa
