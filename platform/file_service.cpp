#include "platform/file_service.h"

#include <fcntl.h>
#include <limits.h>  // PATH_MAX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/error_number.h"

namespace zepa {
namespace {

// Until the lines are complete only the applicant may read them.
constexpr mode_t kTemporaryMode = 0600;
// A created file gets this less the umask, as any created file does.
constexpr mode_t kCreatedMode = 0666;
constexpr mode_t kPermissionBits = 0777;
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

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for links in sticky, world-writable folders such as
// /tmp (fs.protected_symlinks): another user's link there is followed only
// when that user owns the folder. Applied here whether or not the system
// switched the protection on, since the applicant cannot know.
bool MayFollow(const std::string& link_path, const struct stat& link) {
  const std::string dir = DirectoryOf(link_path);
  struct stat folder {};
  if (stat(dir.empty() ? "." : dir.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// The file the name finally stands for: the name itself or, through links
// the applicant may follow, a regular file; exists tells whether there is
// one. A link to anything else, or to nothing, is refused, as opening it
// without creating would be (a device or FIFO with EINVAL).
int FindTarget(const std::string& name, std::string& target, bool& exists) {
  target = name;
  exists = false;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return errno == ENOENT && hops == 0 ? 0 : errno;
    if (S_ISREG(st.st_mode)) {
      exists = true;
      return 0;
    }
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISLNK(st.st_mode)) return EINVAL;
    if (!MayFollow(target, st)) return EACCES;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    target = link.starts_with('/') ? link : DirectoryOf(target) + link;
  }
  return ELOOP;
}

// The mode a new file would get: what the umask leaves of 0666. The umask
// is read where the system shows it, so no other thread's new file meets a
// changed one.
mode_t CreatedMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("Umask:")) continue;
    char* end = nullptr;
    const unsigned long mask = std::strtoul(line.c_str() + 6, &end, 8);
    if (end != line.c_str() + 6 && mask <= 0777) return kCreatedMode & ~static_cast<mode_t>(mask);
    break;
  }
  const mode_t mask = umask(0);
  umask(mask);
  return kCreatedMode & ~mask;
}

// An earlier file is replaced only if the applicant could have opened it for
// writing: the rename alone would replace a read-only file or another
// user's as well. The final name is opened without following a link, and
// only a regular file is accepted, so one swapped in meanwhile is refused.
// Nothing is truncated or changed by the probe; mode gets the file's bits.
int CheckReplaceable(int dir_fd, const std::string& base, mode_t& mode, struct stat& st) {
  const int fd = openat(dir_fd, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  close(fd);
  mode = st.st_mode & kPermissionBits;
  return error;
}

// In a sticky folder only the file's owner, the folder's owner (or root)
// may rename over the file.
bool RenameForbidden(const struct stat& folder, const struct stat& earlier) {
  const uid_t me = geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && me != 0 && earlier.st_uid != me && folder.st_uid != me;
}

// The kernel's rule for regular files in sticky, world-writable folders
// (fs.protected_regular): another user's file there is opened only when
// that user owns the folder, so a file planted for the applicant's answers
// is never written. Applied whether or not the system switched it on.
bool MayWriteInPlace(const struct stat& folder, const struct stat& earlier) {
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || earlier.st_uid == geteuid() || earlier.st_uid == folder.st_uid;
}

// ".zepa-XXXXXX.tmp" with a fresh random suffix. Its length does not grow
// with the name, so any name the file system takes can be written.
std::string TemporaryName() {
  static constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::string name = ".zepa-";
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % kLetters.size()]);
  return name + ".tmp";
}

// Creates a named temporary file in dir_fd (beside the target).
int CreateNamed(int dir_fd, std::string& temp_name, int& fd) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    const std::string candidate = TemporaryName();
    fd = openat(dir_fd, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                kTemporaryMode);
    if (fd >= 0) {
      temp_name = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the complete file in fd a name in dir_fd, as linkat does; EEXIST
// when the name is taken.
int LinkUnnamed(int fd, int dir_fd, const std::string& name);

#if defined(__linux__) && defined(O_TMPFILE)
constexpr bool kHasUnnamedFiles = true;

// An unnamed file in dir_fd, or -1 with errno. One that could not be linked
// in later (no /proc to name it by) is not taken.
int CreateUnnamed(int dir_fd) {
  const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kTemporaryMode);
  if (fd >= 0 && access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) != 0) {
    close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
}

int LinkUnnamed(int fd, int dir_fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}
#else
constexpr bool kHasUnnamedFiles = false;
int CreateUnnamed(int) {
  errno = EOPNOTSUPP;
  return -1;
}
int LinkUnnamed(int, int, const std::string&) { return EOPNOTSUPP; }
#endif

// The file systems that have no unnamed files say so in one of these.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

}  // namespace

ReplacingFileWriter::~ReplacingFileWriter() { Discard(); }

void ReplacingFileWriter::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) unlinkat(dir_fd_, temp_name_.c_str(), 0);
  temp_name_.clear();
  if (dir_fd_ >= 0) close(dir_fd_);
  dir_fd_ = -1;
  in_place_ = false;
  lines_.clear();
}

int ReplacingFileWriter::Create(std::string_view name) {
  Discard();
  if (const int error = NameError(name)) return LinuxErrorNumber(error);
  std::string target;
  if (const int error = FindTarget(std::string(name), target, exists_)) return LinuxErrorNumber(error);
  const std::string dir = DirectoryOf(target);
  dir_fd_ = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) return LinuxErrorNumber(errno);
  name_ = BaseOf(target);
  mode_ = CreatedMode();
  if (!exists_) return LinuxErrorNumber(CreateTemporary());
  struct stat earlier {};
  if (const int error = CheckReplaceable(dir_fd_, name_, mode_, earlier)) return LinuxErrorNumber(error);
  struct stat folder {};
  if (fstat(dir_fd_, &folder) != 0) return LinuxErrorNumber(errno);
  if (RenameForbidden(folder, earlier)) return LinuxErrorNumber(StartInPlace(folder, earlier));
  const int error = CreateTemporary();
  // A folder the applicant may not add to still lets them write their file.
  if (error == EACCES) return LinuxErrorNumber(StartInPlace(folder, earlier));
  return LinuxErrorNumber(error);
}

// Where no temporary file can take the earlier one's place, the lines are
// kept here and written over the earlier file only at the commit, so giving
// up before then leaves it as it was.
int ReplacingFileWriter::StartInPlace(const struct stat& folder, const struct stat& earlier) {
  if (!MayWriteInPlace(folder, earlier)) return EACCES;
  in_place_ = true;
  earlier_dev_ = earlier.st_dev;
  earlier_ino_ = earlier.st_ino;
  lines_.clear();
  return 0;
}

// Opened again without creating, truncating or following a link, and
// written only if it is still the regular file that was checked.
int ReplacingFileWriter::CommitInPlace() {
  in_place_ = false;
  const int fd = openat(dir_fd_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && (!S_ISREG(st.st_mode) || st.st_dev != earlier_dev_ || st.st_ino != earlier_ino_)) {
    error = EINVAL;
  }
  std::string_view rest = lines_;
  while (error == 0 && !rest.empty()) {
    const ssize_t n = write(fd, rest.data(), rest.size());
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (error == 0 && (ftruncate(fd, static_cast<off_t>(lines_.size())) != 0 || fsync(fd) != 0)) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  lines_.clear();
  return error;
}

// An unnamed file where the file system has them, so that nothing of the
// lines can outlive a failure or a kill; a named one elsewhere.
int ReplacingFileWriter::CreateTemporary() {
  if (kHasUnnamedFiles && kind_ == TemporaryKind::kUnnamedWherePossible) {
    fd_ = CreateUnnamed(dir_fd_);
    if (fd_ >= 0) return 0;
    if (!NoUnnamedFiles(errno)) return errno;
  }
  return CreateNamed(dir_fd_, temp_name_, fd_);
}

int ReplacingFileWriter::Write(std::string_view bytes) {
  if (in_place_) {
    lines_.append(bytes);
    return 0;
  }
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
  if (in_place_) return LinuxErrorNumber(CommitInPlace());
  if (fd_ < 0) return LinuxErrorNumber(EBADF);
  if (fchmod(fd_, mode_) != 0 || fsync(fd_) != 0) return LinuxErrorNumber(errno);
  if (temp_name_.empty()) {
    if (const int error = LinkInPlace()) return LinuxErrorNumber(error);
  }
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && !temp_name_.empty()) return LinuxErrorNumber(errno);
  if (temp_name_.empty()) return 0;
  if (renameat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str()) != 0) return LinuxErrorNumber(errno);
  temp_name_.clear();
  return 0;
}

// The complete unnamed file gets the target's name: at once where there was
// no file, else through a named temporary that the rename puts in place of
// the earlier one (which is never missing meanwhile). Leaves temp_name_ set
// when the rename is still to come.
int ReplacingFileWriter::LinkInPlace() {
  if (!exists_) {
    const int error = LinkUnnamed(fd_, dir_fd_, name_);
    if (error != EEXIST) return error;
  }
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    const std::string candidate = TemporaryName();
    const int error = LinkUnnamed(fd_, dir_fd_, candidate);
    if (error == 0) {
      temp_name_ = candidate;
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace zepa
