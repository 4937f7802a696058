// A frame file larger than 2 GiB, and one larger than 4 GiB: it opens, shows its count
// and edits its last frame at the right offset on every target, the 32-bit ones too,
// whose offsets are 64 bits wide only because the build asks for it. The files are
// sparse: only the header and the last frame's record hold data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript.h"

namespace {

using namespace testing_support;

constexpr std::int16_t kLastFrame = 32767;  // the largest count the header holds
constexpr off_t kLastRecord = 36 + off_t{204} * (kLastFrame - 1);
const CueFields kLastFields = {-300, 40, 50, 60, 70};

// The bytes from `offset` on, `count` of them (fewer at the end of the file).
std::string bytesAt(const std::string& path, off_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
  if (fd >= 0) close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

bool writeAt(int fd, const std::string& bytes, off_t offset) {
  return pwrite(fd, bytes.data(), bytes.size(), offset) == static_cast<ssize_t>(bytes.size());
}

TEST(LargeFileProcess, OpensShowsTheCountAndEditsTheLastFrame) {
  for (const off_t size : {off_t{3} << 30, off_t{5} << 30}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    TempDir dir;
    const std::string path = dir.file("large.frm");
    // The header and the last record as a file of that many frames has them.
    const std::string header = frameFileBytes(kLastFrame, {}).substr(0, 36);
    const std::string record = frameFileBytes(1, {kLastFields}).substr(36);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const bool written = ftruncate(fd, size) == 0 && writeAt(fd, header, 0) &&
                         writeAt(fd, record, kLastRecord) && writeAt(fd, "\x5A", size - 1);
    close(fd);
    ASSERT_TRUE(written) << "the sparse file could not be made here";

    const ProcessResult run = runBinary({"large.frm"}, "32767\rv77\rq", dir.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    CueFields edited = kLastFields;
    edited.volume = 77;
    EXPECT_EQ(maskAddresses(run.output),
              summaryTranscript("LARGE.FRM", kLastFrame) + "32767\r\n" +
                  frameViewTranscript(" 32767 ", kLastFields) + "\r\nEnter Volume? 77\r\n" +
                  frameViewTranscript(" 32767 ", edited) + quitTranscript());

    // Volume, the record's tenth byte, and nothing else changed; the length is kept.
    std::string expected = record;
    expected[9] = 77;
    EXPECT_EQ(bytesAt(path, kLastRecord, record.size()), expected);
    EXPECT_EQ(bytesAt(path, 0, header.size()), header);
    EXPECT_EQ(bytesAt(path, size - 1, 2), "\x5A");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, size);
  }
}

}  // namespace
