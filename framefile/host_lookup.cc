#include "framefile/host_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ends/run_time_error.h"
#include "framefile/error_mapping.h"
#include "framefile/interrupted.h"

namespace framefile {

namespace {

struct Listing {
  int err = 0;        // errno of a refused listing, 0 when listed
  int readError = 0;  // errno of a listing that failed part way: the entries are not all
  std::vector<std::string> entries;
};

// The entries of the open `directory`, "." and ".." left out.
Listing listDirectory(const OpenDirectory& directory) {
  Listing listing;
  const int fd = retryWhileInterrupted(
      [&] { return ::openat(directory.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    listing.err = errno;
    if (fd >= 0) ::close(fd);
    return listing;
  }
  // readdir gives null both at the end and when it fails; only errno tells them apart.
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      listing.readError = errno;
      break;
    }
    const std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..") listing.entries.emplace_back(entryName);
  }
  closedir(dir);
  return listing;
}

std::string joined(const std::string& directory, const std::string& entry) {
  return directory == "/" ? "/" + entry : directory + "/" + entry;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return upperCased(a) == upperCased(b);
}

bool entryExists(const OpenDirectory& directory, const std::string& entry) {
  struct stat status;
  return fstatat(directory.fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// The error of a directory on the path that the host refused (errno `err`).
ends::RunTimeError directoryError(int err) {
  if (err == ENOMEM) return ends::kOutOfMemory;
  return runTimeErrorFor(Operation::open, err, false);
}

struct EntrySearch {
  ends::RunTimeError error = ends::kNoError;  // `directory` cannot be searched at all
  std::string entry;  // the entry found, or empty
};

// The entry of `directory` that a typed component means (host spellings).
EntrySearch findEntry(const OpenDirectory& directory, const std::string& typed,
                      const std::string& shortName) {
  EntrySearch search;
  // The exact spelling comes first in the order, so an entry spelled so is the one meant
  // and the directory, however large, is not listed.
  struct stat status;
  if (fstatat(directory.fd, typed.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    search.entry = typed;
    return search;
  }
  const Listing listing = listDirectory(directory);
  if (listing.readError != 0) {
    // A part of the entries is no answer: the one sought may be among the rest, and
    // creating it would make a second file beside it.
    search.error = directoryError(listing.readError);
  } else if (listing.err == 0) {
    search.entry = matchingEntry(listing.entries, typed, shortName);
  } else if (listing.err == ENOMEM) {
    search.error = ends::kOutOfMemory;
  } else if (entryExists(directory, typed)) {
    // A directory that may be searched but not listed: only the exact spellings can be
    // found; the open then reports whatever else is wrong.
    search.entry = typed;
  } else if (entryExists(directory, shortName)) {
    search.entry = shortName;
  }
  return search;
}

HostPath failedWith(ends::RunTimeError errorNumber) {
  HostPath result;
  result.errorNumber = errorNumber;
  return result;
}

// Walks the typed components from `base` (the open name.baseDirectory).
HostPath lookUpFrom(OpenDirectory base, const ResolvedName& name) {
  if (!isOpen(base)) return failedWith(directoryError(base.err));
  HostPath result;
  result.path = name.baseDirectory;
  result.directory = std::move(base);
  result.entry = ".";
  const std::size_t count = name.components.size();
  for (std::size_t i = 0; i < count; ++i) {
    const NameComponent& component = name.components[i];
    const EntrySearch search =
        findEntry(result.directory, component.typedSpelling, component.shortSpelling);
    if (search.error != ends::kNoError) return failedWith(search.error);
    const bool last = i + 1 == count;
    // A missing directory fails; a missing file is to be created in its short form.
    if (search.entry.empty() && !last) return failedWith(ends::kPathNotFound);
    result.entry = search.entry.empty() ? component.shortSpelling : search.entry;
    result.path = joined(result.path, result.entry);
    if (last) break;
    OpenDirectory next = openDirectoryAt(result.directory.fd, result.entry.c_str());
    if (next.fd < 0) return failedWith(directoryError(next.err));
    result.directory = std::move(next);
  }
  return result;
}

}  // namespace

std::string matchingEntry(const std::vector<std::string>& entries, const std::string& typed,
                          const std::string& shortName) {
  std::vector<std::string> sorted = entries;
  std::sort(sorted.begin(), sorted.end());
  // The typed spelling, then the component's short form; each exactly, then ignoring
  // case. An entry's own short form is never compared: "data.frmold" is not "data.frm".
  for (const std::string* wanted : {&typed, &shortName}) {
    for (const std::string& entry : sorted) {
      if (entry == *wanted) return entry;
    }
    for (const std::string& entry : sorted) {
      if (sameIgnoringCase(entry, *wanted)) return entry;
    }
  }
  return std::string();
}

HostPath lookUpFromCurrentDirectory(const ResolvedName& name) {
  if (!name.fromCurrentDirectory) return lookUpFrom(openDirectoryAt(AT_FDCWD, "/"), name);
  OpenDirectory base = currentDirectory();
  for (std::size_t i = 0; i < name.levelsUp && isOpen(base); ++i) {
    base = openDirectoryAt(base.fd, "..");
  }
  return lookUpFrom(std::move(base), name);
}

HostPath lookUpHostPath(const ResolvedName& name) {
  return lookUpFrom(openDirectoryAt(AT_FDCWD, name.baseDirectory.c_str()), name);
}

}  // namespace framefile
