#include "framefile/frame_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ends/program_end.h"
#include "framefile/device_mode.h"
#include "framefile/error_mapping.h"
#include "ends/run_time_error.h"
#include "framefile/file_name.h"
#include "framefile/host_lookup.h"
#include "framefile/interrupted.h"
#include "framefile/open_attempts.h"
#include "terminal/file_status.h"
#include "terminal/terminal_signals.h"

namespace framefile {

namespace {

// A file of 2 GiB or more opens and is read at every position on every host: the build
// asks for 64-bit file offsets, which 32-bit targets do not have by default.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

constexpr int kFirstFileNumber = 1;
constexpr std::int64_t kLastPosition = 2147483647;

// The host's current directory, empty when the host cannot give it.
std::string currentDirectory(const std::source_location& where) {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno == ENOMEM) ends::raiseRunTimeError(ends::kOutOfMemory, where);
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

// The checks before a transfer touches the file; returns the byte count to move (a
// negative count moves nothing).
std::size_t checkedTransferSize(const FrameFile& file, int fileNumber, std::int32_t position,
                                int count, const std::source_location& where) {
  if (position < 1) ends::raiseRunTimeError(ends::kBadRecordNumber, where);
  if (fileNumber != kFirstFileNumber || file.number != fileNumber || file.fd < 0) {
    ends::raiseRunTimeError(ends::kBadFileNameOrNumber, where);
  }
  return static_cast<std::size_t>(std::max(count, 0));
}

void checkTransferEnd(std::int32_t position, std::size_t size, const std::source_location& where) {
  if (static_cast<std::int64_t>(position) + static_cast<std::int64_t>(size) - 1 > kLastPosition) {
    ends::raiseRunTimeError(ends::kBadRecordNumber, where);
  }
}

// One transfer of the file, retried while a signal interrupts it: on a character device
// by `onDevice` once the device is ready for it (a stop or an ending signal is acted on
// before the call can block), on anything else by `atPosition`. Returns what the call
// returned, -1 with errno on failure.
template <typename DeviceCall, typename PositionedCall>
ssize_t transferRetried(const FrameFile& file, terminal::signals::Transfer transfer,
                        DeviceCall onDevice, PositionedCall atPosition) {
  return retryWhileInterrupted([&] {
    if (!file.characterDevice) return atPosition();
    terminal::signals::waitForDevice(file.fd, transfer);
    return onDevice();
  });
}

// Disk full ends the program with the file closed, as a short write does.
[[noreturn]] void raiseTransferError(FrameFile& file, ends::RunTimeError number,
                                     const std::source_location& where) {
  if (number == ends::kDiskFull) closeFrameFile(file);
  ends::raiseRunTimeError(number, where);
}

// The console's own terminal is refused before its settings are touched; any other
// terminal goes into raw mode.
void prepareCharacterDevice(FrameFile& file, std::optional<dev_t> consoleDevice,
                            const std::source_location& where) {
  if (consoleDevice && isTerminalDevice(file.fd, *consoleDevice)) {
    closeFrameFile(file);
    ends::raiseRunTimeError(ends::kDeviceUnavailable, where);
  }
  const ends::RunTimeError number = enterRawMode(file.fd, file.savedTerminalSettings);
  if (number != 0) {
    closeFrameFile(file);
    ends::raiseRunTimeError(number, where);
  }
  // A stop gives the terminal its settings back, the continue raw mode again
  terminal::signals::setDeviceRestore(file.fd, file.savedTerminalSettings.settings());
}

// Lookups of a name whose missing file keeps appearing before it can be created: one
// that never settles is refused rather than chased.
constexpr int kMostLookups = 8;

// The name looked up and opened, looked up again from the start while something appears
// at a missing file's name before the create.
OpenedHandle lookedUpAndOpened(const ResolvedName& resolved, HostPath& host,
                               const std::source_location& where) {
  for (int lookup = 0; lookup < kMostLookups; ++lookup) {
    host = lookUpFromCurrentDirectory(resolved);
    if (host.errorNumber != 0) ends::raiseRunTimeError(host.errorNumber, where);
    const OpenedHandle handle = openWithFallbacks(host.directory.fd, host.entry);
    if (!handle.appeared) return handle;
  }
  ends::raiseRunTimeError(ends::kPathFileAccessError, where);
}

// The name still leads to the open file: the same file (device and inode) stands at
// it, and the file still has a name (a link count above 0). Another file at the name is
// told first: a file replaced by a rename has no name left either, but the name is
// not gone.
void checkNameLeadsToFile(const FrameFile& file, const std::source_location& where) {
  struct stat opened;
  struct stat named;
  if (!terminal::statusOf(file.fd, opened)) {
    ends::raiseRunTimeError(runTimeErrorFor(Operation::nameCheck, errno, false), where);
  }
  if (::fstatat(file.directory.fd, file.entry.c_str(), &named, 0) != 0) {
    ends::raiseRunTimeError(runTimeErrorFor(Operation::nameCheck, errno, false), where);
  }
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    ends::raiseRunTimeError(ends::kPathFileAccessError, where);
  }
  if (opened.st_nlink == 0) ends::raiseRunTimeError(ends::kFileNotFound, where);
}

}  // namespace

FrameFile::~FrameFile() { closeFrameFile(*this); }

int openFrameFile(FrameFile& file, const TypedName& name,
                  std::optional<dev_t> consoleDevice, std::source_location where) {
  closeFrameFile(file);
  const ResolvedName resolved = resolveFileName(name, currentDirectory(where));
  if (resolved.errorNumber != 0) ends::raiseRunTimeError(resolved.errorNumber, where);
  HostPath host;
  const OpenedHandle handle = lookedUpAndOpened(resolved, host, where);
  if (handle.errorNumber != 0) ends::raiseRunTimeError(handle.errorNumber, where);

  file.fd = handle.fd;
  file.directory = std::move(host.directory);
  file.entry = std::move(host.entry);
  file.access = handle.access;
  file.characterDevice = handle.characterDevice;
  file.regularFile = handle.regularFile;
  file.blockDevice = handle.blockDevice;
  if (file.characterDevice) prepareCharacterDevice(file, consoleDevice, where);
  file.number = kFirstFileNumber;
  return file.number;
}

void readAt(FrameFile& file, int fileNumber, std::int32_t position, void* destination, int count,
            std::source_location where) {
  const std::size_t size = checkedTransferSize(file, fileNumber, position, count, where);
  const ssize_t taken = transferRetried(
      file, terminal::signals::Transfer::read, [&] { return ::read(file.fd, destination, size); },
      [&] { return ::pread(file.fd, destination, size, position - 1); });
  if (taken < 0) {
    ends::raiseRunTimeError(runTimeErrorFor(Operation::read, errno, file.characterDevice),
                              where);
  }
  checkTransferEnd(position, size, where);
  // The end of the file lies before or inside the run: the rest reads as zero.
  const auto got = static_cast<std::size_t>(taken);
  if (got < size) std::memset(static_cast<char*>(destination) + got, 0, size - got);
}

void writeAt(FrameFile& file, int fileNumber, std::int32_t position, const void* source,
             int count, std::source_location where) {
  const std::size_t size = checkedTransferSize(file, fileNumber, position, count, where);
  checkNameLeadsToFile(file, where);
  const ssize_t taken = transferRetried(
      file, terminal::signals::Transfer::write, [&] { return ::write(file.fd, source, size); },
      [&] { return ::pwrite(file.fd, source, size, position - 1); });
  if (taken < 0) {
    raiseTransferError(file, runTimeErrorFor(Operation::write, errno, file.characterDevice),
                       where);
  }
  checkTransferEnd(position, size, where);
  if (static_cast<std::size_t>(taken) < size) {
    const bool characterDevice = file.characterDevice;
    closeFrameFile(file);
    ends::raiseRunTimeError(characterDevice ? ends::kDeviceIoError : ends::kDiskFull, where);
  }
  // The write is done only once it is on the device: a block device holds it in its own
  // cache otherwise, where a crash or a pulled medium loses it.
  if (!file.regularFile && !file.blockDevice) return;
  if (retryWhileInterrupted([&] { return ::fdatasync(file.fd); }) != 0) {
    const ends::RunTimeError number = runTimeErrorFor(Operation::sync, errno, false);
    if (number != 0) raiseTransferError(file, number, where);
  }
}

void closeFrameFile(FrameFile& file) {
  if (file.fd >= 0) {
    terminal::signals::clearDeviceRestore();  // no stop gives it back any more
    restoreDeviceMode(file.savedTerminalSettings);
    ::close(file.fd);
  }
  file.directory = OpenDirectory();
  file.entry.clear();
  file.number = 0;
  file.fd = -1;
  file.characterDevice = false;
  file.regularFile = false;
  file.blockDevice = false;
  file.access = Access::readWrite;
}

}  // namespace framefile
