/*
 * Finds a message by a linear search through a fixed table. errorMessage returns a view of a
 * string literal, which stays valid for the whole run, and errorMessageText copies that view into
 * a string of its own.
 */
#include "ends/run_time_error.h"

#include <array>
#include <string_view>

namespace ends {

namespace {

struct ErrorText {
  RunTimeError error;
  std::string_view message;
};

// Keep the size in step with the rows: too many rows do not compile, but a size too large adds
// entries with error 0 and an empty message, and errorMessage(0) would then return that empty text
// instead of the fallback.
constexpr std::array<ErrorText, 21> kMessages = {{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kTypeMismatch, "Type mismatch"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
}};

}  // namespace

std::string_view errorMessage(int number) {
  for (const ErrorText& entry : kMessages) {
    if (entry.error == number) return entry.message;
  }
  return "Unprintable error";
}

std::string errorMessageText(int number) { return std::string(errorMessage(number)); }

}  // namespace ends
