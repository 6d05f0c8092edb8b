#pragma once
// A file zepa-run writes (a dump, an animation, the recorded sound): only a
// regular file, new or replaced, is written; every write is checked, and a
// file that could not be written completely is removed again, so a failure
// never leaves a partial file behind. A FIFO, a device or a directory under
// the name is refused before anything is opened for writing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zepa {

class OutputFile {
 public:
  // Opens (creates, or truncates) the regular file `path`. On failure the
  // object is closed and Failure() tells why.
  explicit OutputFile(std::string path);
  ~OutputFile();  // a file not committed is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; after the first failure it does nothing more.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Rewrites bytes already written, at `offset` from the start.
  void WriteAt(std::size_t offset, const void* data, std::size_t size);

  // Flushes and closes the file. Returns "cannot write PATH: why" when
  // anything failed (and removes what was written), else nothing.
  std::optional<std::string> Commit();

  // The failure so far, as Commit would return it.
  std::optional<std::string> Failure() const;
  const std::string& path() const { return path_; }

 private:
  void Fail(std::string why);
  void Flush();
  void Discard();
  void Watch();
  void Unwatch();

  std::string path_;
  int fd_ = -1;
  bool reached_through_link_ = false;
  long slot_ = -1;  // in the table RemovePartialOutputs reads
  std::string buffer_;
  std::optional<std::string> why_;
};

// Why `path` cannot be written (an empty name, a NUL in it, something other
// than a regular file under it, or a file or folder that refuses writing),
// without creating anything; else nothing.
std::optional<std::string> RefusedOutputPath(const std::string& path);

// Removes every file being written now (empties it where its name is a
// link): for a signal handler on the way out, so an ended run leaves nothing
// partial behind. Async-signal-safe.
void RemovePartialOutputs();

// Writes `bytes` as the whole of `path`, as above.
std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace zepa
