#pragma once
// A text file created or replaced by name in the current directory. Every
// step returns 0 or an error number (errno, as Linux numbers it).
//
// The lines go to a temporary file beside the target, readable by the
// applicant alone, which takes the target's place only once everything was
// written and synced, so a failed run never leaves a half-written file and
// never damages an earlier one. Where the file system has unnamed files
// (O_TMPFILE) the temporary file has no name until it is complete, so not
// even a kill leaves the lines behind; elsewhere every failure removes it.
//
// An earlier file the user may not write is refused as opening it would be
// refused, and its permission bits stay; a new file gets 0666 less the umask.
// A symbolic link is written through, and stays a link, only to a regular
// file and only where the kernel would let the applicant follow it: in a
// sticky, world-writable folder such as /tmp another user's link is refused
// (EACCES) unless that user owns the folder. A link to a device, a FIFO or
// nothing, and such a node under the name itself, is refused (EINVAL,
// ENOENT), a directory with EISDIR; the node and the link stay as they were.
//
// Where the folder allows no new file beside the earlier one, or its sticky
// bit forbids the rename over it, a writable earlier file is rewritten in
// place once all lines are in (the same file, checked again, then cut to
// their length), unless it is another user's in a sticky, world-writable
// folder that user does not own: such a planted file is refused (EACCES),
// as the kernel refuses to open it there with O_CREAT.
#include <sys/stat.h>
#include <sys/types.h>

#include <span>
#include <string>
#include <string_view>

namespace zepa {

// Where the lines wait until they are complete.
enum class TemporaryKind {
  kUnnamedWherePossible,  // a file without a name, linked in only once complete
  kNamed,                 // a hidden name beside the target, as where the file system has no unnamed files
};

class ReplacingFileWriter {
 public:
  explicit ReplacingFileWriter(TemporaryKind kind = TemporaryKind::kUnnamedWherePossible) : kind_(kind) {}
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
  int CreateTemporary();
  int LinkInPlace();
  int StartInPlace(const struct stat& folder, const struct stat& earlier);
  int CommitInPlace();

  TemporaryKind kind_;
  int fd_ = -1;            // the temporary file
  int dir_fd_ = -1;        // the folder of the file finally named, symbolic links followed
  std::string name_;       // that file's name in its folder
  bool exists_ = false;    // an earlier file of that name is to be replaced
  mode_t mode_ = 0;        // the complete file's permission bits
  std::string temp_name_;  // the temporary file's name in the folder; empty when it has none
  bool in_place_ = false;  // the earlier file itself is rewritten at the commit
  dev_t earlier_dev_ = 0;  // which file that is
  ino_t earlier_ino_ = 0;
  std::string lines_;  // what is to be written in place
};

}  // namespace zepa
