#include "platform/error_number.h"

#include <array>
#include <cerrno>
#include <utility>

namespace zepa {

namespace {

// The errors a file can meet, with their numbers on Linux (asm-generic/errno-base.h, errno.h).
constexpr std::array<std::pair<int, int>, 21> kLinuxNumbers = {{
    {EPERM, 1},   {ENOENT, 2},  {EINTR, 4},  {EIO, 5},     {EBADF, 9},    {EAGAIN, 11},       {ENOMEM, 12},
    {EACCES, 13}, {EFAULT, 14}, {EBUSY, 16}, {EEXIST, 17}, {ENOTDIR, 20}, {EISDIR, 21},       {EINVAL, 22},
    {ENFILE, 23}, {EMFILE, 24}, {EFBIG, 27}, {ENOSPC, 28}, {EROFS, 30},   {ENAMETOOLONG, 36}, {ELOOP, 40},
}};

}  // namespace

int LinuxErrorNumber(int error) {
  for (const auto& [own, linux_number] : kLinuxNumbers) {
    if (own == error) return linux_number;
  }
  return error;
}

}  // namespace zepa
