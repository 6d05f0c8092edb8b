#include "platform/file_service.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zepa {
namespace {

constexpr mode_t kFileMode = 0644;  // less the umask, like any created file

int NameError(std::string_view name) {
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return EINVAL;
  if (name == "." || name == "..") return EINVAL;
  return 0;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

AppFileWriter::~AppFileWriter() { Discard(); }

void AppFileWriter::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) unlink(temp_name_.c_str());
  temp_name_.clear();
}

int AppFileWriter::Create(std::string_view name) {
  Discard();
  if (const int error = NameError(name)) return error;
  name_ = std::string(name);
  std::string pattern = "." + name_ + ".tmpXXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return errno;
  fd_ = fd;
  temp_name_ = pattern;
  if (fchmod(fd_, kFileMode & ~CurrentUmask()) != 0) {
    const int error = errno;
    Discard();
    return error;
  }
  return 0;
}

int AppFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int AppFileWriter::Commit() {
  if (fd_ < 0) return EBADF;
  if (fsync(fd_) != 0) return errno;
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return errno;
  if (rename(temp_name_.c_str(), name_.c_str()) != 0) return errno;
  temp_name_.clear();
  return 0;
}

}  // namespace zepa
