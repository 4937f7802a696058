#include "framefile/error_mapping.h"

#include <cerrno>

#include "framefile/error_numbers.h"

namespace framefile {

namespace {

bool isConflict(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == ETXTBSY; }

bool isTransfer(Operation operation) {
  return operation == Operation::read || operation == Operation::write;
}

bool isOpening(Operation operation) {
  return operation == Operation::open || operation == Operation::create ||
         operation == Operation::reopen;
}

}  // namespace

// The rows are tried from the top; the first that fits decides. Hardware faults and
// conflicts come first, as they mean the same in every operation.
int runTimeErrorFor(Operation operation, int err, bool characterDevice) {
  if (operation == Operation::deviceMode) return kDeviceIoError;
  if (characterDevice && isTransfer(operation)) {
    return err == ETIMEDOUT ? kDeviceTimeout : kDeviceIoError;
  }
  if (isConflict(err)) return kPermissionDenied;
  if (err == EROFS) return kPermissionDenied;  // a write-protected medium
  if (err == EIO) return kDeviceIoError;
  if (err == ENXIO || err == ENODEV) return kDeviceUnavailable;  // an unknown unit
  if (err == ENOMEDIUM) return kDiskNotReady;
  if (err == EMEDIUMTYPE) return kDiskMediaError;
  if (err == ENOSPC || err == EDQUOT) {
    if (operation == Operation::create) return kTooManyFiles;
    if (operation == Operation::write || operation == Operation::sync) return kDiskFull;
    return kPathFileAccessError;
  }
  if (err == EFBIG && operation == Operation::write) return kDiskFull;
  if (isOpening(operation)) {
    if (err == ENOENT) return operation == Operation::reopen ? kFileNotFound : kPathNotFound;
    if (err == ENOTDIR) return kPathNotFound;
  }
  if (isTransfer(operation) && (err == EINVAL || err == EOVERFLOW || err == ESPIPE)) {
    return kBadRecordNumber;  // the host refused the offset: the seek is refused
  }
  // A file system without a sync of its own has the data already.
  if (operation == Operation::sync && err == EINVAL) return 0;
  return kPathFileAccessError;
}

}  // namespace framefile
