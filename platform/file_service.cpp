#include "platform/file_service.h"

#include <fcntl.h>
#include <limits.h>  // PATH_MAX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/error_number.h"

namespace zepa {
namespace {

// Created with this mode the file gets the umask applied by the kernel, as
// any created file does (mkstemp would give 0600).
constexpr mode_t kFileMode = 0644;
constexpr int kTempNameTries = 100;
// Linux gives up on a chain of more links than this with ELOOP.
constexpr int kMaxLinkHops = 40;

int NameError(std::string_view name) {
  if (name.empty()) return ENOENT;
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return EINVAL;
  if (name == "." || name == "..") return EINVAL;
  return 0;
}

// The directory part of a path, with its final slash ("" for a bare name).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows symbolic links from name to the file they finally name (which
// need not exist yet), so replacing the file keeps the links in place.
int ResolveLinks(const std::string& name, std::string& target) {
  target = name;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    target = link.starts_with('/') ? link : DirectoryOf(target) + link;
  }
  return ELOOP;
}

// An earlier file is replaced only if the applicant could have opened it
// for writing: the rename alone would replace a read-only file or another
// user's as well. Nothing is truncated or changed by the probe.
int CheckReplaceable(const std::string& target) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  return errno == ENOENT ? 0 : errno;
}

// Creates ".zepa-XXXXXX.tmp" in dir (beside the target) with a fresh random
// suffix. Its length does not grow with the name, so any name the file
// system takes can be written; one it refuses fails at the rename.
int CreateTemporary(const std::string& dir, std::string& temp_name, int& fd) {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    std::string candidate = dir + ".zepa-";
    for (int i = 0; i < 6; ++i) candidate.push_back(kLetters[random() % kLetters.size()]);
    candidate += ".tmp";
    fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
    if (fd >= 0) {
      temp_name = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

ReplacingFileWriter::~ReplacingFileWriter() { Discard(); }

void ReplacingFileWriter::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) unlink(temp_name_.c_str());
  temp_name_.clear();
}

int ReplacingFileWriter::Create(std::string_view name) {
  Discard();
  if (const int error = NameError(name)) return LinuxErrorNumber(error);
  if (const int error = ResolveLinks(std::string(name), name_)) return LinuxErrorNumber(error);
  if (const int error = CheckReplaceable(name_)) return LinuxErrorNumber(error);
  return LinuxErrorNumber(CreateTemporary(DirectoryOf(name_), temp_name_, fd_));
}

int ReplacingFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return LinuxErrorNumber(EBADF);
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return LinuxErrorNumber(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int ReplacingFileWriter::Commit() {
  if (fd_ < 0) return LinuxErrorNumber(EBADF);
  if (fsync(fd_) != 0) return LinuxErrorNumber(errno);
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return LinuxErrorNumber(errno);
  if (rename(temp_name_.c_str(), name_.c_str()) != 0) return LinuxErrorNumber(errno);
  temp_name_.clear();
  return 0;
}

}  // namespace zepa
