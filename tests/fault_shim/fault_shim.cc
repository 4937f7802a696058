// A shim loaded with LD_PRELOAD ahead of the C library, for the fault-injection tests:
// it makes the calls on one file fail on demand and logs them. It stands in for read,
// write, pread, pwrite, fdatasync, close and readdir (a directory's listing: the file is
// then that directory); calls on other descriptors pass straight through (writes to them
// are logged as "other", so the log shows the report's place). Each call with an offset
// comes in both forms, the one of 64-bit offsets (pread64, readdir64, ...) too: that is
// the one a program built with _FILE_OFFSET_BITS=64 calls.
//
//   CUEPATCH_FAULT_FILE  the file's path, as /proc/self/fd shows it
//   CUEPATCH_FAULT       "<call> <fault> <skip> <count>": of the calls named <call> on the
//                        file, <skip> pass, then <count> (0: all the rest) get <fault>:
//                        an errno name, or "short" (a transfer of half its bytes, rounded
//                        down)
//   CUEPATCH_FAULT_LOG   a file that gets one line per call: "<call> file <bytes> <result>"
//                        (an error as its name), "close file", or "write other <bytes>"
//   CUEPATCH_AT_CREATE   "<before|after> <from> <to>": the first exclusive create
//                        (openat with O_CREAT | O_EXCL) is held while <from> is renamed
//                        to <to>, just before or just after the create itself: another
//                        program swapping the name in the one moment that matters
//   CUEPATCH_AFTER_SYNC  "<n> rename <from> <to>" or "<n> unlink <path>": once the n-th
//                        fdatasync on the file returned, <from> is renamed over <to>, or
//                        <path> deleted: another program replacing or deleting the file
//                        between two edits
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { read, write, pread, pwrite, fdatasync, close, readdir, none };

const char* const kCallNames[] = {"read", "write", "pread", "pwrite", "fdatasync", "close", "readdir"};
constexpr int kCallCount = sizeof kCallNames / sizeof kCallNames[0];

struct ErrnoName {
  const char* name;
  int value;
};

constexpr ErrnoName kErrnoNames[] = {{"EIO", EIO},       {"EINTR", EINTR},   {"ENOSPC", ENOSPC},
                                     {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EAGAIN", EAGAIN},
                                     {"EROFS", EROFS},   {"EBADF", EBADF},
                                     {"EOVERFLOW", EOVERFLOW}};

constexpr int kShort = -1;  // the fault that shortens a transfer

struct Fault {
  Call call = Call::none;
  int error = 0;  // an errno value, or kShort
  long skip = 0;
  long count = 0;  // 0: every call after the skipped ones
  long seen = 0;   // calls of that name on the file so far
};

Fault gFault;
char gPath[4096] = "";
int gLog = -1;

// The rename that the first exclusive create is held for.
struct CreateSwap {
  bool armed = false;
  bool after = false;  // after the create returned, else before it
  char from[4096] = "";
  char to[4096] = "";
};

CreateSwap gSwap;

// What another program does to the file's name after a sync.
struct SyncAction {
  long afterSyncs = 0;  // 0: nothing
  bool rename = false;  // else unlink
  char from[4096] = "";
  char to[4096] = "";
};

SyncAction gSyncAction;
long gSyncs = 0;

Call callNamed(const char* name) {
  for (int i = 0; i < kCallCount; ++i) {
    if (std::strcmp(kCallNames[i], name) == 0) return static_cast<Call>(i);
  }
  return Call::none;
}

int errorNamed(const char* name) {
  if (std::strcmp(name, "short") == 0) return kShort;
  for (const ErrnoName& e : kErrnoNames) {
    if (std::strcmp(e.name, name) == 0) return e.value;
  }
  return 0;
}

const char* nameOfError(int value) {
  for (const ErrnoName& e : kErrnoNames) {
    if (e.value == value) return e.name;
  }
  return "E?";
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void readSettings() {
  if (const char* path = std::getenv("CUEPATCH_FAULT_FILE")) {
    std::snprintf(gPath, sizeof gPath, "%s", path);
  }
  if (const char* log = std::getenv("CUEPATCH_FAULT_LOG")) {
    gLog = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (const char* swap = std::getenv("CUEPATCH_AT_CREATE")) {
    char when[16] = "";
    // NOLINTNEXTLINE(bugprone-unchecked-string-to-number-conversion)
    gSwap.armed = std::sscanf(swap, "%15s %4095s %4095s", when, gSwap.from, gSwap.to) == 3;
    gSwap.after = std::strcmp(when, "after") == 0;
  }
  if (const char* action = std::getenv("CUEPATCH_AFTER_SYNC")) {
    char verb[16] = "";
    // NOLINTNEXTLINE(bugprone-unchecked-string-to-number-conversion)
    const int fields = std::sscanf(action, "%ld %15s %4095s %4095s", &gSyncAction.afterSyncs, verb,
                                   gSyncAction.from, gSyncAction.to);
    gSyncAction.rename = std::strcmp(verb, "rename") == 0;
    if (fields != (gSyncAction.rename ? 4 : 3)) gSyncAction.afterSyncs = 0;
  }
  char call[16] = "", error[16] = "";
  const char* fault = std::getenv("CUEPATCH_FAULT");
  // The tests write the fault's text themselves; one that does not read as four fields
  // injects nothing, which the tests see.
  if (fault != nullptr &&
      // NOLINTNEXTLINE(bugprone-unchecked-string-to-number-conversion)
      std::sscanf(fault, "%15s %15s %ld %ld", call, error, &gFault.skip, &gFault.count) == 4) {
    gFault.call = callNamed(call);
    gFault.error = errorNamed(error);
  }
}

bool isTheFile(int fd) {
  if (gPath[0] == '\0' || fd < 0 || fd == gLog) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  return std::strcmp(target, gPath) == 0;
}

void logLine(const char* line) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write realWrite = real<Write>("write");
  if (gLog >= 0) realWrite(gLog, line, std::strlen(line));
}

void logCall(Call call, size_t bytes, long result, int error) {
  char line[128];
  if (result < 0) {
    std::snprintf(line, sizeof line, "%s file %zu %s\n", kCallNames[static_cast<int>(call)], bytes,
                  nameOfError(error));
  } else {
    std::snprintf(line, sizeof line, "%s file %zu %ld\n", kCallNames[static_cast<int>(call)], bytes,
                  result);
  }
  logLine(line);
}

// The fault for this call on the file, 0 when it passes.
int faultFor(Call call) {
  if (call != gFault.call) return 0;
  const long index = gFault.seen++;
  if (index < gFault.skip) return 0;
  if (gFault.count != 0 && index >= gFault.skip + gFault.count) return 0;
  return gFault.error;
}

// One transfer on the file: failed, shortened or passed on, and logged.
template <typename Transfer>
ssize_t transfer(Call call, size_t bytes, Transfer pass) {
  const int fault = faultFor(call);
  ssize_t result = 0;
  if (fault > 0) {
    errno = fault;
    result = -1;
  } else {
    result = pass(fault == kShort ? bytes / 2 : bytes);
  }
  const int error = errno;
  logCall(call, bytes, result, error);
  errno = error;
  return result;
}

// The swap of CUEPATCH_AT_CREATE, once, when this open is the exclusive create.
void swapAtCreate(int flags, bool after) {
  if (!gSwap.armed || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL) || gSwap.after != after) {
    return;
  }
  gSwap.armed = false;
  if (std::rename(gSwap.from, gSwap.to) != 0) logLine("swap failed\n");
}

template <typename Open>
int heldOpen(Open next, int directory, const char* path, int flags, va_list modeArgument) {
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(modeArgument, int)) : 0;
  swapAtCreate(flags, false);
  const int fd = next(directory, path, flags, mode);
  const int error = errno;
  swapAtCreate(flags, true);
  errno = error;
  return fd;
}

// One entry of a listing of the file (a directory): failed with the fault's errno, as
// readdir fails, null with errno set; or passed on. Logged as "readdir file 0 <result>",
// the result 1 for an entry and 0 for the end.
template <typename Entry>
Entry* nextEntry(DIR* directory, const char* name) {
  using Next = Entry* (*)(DIR*);
  // The caller tells the end from a failure by errno, which the lookups here keep.
  const int before = errno;
  static const Next next = real<Next>(name);
  const bool theFile = isTheFile(dirfd(directory));
  errno = before;
  if (!theFile) return next(directory);
  const int fault = faultFor(Call::readdir);
  Entry* entry = nullptr;
  if (fault > 0) {
    errno = fault;
  } else {
    entry = next(directory);
  }
  const int error = errno;
  logCall(Call::readdir, 0, entry != nullptr ? 1 : (fault > 0 ? -1 : 0), error);
  errno = error;
  return entry;
}

}  // namespace

// The C library's own declarations name their parameters with reserved names.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read next = real<Read>("read");
  if (!isTheFile(fd)) return next(fd, buffer, count);
  return transfer(Call::read, count, [&](size_t n) { return next(fd, buffer, n); });
}

ssize_t write(int fd, const void* buffer, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write next = real<Write>("write");
  if (!isTheFile(fd)) {
    if (fd != gLog && gLog >= 0) {
      char line[64];
      std::snprintf(line, sizeof line, "write other %zu\n", count);
      logLine(line);
    }
    return next(fd, buffer, count);
  }
  return transfer(Call::write, count, [&](size_t n) { return next(fd, buffer, n); });
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const Pread next = real<Pread>("pread");
  if (!isTheFile(fd)) return next(fd, buffer, count, offset);
  return transfer(Call::pread, count, [&](size_t n) { return next(fd, buffer, n, offset); });
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off64_t);
  static const Pread next = real<Pread>("pread64");
  if (!isTheFile(fd)) return next(fd, buffer, count, offset);
  return transfer(Call::pread, count, [&](size_t n) { return next(fd, buffer, n, offset); });
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const Pwrite next = real<Pwrite>("pwrite");
  if (!isTheFile(fd)) return next(fd, buffer, count, offset);
  return transfer(Call::pwrite, count, [&](size_t n) { return next(fd, buffer, n, offset); });
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off64_t);
  static const Pwrite next = real<Pwrite>("pwrite64");
  if (!isTheFile(fd)) return next(fd, buffer, count, offset);
  return transfer(Call::pwrite, count, [&](size_t n) { return next(fd, buffer, n, offset); });
}

int fdatasync(int fd) {
  using Sync = int (*)(int);
  static const Sync next = real<Sync>("fdatasync");
  if (!isTheFile(fd)) return next(fd);
  const int result = static_cast<int>(transfer(Call::fdatasync, 0, [&](size_t) { return next(fd); }));
  const int error = errno;
  if (++gSyncs == gSyncAction.afterSyncs) {
    const int done = gSyncAction.rename ? std::rename(gSyncAction.from, gSyncAction.to)
                                        : unlink(gSyncAction.from);
    logLine(done == 0 ? "name changed\n" : "name change failed\n");
  }
  errno = error;
  return result;
}

int openat(int directory, const char* path, int flags, ...) {
  using Open = int (*)(int, const char*, int, ...);
  static const Open next = real<Open>("openat");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = heldOpen(next, directory, path, flags, arguments);
  va_end(arguments);
  return fd;
}

// 32-bit builds with 64-bit file offsets call this name.
int openat64(int directory, const char* path, int flags, ...) {
  using Open = int (*)(int, const char*, int, ...);
  static const Open next = real<Open>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  const int fd = heldOpen(next, directory, path, flags, arguments);
  va_end(arguments);
  return fd;
}

int close(int fd) {
  using Close = int (*)(int);
  static const Close next = real<Close>("close");
  if (isTheFile(fd)) logLine("close file\n");
  return next(fd);
}

struct dirent* readdir(DIR* directory) {
  return nextEntry<struct dirent>(directory, "readdir");
}

struct dirent64* readdir64(DIR* directory) {
  return nextEntry<struct dirent64>(directory, "readdir64");
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
