#include "framefile/open_attempts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framefile/error_mapping.h"
#include "framefile/interrupted.h"

namespace framefile {

namespace {

int accessFlags(Access access) {
  switch (access) {
    case Access::readWrite: return O_RDWR;
    case Access::writeOnly: return O_WRONLY;
    case Access::readOnly: return O_RDONLY;
  }
  return O_RDONLY;
}

// O_NONBLOCK only while opening, so that a FIFO or a serial line cannot hang the open;
// it is cleared again once the handle is there.
int openOnce(int directory, const std::string& entry, int flags, mode_t mode = 0) {
  return retryWhileInterrupted([&] {
    return ::openat(directory, entry.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  });
}

bool isAccessRefused(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == EISDIR || err == EAGAIN ||
         err == EWOULDBLOCK || err == ETXTBSY;
}

OpenedHandle failedWith(ends::RunTimeError errorNumber) {
  OpenedHandle handle;
  handle.errorNumber = errorNumber;
  return handle;
}

// A FIFO or a socket has no positions: every positional read would fail. The host
// refuses a seek on them (ESPIPE), and that refusal is their error at open.
bool hasNoPositions(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// Checked by name before any open, since opening a FIFO is not harmless: it releases a
// program that waits at its other end.
bool namesFileWithoutPositions(int directory, const std::string& entry) {
  struct stat status;
  return ::fstatat(directory, entry.c_str(), &status, 0) == 0 && hasNoPositions(status.st_mode);
}

// The handle as it is used from now on: blocking, and no directory.
OpenedHandle finished(int fd, Access access) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    const int err = errno;
    ::close(fd);
    return failedWith(runTimeErrorFor(Operation::open, err, false));
  }
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    return failedWith(runTimeErrorFor(Operation::open, EISDIR, false));
  }
  // Replaced by one between the check by name and the open.
  if (hasNoPositions(status.st_mode)) {
    ::close(fd);
    return failedWith(runTimeErrorFor(Operation::open, ESPIPE, false));
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int err = errno;
    ::close(fd);
    return failedWith(runTimeErrorFor(Operation::open, err, S_ISCHR(status.st_mode)));
  }
  OpenedHandle handle;
  handle.fd = fd;
  handle.access = access;
  handle.characterDevice = S_ISCHR(status.st_mode);
  handle.regularFile = S_ISREG(status.st_mode);
  handle.blockDevice = S_ISBLK(status.st_mode);
  return handle;
}

}  // namespace

OpenedHandle openWithFallbacks(int directory, const std::string& entry) {
  if (namesFileWithoutPositions(directory, entry)) {
    return failedWith(runTimeErrorFor(Operation::open, ESPIPE, false));
  }
  Access access = Access::readWrite;
  bool created = false;
  // At most: a creation, and two fallbacks each before and after it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = openOnce(directory, entry, accessFlags(access));
    if (fd >= 0) return finished(fd, access);
    const int err = errno;
    if (err == ENOENT) {
      if (created) return failedWith(runTimeErrorFor(Operation::reopen, err, false));
      const int createdFd = openOnce(directory, entry, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (createdFd < 0 && errno != EEXIST) {
        return failedWith(runTimeErrorFor(Operation::create, errno, false));
      }
      // EEXIST: another program created it first, or a dangling symbolic link stands
      // there; either way the next open tells.
      if (createdFd >= 0) ::close(createdFd);
      created = true;
      access = Access::readWrite;
      continue;
    }
    if (isAccessRefused(err) && access != Access::readOnly) {
      access = access == Access::readWrite ? Access::writeOnly : Access::readOnly;
      continue;
    }
    return failedWith(runTimeErrorFor(created ? Operation::reopen : Operation::open, err, false));
  }
  return failedWith(runTimeErrorFor(Operation::open, ELOOP, false));
}

}  // namespace framefile
