// The run-time errors: every number the program can end with, by name, and its message.
// The enumeration is unscoped on purpose: a report prints the number, so an error reads
// as its number anywhere, but no number becomes an error without its name.
#pragma once

#include <string>
#include <string_view>

namespace ends {

enum RunTimeError : int {
  kNoError = 0,  // a result that holds no error
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kTypeMismatch = 13,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message of run-time error `number`; "Unprintable error" for a number without one.
std::string errorMessageText(int number);

// The same as a constant text, for a report that may not allocate.
std::string_view errorMessage(int number);

}  // namespace ends
