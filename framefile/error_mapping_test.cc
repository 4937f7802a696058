#include "framefile/error_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace framefile {
namespace {

// expected is a plain int, which works because RunTimeError is unscoped and compares with integers
// directly.
struct MappingCase {
  Operation operation;
  int err;
  bool characterDevice;
  int expected;
};

// The operation prints as its position in the enumeration, counted from 0, so a failing read shows
// as "operation 4".
std::ostream& operator<<(std::ostream& out, const MappingCase& c) {
  return out << "operation " << static_cast<int>(c.operation) << ", " << std::strerror(c.err)
             << (c.characterDevice ? ", character device" : "");
}

// These names stand in for the characterDevice flag, so that a row does not end in a bare true or
// false.
constexpr bool kFile = false;
constexpr bool kDevice = true;

const MappingCase kMappingCases[] = {
    // The last open, after every fallback.
    {Operation::open, EACCES, kFile, 75},
    {Operation::open, EPERM, kFile, 75},
    {Operation::open, EISDIR, kFile, 75},
    {Operation::open, EAGAIN, kFile, 70},
    {Operation::open, EWOULDBLOCK, kFile, 70},
    {Operation::open, ETXTBSY, kFile, 70},
    {Operation::open, ENOENT, kFile, 76},
    {Operation::open, ENOTDIR, kFile, 76},
    {Operation::open, EMFILE, kFile, 75},
    {Operation::open, ENFILE, kFile, 75},
    {Operation::open, ENAMETOOLONG, kFile, 75},
    {Operation::open, ELOOP, kFile, 75},
    {Operation::open, ENOSPC, kFile, 75},
    {Operation::open, EIO, kFile, 57},
    {Operation::open, ENXIO, kFile, 68},
    {Operation::open, ENODEV, kFile, 68},
    {Operation::open, ENOMEDIUM, kFile, 71},
    {Operation::open, EMEDIUMTYPE, kFile, 72},
    {Operation::open, ESPIPE, kFile, 75},  // a FIFO or a socket: no positions to read at
    {Operation::open, ENOMEM, kFile, 7},   // no room to record the open file
    {Operation::create, ENOMEM, kFile, 7},
    {Operation::nameCheck, ENOMEM, kFile, 7},
    // Creating the missing file.
    {Operation::create, ENOSPC, kFile, 67},
    {Operation::create, EDQUOT, kFile, 67},
    {Operation::create, EACCES, kFile, 75},
    {Operation::create, EPERM, kFile, 75},
    {Operation::create, ENAMETOOLONG, kFile, 75},
    {Operation::create, EROFS, kFile, 70},
    {Operation::create, ENOENT, kFile, 76},
    {Operation::create, ENOTDIR, kFile, 76},
    {Operation::create, EIO, kFile, 57},
    // Following the name to the file: a dangling link, or the check before a write.
    {Operation::nameCheck, ENOENT, kFile, 53},
    {Operation::nameCheck, ENOTDIR, kFile, 53},
    {Operation::nameCheck, EMFILE, kFile, 75},
    {Operation::nameCheck, EACCES, kFile, 75},
    {Operation::nameCheck, ETXTBSY, kFile, 70},
    // Raw mode on a terminal.
    {Operation::deviceMode, EINVAL, kDevice, 57},
    {Operation::deviceMode, EIO, kDevice, 57},
    // Transfers on a file.
    {Operation::read, EBADF, kFile, 75},
    {Operation::read, EISDIR, kFile, 75},
    {Operation::read, EINVAL, kFile, 63},
    {Operation::read, EOVERFLOW, kFile, 63},
    {Operation::read, ESPIPE, kFile, 63},
    {Operation::read, EIO, kFile, 57},
    {Operation::read, EAGAIN, kFile, 70},
    {Operation::read, ENOENT, kFile, 75},
    {Operation::write, EBADF, kFile, 75},
    {Operation::write, EAGAIN, kFile, 70},
    {Operation::write, ETXTBSY, kFile, 70},
    {Operation::write, EROFS, kFile, 70},
    {Operation::write, ENOSPC, kFile, 61},
    {Operation::write, EDQUOT, kFile, 61},
    {Operation::write, EFBIG, kFile, 61},
    {Operation::write, EIO, kFile, 57},
    {Operation::write, EINVAL, kFile, 63},
    {Operation::write, ESPIPE, kFile, 63},
    {Operation::write, EPERM, kFile, 75},
    // Transfers on a character device: every refusal is a device error.
    {Operation::read, EBADF, kDevice, 57},
    {Operation::read, EAGAIN, kDevice, 57},
    {Operation::read, ETIMEDOUT, kDevice, 24},
    {Operation::write, ENOSPC, kDevice, 57},
    {Operation::write, EBADF, kDevice, 57},
    {Operation::write, EIO, kDevice, 57},
    // The sync after a write.
    {Operation::sync, EIO, kFile, 57},
    {Operation::sync, ENOSPC, kFile, 61},
    {Operation::sync, EDQUOT, kFile, 61},
    {Operation::sync, EROFS, kFile, 70},
    {Operation::sync, EINVAL, kFile, 0},
    {Operation::sync, EBADF, kFile, 75},
};

// Each case is named by its index in the table; a failure message gives its text.
class ErrorMapping : public ::testing::TestWithParam<std::size_t> {};

// The index needs no bounds check, as the range below stops at the size of the table.
TEST_P(ErrorMapping, GivesTheRunTimeError) {
  const MappingCase& c = kMappingCases[GetParam()];
  // The trace adds the row's text to a failure, since the index alone does not tell which refusal
  // went wrong.
  SCOPED_TRACE(::testing::Message() << c);
  EXPECT_EQ(runTimeErrorFor(c.operation, c.err, c.characterDevice), c.expected);
}

// The range is half open, from 0 to one less than the row count, so a new row becomes a test
// without further edits. A row inserted in the middle shifts the index, and with it the test name,
// of every row after it.
INSTANTIATE_TEST_SUITE_P(Table, ErrorMapping,
                         ::testing::Range<std::size_t>(0, std::size(kMappingCases)));

}  // namespace
}  // namespace framefile
