// Test helper: a pseudo-terminal whose slave side stands for the console terminal and
// whose master side reads what the program sends.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace terminal::testing {

struct Pty {
  int master = -1;
  int slave = -1;

  Pty(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master, TIOCSWINSZ, &size);
  }

  // Everything that the slave side has sent so far. A marker written to the slave after
  // it takes the same queue, so reading up to the marker reads exactly what came before.
  std::string readOutput() const {
    static constexpr std::string_view kMarker = "<end of output>";
    if (::write(slave, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) {
      return "(the marker could not be written)";
    }
    std::string bytes;
    while (bytes.size() < kMarker.size() ||
           std::string_view(bytes).substr(bytes.size() - kMarker.size()) != kMarker) {
      const std::string more = readBytes(1);
      if (more.empty()) return bytes + "(no marker)";
      bytes += more;
    }
    bytes.resize(bytes.size() - kMarker.size());
    return bytes;
  }

  // Reads exactly `count` bytes, or what has come within two seconds.
  std::string readBytes(std::size_t count) const {
    std::string bytes;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd entry{master, POLLIN, 0};
      if (::poll(&entry, 1, 100) <= 0) continue;
      const std::size_t wanted = std::min(sizeof buffer, count - bytes.size());
      const ssize_t got = ::read(master, buffer, wanted);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
};

}  // namespace terminal::testing
