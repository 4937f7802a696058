#include "terminal/raw_mode.h"

namespace terminal::tty {

termios rawSettings(const termios& saved, Output output) {
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
  if (output == Output::untranslated) {
    // As cfmakeraw: a break and a parity error arrive as plain bytes too.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | PARMRK);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace terminal::tty
