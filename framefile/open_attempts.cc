#include "framefile/open_attempts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framefile/error_mapping.h"
#include "framefile/interrupted.h"
#include "terminal/file_status.h"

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
  if (!terminal::statusOf(fd, status)) {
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

// A dangling symbolic link at the name: nothing can be created through it.
bool isDanglingLink(int directory, const std::string& entry) {
  struct stat status;
  return ::fstatat(directory, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(status.st_mode) && ::fstatat(directory, entry.c_str(), &status, 0) != 0 &&
         errno == ENOENT;
}

// The missing file, created empty and opened read-write in one step (mode 0666 before
// the umask; a umask of 777 gives mode 000 and still this descriptor). The descriptor
// of the create is the one kept: no open by name follows it, so nothing planted at the
// name afterwards receives the edit. Something that appeared at the name since the
// lookup (EEXIST) asks for the lookup again.
OpenedHandle createdNew(int directory, const std::string& entry) {
  const int fd =
      openOnce(directory, entry, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd >= 0) return finished(fd, Access::readWrite);
  const int err = errno;
  if (err != EEXIST) return failedWith(runTimeErrorFor(Operation::create, err, false));
  if (isDanglingLink(directory, entry)) {
    return failedWith(runTimeErrorFor(Operation::nameCheck, ENOENT, false));
  }
  OpenedHandle handle;
  handle.appeared = true;
  return handle;
}

}  // namespace

OpenedHandle openWithFallbacks(int directory, const std::string& entry) {
  if (namesFileWithoutPositions(directory, entry)) {
    return failedWith(runTimeErrorFor(Operation::open, ESPIPE, false));
  }
  Access access = Access::readWrite;
  // At most two fallbacks, and the creation after any of them.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int fd = openOnce(directory, entry, accessFlags(access));
    if (fd >= 0) return finished(fd, access);
    const int err = errno;
    if (err == ENOENT) return createdNew(directory, entry);
    if (isAccessRefused(err) && access != Access::readOnly) {
      access = access == Access::readWrite ? Access::writeOnly : Access::readOnly;
      continue;
    }
    return failedWith(runTimeErrorFor(Operation::open, err, false));
  }
  return failedWith(runTimeErrorFor(Operation::open, ELOOP, false));
}

}  // namespace framefile
