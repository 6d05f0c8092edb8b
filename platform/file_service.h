#pragma once
// A text file created or replaced by name in the current directory. Every
// step returns 0 or an error number (errno, as Linux numbers it).
//
// The lines go to a temporary file beside the target, which replaces the
// target only once everything was written, synced and closed, so a failed
// run never leaves a half-written file and never damages an earlier one.
// An earlier file the user may not write is refused as opening it would be
// refused; a symbolic link is written through, so the link stays a link.
#include <span>
#include <string>
#include <string_view>

namespace zepa {

class ReplacingFileWriter {
 public:
  ReplacingFileWriter() = default;
  ~ReplacingFileWriter();  // removes the temporary file unless Commit succeeded
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  // name must be a single path component: one holding '/' or a NUL byte,
  // or naming "." or "..", is refused with EINVAL as the file system would
  // refuse a bad name; an empty one with ENOENT.
  int Create(std::string_view name);
  int Write(std::string_view bytes);
  // Flushes, closes and puts the file in place of any earlier one.
  int Commit();

 private:
  void Discard();

  int fd_ = -1;
  std::string name_;       // the file finally named, symbolic links followed
  std::string temp_name_;  // empty when no temporary file exists
};

}  // namespace zepa
