// An open directory, held by its descriptor (O_PATH) and closed with its owner. Lookups
// and opens go relative to it, so that no path longer than the host allows is ever
// given to the host.
#pragma once

namespace framefile {

struct OpenDirectory {
  int fd = -1;   // -1: none open; AT_FDCWD: the current directory, which takes no descriptor
  int err = 0;   // when none is open: the host's errno for the refused open

  OpenDirectory() = default;
  explicit OpenDirectory(int descriptor) : fd(descriptor) {}
  OpenDirectory(OpenDirectory&& other) noexcept;
  OpenDirectory& operator=(OpenDirectory&& other) noexcept;
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  ~OpenDirectory();
};

// The current directory, held without a descriptor of its own: a name in it needs no more
// descriptors than the file itself (a session under `ulimit -n 5` opens its file).
OpenDirectory currentDirectory();

// Whether `directory` stands for a directory (an open descriptor or the current one).
bool isOpen(const OpenDirectory& directory);

// The directory `name` of `directory` (AT_FDCWD: of the current directory), followed
// when it is a symbolic link; fd -1 and err set when the host refuses it. Needs no
// read permission on it, only what a path through it needs.
OpenDirectory openDirectoryAt(int directory, const char* name);

}  // namespace framefile
