#include "host/headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zepa {

namespace {

// Written out in pieces of this size, so a long recording never sits whole in memory.
constexpr std::size_t kFlushBytes = 1 << 20;

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refused before opening: opening a FIFO waits for a reader, and opening a
// device can act on it.
std::optional<std::string> Refusal(const std::string& path) {
  if (path.empty()) return "the file name is empty";
  if (path.find('\0') != std::string::npos) return "the file name holds a NUL byte";
  struct stat seen {};
  if (::stat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) return KindOf(seen.st_mode);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RefusedOutputPath(const std::string& path) {
  if (std::optional<std::string> refused = Refusal(path)) return "cannot write " + path + ": " + *refused;
  return std::nullopt;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  if (std::optional<std::string> refused = Refusal(path_)) {
    Fail(*refused);
    return;
  }
  struct stat link {};
  reached_through_link_ = ::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(std::strerror(errno));
    return;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    // Something else took the name meanwhile: leave it alone.
    ::close(fd);
    Fail(KindOf(opened.st_mode));
    return;
  }
  fd_ = fd;
  if (::ftruncate(fd_, 0) != 0) Fail(std::strerror(errno));
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Fail(std::string why) {
  if (!why_) why_ = "cannot write " + path_ + ": " + why;
  Discard();
}

// Removes what was written: the file itself, or, where the name is a link
// that was followed, the file's contents (the link stays as it was).
void OutputFile::Discard() {
  buffer_.clear();
  if (fd_ < 0) return;
  struct stat opened {
  }, named{};
  const bool ours =
      ::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named);
  if (ours && !reached_through_link_) {
    ::unlink(path_.c_str());
  } else if (::ftruncate(fd_, 0) != 0) {
    // Nothing more can be done; the failure is reported already.
  }
  ::close(fd_);
  fd_ = -1;
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (fd_ >= 0 && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? std::strerror(errno) : "nothing could be written");
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return;
  buffer_.append(static_cast<const char*>(data), size);
  if (buffer_.size() >= kFlushBytes) Flush();
}

void OutputFile::WriteAt(std::size_t offset, const void* data, std::size_t size) {
  Flush();
  const char* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; fd_ >= 0 && done < size;) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(n < 0 ? std::strerror(errno) : "nothing could be written");
    done += static_cast<std::size_t>(n);
  }
}

std::optional<std::string> OutputFile::Commit() {
  Flush();
  if (fd_ >= 0) {
    struct stat opened {};
    const bool known = ::fstat(fd_, &opened) == 0;
    if (::close(fd_) != 0) {
      const int error = errno;
      fd_ = -1;
      struct stat named {};
      if (known && !reached_through_link_ && ::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named)) {
        ::unlink(path_.c_str());
      }
      why_ = "cannot write " + path_ + ": " + std::strerror(error);
    }
    fd_ = -1;
  }
  return why_;
}

std::optional<std::string> OutputFile::Failure() const { return why_; }

std::optional<std::string> WriteOutputFile(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  return file.Commit();
}

}  // namespace zepa
