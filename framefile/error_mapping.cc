#include "framefile/error_mapping.h"

#include <cerrno>

#include "ends/run_time_error.h"

namespace framefile {

namespace {

bool isConflict(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == ETXTBSY; }

bool isTransfer(Operation operation) {
  return operation == Operation::read || operation == Operation::write;
}

bool isOpening(Operation operation) {
  return operation == Operation::open || operation == Operation::create ||
         operation == Operation::nameCheck;
}

}  // namespace

// The rows are tried from the top; the first that fits decides. Hardware faults and
// conflicts come first, as they mean the same in every operation.
ends::RunTimeError runTimeErrorFor(Operation operation, int err, bool characterDevice) {
  if (operation == Operation::deviceMode) return ends::kDeviceIoError;
  if (characterDevice && isTransfer(operation)) {
    return err == ETIMEDOUT ? ends::kDeviceTimeout : ends::kDeviceIoError;
  }
  if (isConflict(err)) return ends::kPermissionDenied;
  if (err == EROFS) return ends::kPermissionDenied;  // a write-protected medium
  if (err == EIO) return ends::kDeviceIoError;
  if (err == ENXIO || err == ENODEV) return ends::kDeviceUnavailable;  // an unknown unit
  if (err == ENOMEDIUM) return ends::kDiskNotReady;
  if (err == EMEDIUMTYPE) return ends::kDiskMediaError;
  if (err == ENOSPC || err == EDQUOT) {
    if (operation == Operation::create) return ends::kTooManyFiles;
    if (operation == Operation::write || operation == Operation::sync) return ends::kDiskFull;
    return ends::kPathFileAccessError;
  }
  if (err == EFBIG && operation == Operation::write) return ends::kDiskFull;
  if (isOpening(operation)) {
    if (err == ENOMEM) return ends::kOutOfMemory;  // no room to record the open file
    // The name that led to the file leads nowhere now: the file is not found.
    if (operation == Operation::nameCheck && (err == ENOENT || err == ENOTDIR)) {
      return ends::kFileNotFound;
    }
    if (err == ENOENT || err == ENOTDIR) return ends::kPathNotFound;
  }
  if (isTransfer(operation) && (err == EINVAL || err == EOVERFLOW || err == ESPIPE)) {
    return ends::kBadRecordNumber;  // the host refused the offset: the seek is refused
  }
  // A file system without a sync of its own has the data already.
  if (operation == Operation::sync && err == EINVAL) return ends::kNoError;
  return ends::kPathFileAccessError;
}

}  // namespace framefile
