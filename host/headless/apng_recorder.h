#pragma once
// zepa-run's `apng` command: records the frames shown over a stretch of
// machine time while the script's later commands run, and writes them as an
// animated PNG once that time has passed.
#include <memory>
#include <optional>
#include <string>

#include "host/headless/apng_writer.h"
#include "host/headless/headless_session.h"
#include "host/headless/output_file.h"

namespace zepa {

class ApngRecorder {
 public:
  // Starts recording `ms` milliseconds into `path` (checked now, so a file
  // that cannot be written stops the run here; written at the end),
  // finishing any recording under way first. Returns why it could not, or nothing.
  std::optional<std::string> Start(HeadlessSession& session, const std::string& path, int ms);
  // Writes the recording once its time has passed, or now when `force`.
  // Returns why it could not, or nothing.
  std::optional<std::string> Finish(HeadlessSession& session, bool force = true);

 private:
  // The frame on screen when recording starts comes first; each frame after
  // it is shown from the time it was completed, and goes to the writer once
  // the next one comes (so its time on screen is known).
  struct Recording {
    std::string path;
    Dots start = 0, end = 0;
    FrameCapture pending{};
    Dots pending_from = 0;
    std::unique_ptr<ApngWriter> writer = std::make_unique<ApngWriter>();
  };
  int MsIn(Dots t) const;
  void Shown(const FrameCapture& frame, Dots now);

  std::optional<Recording> open_;
};

}  // namespace zepa
