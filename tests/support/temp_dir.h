// A temporary directory with a short name (eight characters, so the name rules keep it
// as it is), removed with everything in it at the end of the test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

// Gives the owner read, write and search permission on `path` and on every folder
// below it, so that a folder a test locked (mode 0111, 0555, ...) can be listed and
// emptied; root needs none of this, an ordinary owner does. Symbolic links are not
// followed.
inline void unlockFolders(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::directory_iterator(path, ignored)) unlockFolders(entry.path());
}

// Removes `path` with everything in it, also what a test left locked.
inline void removeTree(const std::string& path) {
  unlockFolders(path);
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/cpXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { removeTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return file(name); }

 private:
  std::string path_;
};

}  // namespace testing_support
