// Benchmark helper: the small file and text chores every benchmark program shares.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

// `value` printed by a printf pattern.
inline std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Where this benchmark program lies, so that the cuepatch built beside it is found.
inline std::string thisProgramsDirectory() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  std::string self(path, static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/'));
}

// `bytes` as the whole of the file at `path`; false when any of it was not written.
inline bool writeFile(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && written;
}

// A frame file of three frames; frame 1 has Sound 100, Volume 200, Priority 10, ID 1 and
// Type 2. Padded to 1 KiB.
inline std::string frameFileBytes() {
  std::string bytes(1024, '\0');
  bytes[8] = 3;
  bytes[36 + 4] = 100;
  bytes[36 + 8] = 10;
  bytes[36 + 9] = static_cast<char>(200);
  bytes[36 + 10] = 1;
  bytes[36 + 11] = 2;
  return bytes;
}

// Where `name` is found on PATH (/usr/bin:/bin without one); empty when it is not.
inline std::string programOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= rest.size();) {
    const std::size_t end = std::min(rest.find(':', start), rest.size());
    const std::string candidate = rest.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

}  // namespace bench
