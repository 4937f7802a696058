/*
 * Runs opening, 1-based transfers and closing of a frame file against real files, devices, a
 * pseudo-terminal and tiny tmpfs mounts. The usual path is to put content in a fresh temporary
 * directory, open it through openNamed, transfer with readBytes or writeBytes, close, and then
 * look at the file or directory without going through the FrameFile. Errors are compared as plain
 * run-time error numbers, so a change of the mapping shows here. Cases that need a mount, a device
 * or another user skip when the host cannot give it.
 */
#include "framefile/frame_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <cstdint>
#include <random>

#include "tests/support/frame_file_support.h"

namespace framefile {
namespace {

using testing::directoryEntries;
using testing::openNamed;
using testing::readFile;
using testing::runTimeErrorOf;
using testing::runUnprivileged;
using testing::SkipCause;
using testing::TempDir;
using testing::TmpfsMount;
using testing::writeFile;

using Bytes = std::vector<unsigned char>;

// The sequence of mt19937 is fixed by the standard, so one seed gives the same bytes on each run
// and host; different seeds keep the contents of different cases apart.
Bytes someBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random() & 0xFF);
  return bytes;
}

// `count` bytes read at `position`, into a buffer that holds 0xAA before.
Bytes readBytes(FrameFile& file, std::int32_t position, int count) {
  // The fill shows whether readAt really zeroes what lies past the end: a byte it left alone would
  // come back as 0xAA, not as 0.
  Bytes bytes(static_cast<std::size_t>(count), 0xAA);
  readAt(file, 1, position, bytes.data(), count);
  return bytes;
}

// Passes file number 1, the number of an open frame file; cases about other numbers call readAt
// and writeAt themselves.
void writeBytes(FrameFile& file, std::int32_t position, const Bytes& bytes) {
  writeAt(file, 1, position, bytes.data(), static_cast<int>(bytes.size()));
}

// ---- Opening -------------------------------------------------------------------------

TEST(OpenFrameFile, CreatesAMissingFileEmptyAndEverythingReadsZero) {
  TempDir dir;
  FrameFile file;
  EXPECT_EQ(openNamed(file, dir / "data.frm"), 1);
  EXPECT_EQ(file.number, 1);
  EXPECT_EQ(file.access, Access::readWrite);
  EXPECT_FALSE(file.characterDevice);
  // On an empty file pread takes 0 bytes, so readAt fills the whole run with zeros.
  EXPECT_EQ(readBytes(file, 9, 2), (Bytes{0, 0}));     // frame count
  EXPECT_EQ(readBytes(file, 41, 2), (Bytes{0, 0}));    // Sound of frame 1
  EXPECT_EQ(readBytes(file, 45, 1), (Bytes{0}));       // Volume of frame 1
  closeFrameFile(file);
  EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"data.frm"});
  // Reading past the end must not extend the file: it is still empty after the reads up to
  // position 45.
  EXPECT_TRUE(readFile(dir / "data.frm").empty());
}

TEST(OpenFrameFile, CreatesTheShortFormInTheTypedCase) {
  struct Case {
    std::string typed;
    std::string created;
  };
  // A name without a dot is split after eight characters, so abcdefghij becomes abcdefgh.ij; an
  // extension is cut to three, so Cues.Frame becomes Cues.Fra. Letters keep the typed case.
  for (const Case& c : {Case{"DATA.FRM", "DATA.FRM"}, Case{"abcdefghij", "abcdefgh.ij"},
                        Case{"Cues.Frame", "Cues.Fra"}}) {
    TempDir dir;
    FrameFile file;
    openNamed(file, dir / c.typed);
    closeFrameFile(file);
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{c.created}) << c.typed;
  }
}

TEST(OpenFrameFile, FindsAnExistingFileIgnoringCaseOrByItsShortForm) {
  struct Case {
    std::string host;
    std::string typed;
  };
  // The second case finds the long host name as typed, although creating it would give
  // abcdefgh.ij. In the third, ABCDEFGHIJ matches through its short form, ignoring case.
  for (const Case& c : {Case{"Data.Frm", "DATA.FRM"}, Case{"abcdefghij", "abcdefghij"},
                        Case{"abcdefgh.ij", "ABCDEFGHIJ"}}) {
    TempDir dir;
    const Bytes content = someBytes(300, 1);
    writeFile(dir / c.host, content);
    FrameFile file;
    openNamed(file, dir / c.typed);
    EXPECT_EQ(readBytes(file, 1, 2), (Bytes{content[0], content[1]})) << c.typed;
    closeFrameFile(file);
    // A failed match would have created a second file, so a single entry under the host's spelling
    // proves that the existing file was opened.
    EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{c.host}) << c.typed;
    EXPECT_EQ(readFile(dir / c.host), content);
  }
}

TEST(OpenFrameFile, KeepsTheContentAndLengthOfAnExistingFile) {
  TempDir dir;
  const Bytes content = someBytes(1000, 2);
  writeFile(dir / "frames.frm", content);
  FrameFile file;
  openNamed(file, dir / "frames.frm");
  EXPECT_EQ(file.access, Access::readWrite);
  closeFrameFile(file);
  // Opening for reading and writing must not truncate: the 1000 bytes are all there after a close
  // without a transfer.
  EXPECT_EQ(readFile(dir / "frames.frm"), content);
}

TEST(OpenFrameFile, ARelativeNameStartsInTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir / "sub");
  FrameFile file;
  // The backslash separates directories as a slash does, so from sub this leads to the parent and
  // creates Data.frm beside sub.
  openNamed(file, "..\\Data.frm");
  closeFrameFile(file);
  // The current directory belongs to the whole process, so it is put back for the cases that
  // follow.
  std::filesystem::current_path(before);
  EXPECT_EQ(directoryEntries(dir.path()), (std::vector<std::string>{"Data.frm", "sub"}));
}

TEST(OpenFrameFile, BadNamesFailBeforeAnythingIsCreated) {
  TempDir dir;
  writeFile(dir / "plain", {});
  struct Case {
    std::string typed;
    int errorNumber;
  };
  // 52 is the empty name, 68 a device prefix or a drive, 64 a malformed name, 76 a directory that
  // is missing or is a plain file. Nine characters before a written dot are refused, whereas the
  // dotless abcdefghij of the cases above is split.
  for (const Case& c : {Case{"", 52}, Case{"SCRN:", 68}, Case{"lpt1:x", 68},
                        Case{"D:\\data.frm", 68}, Case{dir / "a+b", 64},
                        Case{dir / "*.frm", 64}, Case{dir / "abcdefghi.frm", 64},
                        Case{"/../data.frm", 64}, Case{dir.path() + "/../../../data.frm", 64},
                        Case{dir / "nodir/data.frm", 76}, Case{dir / "plain/data.frm", 76}}) {
    FrameFile file;
    EXPECT_EQ(runTimeErrorOf([&] { openNamed(file, c.typed); }), c.errorNumber) << c.typed;
    // openFrameFile sets the fields after its name checks and the open have succeeded, so a
    // refused name leaves the object as a closed one.
    EXPECT_EQ(file.number, 0);
    EXPECT_EQ(file.fd, -1);
  }
  EXPECT_EQ(directoryEntries(dir.path()), std::vector<std::string>{"plain"});
}

TEST(OpenFrameFile, ADirectoryNamedAsTheFileIsRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  // The directory is refused however it is reached: by its exact name, in another case, through a
  // trailing dot, and as the temporary directory itself.
  for (const std::string& typed : {dir / "sub", dir / "SUB", dir.path() + "/sub/.", dir.path()}) {
    FrameFile file;
    EXPECT_EQ(runTimeErrorOf([&] { openNamed(file, typed); }), 75) << typed;
    EXPECT_EQ(file.fd, -1);
  }
}

TEST(OpenFrameFile, ReportsTheCallersLocation) {
  FrameFile file;
  const std::source_location here = std::source_location::current();
  // Caught by hand because the line and segment are checked as well as the error number.
  try {
    openNamed(file, "", std::nullopt, here);
    ADD_FAILURE() << "no error raised";
  } catch (const ends::ProgramEnd& end) {
    EXPECT_EQ(end.errorNumber, 52);
    EXPECT_EQ(end.offset, here.line());
    // The expected segment comes from ends::locate for the same location, so the case does not
    // repeat how a segment is derived.
    EXPECT_EQ(end.segment, ends::locate(ends::ProgramEnd{}, here).segment);
  }
}

TEST(OpenFrameFile, ADirectoryWithoutRoomForTheFileIsTooManyFiles) {
  // The root directory of the mount takes the one inode, so the lookup works but no file can be
  // created.
  TmpfsMount full("size=4k,nr_inodes=1");
  if (!full.mounted) CUEPATCH_SKIP(SkipCause::other, full.reason);
  FrameFile file;
  EXPECT_EQ(runTimeErrorOf([&] { openNamed(file, full.dir / "data.frm"); }), 67);
  EXPECT_TRUE(directoryEntries(full.dir.path()).empty());
}

TEST(OpenFrameFile, CreatingOnAReadOnlyFileSystemIsPermissionDenied) {
  TmpfsMount readOnly("size=64k");
  if (!readOnly.mounted) CUEPATCH_SKIP(SkipCause::other, readOnly.reason);
  ASSERT_TRUE(readOnly.remountReadOnly());
  FrameFile file;
  // A read-only file system gives 70, unlike a directory whose mode forbids creating, which gives
  // 75 in the case on refused access below.
  EXPECT_EQ(runTimeErrorOf([&] { openNamed(file, readOnly.dir / "data.frm"); }), 70);
}

TEST(OpenFrameFile, AReadOnlyFileOpensAndTheFirstWriteIsRefused) {
  // Root ignores file modes, so a read-only mount stands in for a read-only file there.
  std::optional<TmpfsMount> mountPoint;
  // Both holders stand outside the branches so that the mount or directory made in one of them
  // lasts until the end of the case.
  std::optional<TempDir> dir;
  std::string path;
  const Bytes content = someBytes(500, 3);
  if (geteuid() == 0) {
    mountPoint.emplace("size=64k");
    if (!mountPoint->mounted) CUEPATCH_SKIP(SkipCause::other, mountPoint->reason);
    path = mountPoint->dir / "frames.frm";
    writeFile(path, content);
    ASSERT_TRUE(mountPoint->remountReadOnly());
  } else {
    dir.emplace();
    path = *dir / "frames.frm";
    writeFile(path, content);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  }
  FrameFile file;
  openNamed(file, path);
  EXPECT_EQ(file.access, Access::readOnly);
  // Position 9 is offset 8: positions count from 1, the vector from 0.
  EXPECT_EQ(readBytes(file, 9, 2), (Bytes{content[8], content[9]}));
  EXPECT_EQ(readBytes(file, 41, 2), (Bytes{content[40], content[41]}));
  // The open succeeds by falling back to reading only, so the refusal comes with the first write,
  // as 75.
  EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 45, {7}); }), 75);
  closeFrameFile(file);
  EXPECT_EQ(readFile(path), content);
}

// The fallbacks and refusals that file modes cause. Each step returns its own code, so
// a failure in the unprivileged child tells which step it was. As root the steps run
// as another user, otherwise as the owner of the files, so every mode gives its owner
// the same bits as everyone else: each refusal holds for either.
TEST(OpenFrameFile, RefusedAccessFallsBackToWritingOnlyThenReadingOnly) {
  TempDir dir;
  // The steps may run as another user, who needs to get through the temporary directory to reach
  // the files.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const Bytes content = someBytes(64, 11);
  for (const char* name : {"wo.frm", "ro.frm", "none.frm"}) writeFile(dir / name, content);
  ASSERT_EQ(chmod((dir / "wo.frm").c_str(), 0222), 0);
  ASSERT_EQ(chmod((dir / "ro.frm").c_str(), 0444), 0);
  ASSERT_EQ(chmod((dir / "none.frm").c_str(), 0000), 0);
  std::filesystem::create_directory(dir / "locked");
  // Mode 0555 lets the directory be listed and searched but takes no new entry.
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  std::filesystem::create_directory(dir / "unlisted");
  writeFile(dir / "unlisted/Data.frm", content);
  ASSERT_EQ(chmod((dir / "unlisted/Data.frm").c_str(), 0666), 0);
  // Mode 0111 lets a known name be opened but not listed. It is set last, since putting the file
  // in needs write permission for a user other than root.
  ASSERT_EQ(chmod((dir / "unlisted").c_str(), 0111), 0);

  const int failedStep = runUnprivileged([&]() -> int {
    unsigned char byte = 'Z';
    FrameFile writeOnly;
    openNamed(writeOnly, dir / "wo.frm");
    if (writeOnly.access != Access::writeOnly) return 1;
    if (runTimeErrorOf([&] { readAt(writeOnly, 1, 1, &byte, 1); }) != 75) return 2;
    // The refused read of step 2 raises before readAt zeroes anything, so byte still holds Z,
    // which the parent looks for at the end.
    writeAt(writeOnly, 1, 1, &byte, 1);
    FrameFile readOnly;
    // Typed in another case on purpose: this directory can be listed, so the name is still matched
    // to ro.frm.
    openNamed(readOnly, dir / "RO.FRM");
    if (readOnly.access != Access::readOnly) return 3;
    if (runTimeErrorOf([&] { writeAt(readOnly, 1, 1, &byte, 1); }) != 75) return 4;
    FrameFile refused;
    if (runTimeErrorOf([&] { openNamed(refused, dir / "none.frm"); }) != 75) return 5;
    if (runTimeErrorOf([&] { openNamed(refused, dir / "locked/new.frm"); }) != 75) return 6;
    // A directory that cannot be listed finds only the exact spelling.
    FrameFile unlisted;
    openNamed(unlisted, dir / "unlisted/Data.frm");
    if (unlisted.access != Access::readWrite) return 7;
    if (runTimeErrorOf([&] { openNamed(refused, dir / "unlisted/DATA.FRM"); }) != 75) return 8;
    return 0;
  });
  if (failedStep < 0) CUEPATCH_SKIP(SkipCause::other, "could not run without root's privileges");
  EXPECT_EQ(failedStep, 0);
  // Read back with read permission: only root reads a file of mode 0222.
  ASSERT_EQ(chmod((dir / "wo.frm").c_str(), 0644), 0);
  Bytes written = content;
  written[0] = 'Z';
  EXPECT_EQ(readFile(dir / "wo.frm"), written);
  EXPECT_EQ(readFile(dir / "ro.frm"), content);
  EXPECT_EQ(directoryEntries(dir / "locked"), std::vector<std::string>{});
}

// Each write first follows the name the way the open did, through the same directory
// (here one reached through a symbolic link): the file there must still be the open one.
TEST(WriteAt, TheNameMustStillLeadToTheOpenFile) {
  struct Case {
    const char* what;
    // Gets the real path of sub, while the file is opened through the link, so the change happens
    // behind the name that was used.
    void (*change)(const std::string& sub);
    int error;  // of the second write; 0: it is written
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, 0},
      {"renamed over", [](const std::string& sub) {
         writeFile(sub + "/new", Bytes(50, 9));
         std::filesystem::rename(sub + "/new", sub + "/data.frm");
       }, 75},
      {"deleted", [](const std::string& sub) { std::filesystem::remove(sub + "/data.frm"); },
       53},
      {"deleted and made anew", [](const std::string& sub) {
         // The open descriptor keeps the old inode in use, so the new file has a different one and
         // the write sees another file at the name: 75, not 53.
         std::filesystem::remove(sub + "/data.frm");
         writeFile(sub + "/data.frm", Bytes(50, 9));
       }, 75},
      {"moved away", [](const std::string& sub) {
         // The file still has a name, but not the one it was opened by; the entry is looked up in
         // the held directory and is missing, hence 53.
         std::filesystem::rename(sub + "/data.frm", sub + "/elsewhere.frm");
       }, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory_symlink("sub", dir / "link");
    writeFile(dir / "sub/data.frm", Bytes(50, 0));
    // This second hard link lets the open file's bytes be read after its name is gone. It also
    // keeps the link count above 0, so 53 here comes from the missing entry and not from the
    // count.
    ASSERT_EQ(::link((dir / "sub/data.frm").c_str(), (dir / "kept").c_str()), 0);
    FrameFile file;
    openNamed(file, dir / "link/data.frm");
    writeBytes(file, 45, {1});
    c.change(dir / "sub");
    EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 46, {2}); }), c.error);
    // Position 45 is offset 44, written before the change in each case; offset 45 may differ from
    // 0 just in the unchanged case.
    Bytes expected(50, 0);
    expected[44] = 1;
    if (c.error == 0) expected[45] = 2;
    EXPECT_EQ(readFile(dir / "kept"), expected) << "nothing is written once the name is lost";
  }
}

TEST(OpenFrameFile, NullDeviceIsACharacterDevice) {
  FrameFile file;
  EXPECT_EQ(openNamed(file, "/dev/null"), 1);
  EXPECT_TRUE(file.characterDevice);
  EXPECT_EQ(readBytes(file, 9, 2), (Bytes{0, 0}));
  writeBytes(file, 41, {1, 2});
  // The last position itself is allowed: 2147483647 + 1 - 1 does not exceed the limit. The null
  // device takes the byte without a file of 2 GiB.
  writeBytes(file, 2147483647, {1});
}

TEST(OpenFrameFile, AWriteThatACharacterDeviceRefusesIsADeviceError) {
  if (access("/dev/full", W_OK) != 0) CUEPATCH_SKIP(SkipCause::other, "no /dev/full");
  FrameFile file;
  openNamed(file, "/dev/full");
  // The device fails writes with ENOSPC, which on a regular file means disk full (61); on a
  // character device it is 57.
  EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 41, {1, 2}); }), 57);
}

TEST(OpenFrameFile, ATerminalIsSwitchedToRawModeUntilClosed) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    CUEPATCH_SKIP(SkipCause::other, "no pseudo-terminal: " << std::strerror(errno));
  }
  const std::string slave = ptsname(master);
  // A second descriptor on the same terminal, so that its settings can be read while the frame
  // file is open and after it has closed its own.
  const int probe = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  termios before;
  ASSERT_EQ(tcgetattr(probe, &before), 0);
  // Without canonical mode at the start, finding it off later would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);

  FrameFile file;
  openNamed(file, slave);
  EXPECT_TRUE(file.characterDevice);
  termios during;
  ASSERT_EQ(tcgetattr(probe, &during), 0);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO));
  EXPECT_FALSE(during.c_oflag & OPOST);

  // Untranslated: a line feed written to the terminal arrives alone.
  writeBytes(file, 1, {'\n'});
  // Room for more than one byte: with output processing a line feed could arrive as carriage
  // return and line feed, and the count would be 2.
  char arrived[4] = {};
  EXPECT_EQ(read(master, arrived, sizeof arrived), 1);
  EXPECT_EQ(arrived[0], '\n');

  closeFrameFile(file);
  termios after;
  ASSERT_EQ(tcgetattr(probe, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  close(probe);
  close(master);
}

// ---- Reading and writing ---------------------------------------------------------------

class OpenedFrameFile : public ::testing::Test {
 protected:
  // The content is written before the open and kept in original, against which the cases compare
  // the file afterwards.
  void openWith(const Bytes& content) {
    original = content;
    writeFile(path(), content);
    openNamed(file, path());
  }
  std::string path() const { return dir / "frames.frm"; }

  // Members are destroyed in reverse order, so file is closed before the directory that holds it
  // goes; keep dir declared first.
  TempDir dir;
  FrameFile file;
  Bytes original;
};

TEST_F(OpenedFrameFile, APositionBelowOneIsABadRecordNumberBeforeAnything) {
  openWith(someBytes(100, 4));
  for (const std::int32_t position : {0, -1, -204, INT32_MIN}) {
    // With file number 2 both checks would fail; 63 instead of 52 shows that the position is
    // checked first.
    for (const int fileNumber : {1, 2}) {
      unsigned char buffer[2] = {0xAA, 0xAA};
      EXPECT_EQ(runTimeErrorOf([&] { readAt(file, fileNumber, position, buffer, 2); }), 63)
          << position;
      EXPECT_EQ(buffer[0], 0xAA);
      EXPECT_EQ(runTimeErrorOf([&] { writeAt(file, fileNumber, position, buffer, 2); }), 63)
          << position;
    }
  }
  // A refused position does not close the file, unlike a short write or a full disk.
  EXPECT_EQ(file.number, 1);
  closeFrameFile(file);
  EXPECT_EQ(readFile(path()), original);
  // Even with nothing open the position is looked at first.
  unsigned char buffer[1] = {};
  EXPECT_EQ(runTimeErrorOf([&] { readAt(file, 1, 0, buffer, 1); }), 63);
}

TEST_F(OpenedFrameFile, AFileNumberThatIsNotTheOpenFileIsRefused) {
  openWith(someBytes(100, 5));
  unsigned char buffer[2] = {};
  // Position 9 is valid, so 52 can come from the file number alone.
  EXPECT_EQ(runTimeErrorOf([&] { readAt(file, 2, 9, buffer, 2); }), 52);
  EXPECT_EQ(runTimeErrorOf([&] { writeAt(file, 0, 9, buffer, 2); }), 52);
  closeFrameFile(file);
  EXPECT_EQ(runTimeErrorOf([&] { readAt(file, 1, 9, buffer, 2); }), 52);
  EXPECT_EQ(readFile(path()), original);
}

TEST_F(OpenedFrameFile, ReadsTheBytesAtTheirPositions) {
  openWith(someBytes(700, 6));
  // 1 and 699 are the edges: a two-byte read at 699 takes offsets 698 and 699, the last of the 700
  // bytes.
  for (const std::int32_t position : {1, 9, 41, 45, 240, 699}) {
    const auto offset = static_cast<std::size_t>(position - 1);
    EXPECT_EQ(readBytes(file, position, 2), (Bytes{original[offset], original[offset + 1]}))
        << position;
  }
}

TEST_F(OpenedFrameFile, NineBytesGiveTheCountFromByteEightWithAZeroHighByte) {
  openWith({1, 2, 3, 4, 5, 6, 7, 8, 0x2A});
  // Offset 8 is the last byte, so pread takes one of the two bytes and readAt zeroes the other.
  // Low byte first, that is 0x002A, or 42.
  EXPECT_EQ(readBytes(file, 9, 2), (Bytes{0x2A, 0}));
}

TEST_F(OpenedFrameFile, EightBytesOrFewerGiveACountOfZero) {
  openWith({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(readBytes(file, 9, 2), (Bytes{0, 0}));
}

TEST_F(OpenedFrameFile, ARecordPastTheEndReadsAsZeros) {
  openWith(someBytes(250, 7));
  EXPECT_EQ(readBytes(file, 250, 2), (Bytes{original[249], 0}));  // second byte past the end
  // 251 is the first position past the 250 bytes. 2147483646 is the highest for two bytes, as
  // 2147483646 + 2 - 1 is exactly the last position.
  for (const std::int32_t position : {251, 445, 448, 2147483646}) {
    EXPECT_EQ(readBytes(file, position, 2), (Bytes{0, 0})) << position;
    EXPECT_EQ(readBytes(file, position, 1), (Bytes{0})) << position;
  }
  EXPECT_EQ(readBytes(file, 2147483647, 1), (Bytes{0}));
  closeFrameFile(file);
  EXPECT_EQ(readFile(path()), original);
}

TEST_F(OpenedFrameFile, AWritePastTheEndMakesTheFileEndWithThatField) {
  openWith(someBytes(10, 8));
  // Offsets 444 and 445 take the bytes, so the file grows from 10 to 446 bytes; the write at 652
  // then makes it 652 long.
  writeBytes(file, 445, {0x34, 0x12});  // Sound of frame 3
  EXPECT_EQ(readBytes(file, 445, 2), (Bytes{0x34, 0x12}));
  writeBytes(file, 652, {0x99});  // Type of frame 4
  closeFrameFile(file);
  const Bytes after = readFile(path());
  ASSERT_EQ(after.size(), 652u);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), after.begin()));
  EXPECT_EQ(after[444], 0x34);
  EXPECT_EQ(after[445], 0x12);
  EXPECT_EQ(after[651], 0x99);
}

TEST_F(OpenedFrameFile, ManyWritesChangeOnlyTheBytesWritten) {
  openWith(someBytes(2000, 9));
  // A fixed seed: every run makes the same writes, so that a failure repeats.
  std::mt19937 random(20170101);  // NOLINT(bugprone-random-generator-seed)
  // Holds int rather than bytes so that -1 cannot be mistaken for a byte value.
  std::vector<int> expected(original.begin(), original.end());  // -1: a gap, not checked
  for (int i = 0; i < 2000; ++i) {
    const int count = 1 + static_cast<int>(random() % 2);
    // Positions reach 2600 in a file of 2000 bytes, so the writes both overwrite and extend.
    const auto position = static_cast<std::int32_t>(1 + random() % 2600);
    const Bytes value = {static_cast<unsigned char>(random()), static_cast<unsigned char>(random())};
    writeAt(file, 1, position, value.data(), count);
    const auto start = static_cast<std::size_t>(position) - 1;
    const std::size_t end = start + static_cast<std::size_t>(count);
    // With 2000 entries, two bytes at position 2101 give start 2100 and end 2102: entries 2000 to
    // 2101 become -1, then the loop sets the last two.
    if (expected.size() < end) expected.resize(end, -1);
    for (int k = 0; k < count; ++k) expected[start + static_cast<std::size_t>(k)] = value[k];
  }
  closeFrameFile(file);
  const Bytes after = readFile(path());
  // The file must end exactly where the furthest write ended, or at its first length if none went
  // past it.
  ASSERT_EQ(after.size(), expected.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (expected[i] >= 0) {
      ASSERT_EQ(after[i], expected[i]) << "offset " << i;
    }
  }
}

TEST_F(OpenedFrameFile, ATransferPastTheLastPositionFailsAfterIt) {
  openWith(someBytes(20, 10));
  EXPECT_EQ(runTimeErrorOf([&] { readBytes(file, 2147483647, 2); }), 63);
  // 2147483647 + 2 - 1 is 2147483648, one past the limit, but writeAt checks this after pwrite has
  // taken both bytes. The error leaves the file open, so the next read works.
  EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 2147483647, {0x5A, 0xA5}); }), 63);
  // The transfer came first: the byte at the last position was written.
  EXPECT_EQ(readBytes(file, 2147483647, 1), (Bytes{0x5A}));
  closeFrameFile(file);
  struct stat status;
  ASSERT_EQ(stat(path().c_str(), &status), 0);
  // Both bytes were taken, at offsets 2147483646 and 2147483647. The size comes from stat, which
  // spares reading 2 GiB, most of it a hole.
  EXPECT_EQ(status.st_size, 2147483648LL);
}

TEST(ShortWrite, ClosesTheFileAndIsDiskFullKeepingTheBytesTaken) {
  TmpfsMount tiny("size=4k");
  if (!tiny.mounted) CUEPATCH_SKIP(SkipCause::other, tiny.reason);
  const std::string path = tiny.dir / "frames.frm";
  writeFile(path, Bytes(4095, 0x11));  // fills the one page but for its last byte
  FrameFile file;
  openNamed(file, path);
  // The first byte goes to offset 4095, the last of the page; the second would need another page.
  // pwrite returns 1 of 2, so writeAt closes the file and raises 61.
  EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 4096, {0x34, 0x12}); }), 61);
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(file.number, 0);
  const Bytes after = readFile(path);
  ASSERT_EQ(after.size(), 4096u);
  EXPECT_EQ(after.back(), 0x34);

  // A write of which nothing is taken is disk full too.
  openNamed(file, path);
  // Offset 8999 needs a new page at once, so pwrite fails instead of returning a short count; that
  // path closes the file too, and the size stays 4096.
  EXPECT_EQ(runTimeErrorOf([&] { writeBytes(file, 9000, {1}); }), 61);
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(readFile(path).size(), 4096u);
}

}  // namespace
}  // namespace framefile
