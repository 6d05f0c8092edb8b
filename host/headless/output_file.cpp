#include "host/headless/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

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

// The files being written now, for RemovePartialOutputs: a fixed table a
// signal handler may read (a slot is taken by storing its descriptor last).
struct OpenSlot {
  std::atomic<int> fd{-1};
  std::atomic<bool> remove{true};  // else the name is a link: empty its file instead
  char path[PATH_MAX] = {};
};
OpenSlot g_open[8];

}  // namespace

void RemovePartialOutputs() {
  for (OpenSlot& slot : g_open) {
    const int fd = slot.fd.exchange(-1);
    if (fd < 0) continue;
    if (slot.remove.load()) {
      ::unlink(slot.path);
    } else if (::ftruncate(fd, 0) != 0) {
      // Nothing more can be done on the way out.
    }
  }
}

std::optional<std::string> RefusedOutputPath(const std::string& path) {
  std::optional<std::string> refused = Refusal(path);
  if (!refused) {
    // Known before a long run, not after it: the file, or its folder, must take writing.
    struct stat seen {};
    const bool exists = ::stat(path.c_str(), &seen) == 0;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (::access(exists ? path.c_str() : folder.c_str(), exists ? W_OK : W_OK | X_OK) != 0) {
      refused = std::strerror(errno);
    }
  }
  if (refused) return "cannot write " + path + ": " + *refused;
  return std::nullopt;
}

void OutputFile::Watch() {
  if (path_.size() >= PATH_MAX) return;
  for (OpenSlot& slot : g_open) {
    if (slot.fd.load() >= 0) continue;
    std::memcpy(slot.path, path_.c_str(), path_.size() + 1);
    slot.remove.store(!reached_through_link_);
    slot.fd.store(fd_);
    slot_ = &slot - g_open;
    return;
  }
}

void OutputFile::Unwatch() {
  if (slot_ >= 0) g_open[slot_].fd.store(-1);
  slot_ = -1;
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
  Watch();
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
  Unwatch();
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
    Unwatch();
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
