/*
 * Checks rawSettings on a made-up termios value, so no terminal is opened. Both output modes must
 * deliver keys as bytes; only the untranslated one may also change output processing, character
 * size, parity and break handling. The last test compares that mode with cfmakeraw.
 */
#include "terminal/raw_mode.h"

#include <gtest/gtest.h>

namespace terminal::tty {
namespace {

// A terminal as a shell leaves it: cooked, echoing, with output processing and parity.
termios cooked() {
  termios settings{};
  // Sets the input flags that raw mode must clear, so one left uncleared shows up; IUTF8 here,
  // CREAD and ECHOE below must survive.
  settings.c_iflag = ICRNL | IXON | BRKINT | IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | IUTF8;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS7 | PARENB | CREAD;
  settings.c_lflag = ICANON | ECHO | ECHOE | ECHONL | ISIG | IEXTEN;
  // Neither value is the one raw mode needs (1 and 0), so both must really be written.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 5;
  return settings;
}

TEST(RawMode, KeysArriveAsTheirBytesInBothModes) {
  for (const Output output : {Output::keep, Output::untranslated}) {
    const termios raw = rawSettings(cooked(), output);
    SCOPED_TRACE(output == Output::keep ? "keep" : "untranslated");
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP), 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    EXPECT_EQ(raw.c_lflag & ECHOE, static_cast<tcflag_t>(ECHOE)) << "other flags stay";
    EXPECT_EQ(raw.c_iflag & IUTF8, static_cast<tcflag_t>(IUTF8));
    EXPECT_EQ(raw.c_cflag & CREAD, static_cast<tcflag_t>(CREAD));
  }
}

TEST(RawMode, TheConsoleKeepsItsOutputProcessingTheFrameFileDoesNot) {
  const termios console = rawSettings(cooked(), Output::keep);
  EXPECT_EQ(console.c_oflag, cooked().c_oflag);
  EXPECT_EQ(console.c_cflag, cooked().c_cflag);
  EXPECT_EQ(console.c_iflag & (IGNBRK | PARMRK), static_cast<tcflag_t>(IGNBRK | PARMRK));

  const termios device = rawSettings(cooked(), Output::untranslated);
  EXPECT_EQ(device.c_oflag & OPOST, 0u);
  // CSIZE is a field of several bits, so the whole masked value is compared: it equals CS8 only
  // with eight-bit characters and PARENB off.
  EXPECT_EQ(device.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(device.c_iflag & (IGNBRK | PARMRK), 0u);
}

// The frame file's mode is what the C library calls raw, flag for flag.
TEST(RawMode, UntranslatedIsTheLibrarysRawMode) {
  // cfmakeraw changes its argument in place while rawSettings returns a changed copy, so each gets
  // its own cooked() value.
  termios library = cooked();
  cfmakeraw(&library);
  const termios device = rawSettings(cooked(), Output::untranslated);
  EXPECT_EQ(device.c_iflag, library.c_iflag);
  EXPECT_EQ(device.c_oflag, library.c_oflag);
  EXPECT_EQ(device.c_cflag, library.c_cflag);
  EXPECT_EQ(device.c_lflag, library.c_lflag);
  EXPECT_EQ(device.c_cc[VMIN], library.c_cc[VMIN]);
  EXPECT_EQ(device.c_cc[VTIME], library.c_cc[VTIME]);
}

}  // namespace
}  // namespace terminal::tty
