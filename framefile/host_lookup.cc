#include "framefile/host_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "framefile/error_mapping.h"
#include "ends/run_time_error.h"

namespace framefile {

namespace {

struct Listing {
  int err = 0;  // errno of a refused opendir, 0 when listed
  std::vector<std::string> entries;
};

// The entries of `directory`, "." and ".." left out.
Listing listDirectory(const std::string& directory) {
  Listing listing;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) {
    listing.err = errno;
    return listing;
  }
  while (const dirent* entry = readdir(dir)) {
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

struct EntrySearch {
  ends::RunTimeError missingDirectory = ends::kNoError;  // `directory` itself is missing
  std::string entry;  // the entry found, or empty
};

// The entry of `directory` that a typed component means.
EntrySearch findEntry(const std::string& directory, const std::string& typed,
                      const std::string& shortName) {
  EntrySearch search;
  const Listing listing = listDirectory(directory);
  if (listing.err == 0) {
    search.entry = matchingEntry(listing.entries, typed, shortName);
  } else if (listing.err == ENOENT || listing.err == ENOTDIR) {
    search.missingDirectory = runTimeErrorFor(Operation::open, listing.err, false);
  } else {
    // A directory that may be searched but not listed: only the exact spelling can be
    // found; the open then reports whatever else is wrong.
    struct stat status;
    const std::string candidate = joined(directory, typed);
    if (lstat(candidate.c_str(), &status) == 0 || errno != ENOENT) search.entry = typed;
  }
  return search;
}

}  // namespace

std::string matchingEntry(const std::vector<std::string>& entries, const std::string& typed,
                          const std::string& shortName) {
  std::vector<std::string> sorted = entries;
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& entry : sorted) {
    if (entry == typed) return entry;
  }
  for (const std::string& entry : sorted) {
    if (sameIgnoringCase(entry, typed)) return entry;
  }
  for (const std::string& entry : sorted) {
    const std::optional<std::string> entryShort = shortForm(entry);
    if (entryShort && !entryShort->empty() && sameIgnoringCase(*entryShort, shortName)) {
      return entry;
    }
  }
  return std::string();
}

HostPath lookUpHostPath(const ResolvedName& name) {
  HostPath result;
  std::string path = name.baseDirectory;
  const std::size_t count = name.components.size();
  for (std::size_t i = 0; i < count; ++i) {
    const EntrySearch search = findEntry(path, name.typedComponents[i], name.components[i]);
    if (search.missingDirectory != ends::kNoError) {
      result.errorNumber = search.missingDirectory;
      return result;
    }
    if (search.entry.empty()) {
      // A missing directory fails; a missing file is to be created in its short form.
      if (i + 1 < count) {
        result.errorNumber = ends::kPathNotFound;
      } else {
        result.path = joined(path, name.components[i]);
      }
      return result;
    }
    path = joined(path, search.entry);
  }
  result.path = path;
  return result;
}

}  // namespace framefile
