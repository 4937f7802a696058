// A shim loaded with LD_PRELOAD ahead of the C library, for the fault-injection tests:
// it makes the calls on one file fail on demand and logs them. It stands in for read,
// write, pread, pwrite, fdatasync and close; calls on other descriptors pass straight
// through (writes to them are logged as "other", so the log shows the report's place).
//
//   CUEPATCH_FAULT_FILE  the file's path, as /proc/self/fd shows it
//   CUEPATCH_FAULT       "<call> <fault> <skip> <count>": of the calls named <call> on the
//                        file, <skip> pass, then <count> (0: all the rest) get <fault>:
//                        an errno name, or "short" (a transfer of half its bytes, rounded
//                        down)
//   CUEPATCH_FAULT_LOG   a file that gets one line per call: "<call> file <bytes> <result>"
//                        (an error as its name), "close file", or "write other <bytes>"
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Call { read, write, pread, pwrite, fdatasync, close, none };

const char* const kCallNames[] = {"read", "write", "pread", "pwrite", "fdatasync", "close"};

struct ErrnoName {
  const char* name;
  int value;
};

constexpr ErrnoName kErrnoNames[] = {{"EIO", EIO},       {"EINTR", EINTR},   {"ENOSPC", ENOSPC},
                                     {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EAGAIN", EAGAIN},
                                     {"EROFS", EROFS},   {"EBADF", EBADF}};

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

Call callNamed(const char* name) {
  for (int i = 0; i < 6; ++i) {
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

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  static const Pwrite next = real<Pwrite>("pwrite");
  if (!isTheFile(fd)) return next(fd, buffer, count, offset);
  return transfer(Call::pwrite, count, [&](size_t n) { return next(fd, buffer, n, offset); });
}

int fdatasync(int fd) {
  using Sync = int (*)(int);
  static const Sync next = real<Sync>("fdatasync");
  if (!isTheFile(fd)) return next(fd);
  return static_cast<int>(transfer(Call::fdatasync, 0, [&](size_t) { return next(fd); }));
}

int close(int fd) {
  using Close = int (*)(int);
  static const Close next = real<Close>("close");
  if (isTheFile(fd)) logLine("close file\n");
  return next(fd);
}

}  // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
