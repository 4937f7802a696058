// Finding the host file that a resolved name means. The host tells upper from lower case
// and allows long names, so each typed component is looked up in its directory: first
// an entry spelled exactly as typed, then one equal to it ignoring case (a to z), then
// one spelled as the component's short form, then that ignoring case. Ties go to the
// first entry in byte order. A host entry is never found by its own short form, so two
// names that differ never mean the same file ("data.frm" never finds "data.frmold").
#pragma once

#include <string>
#include <vector>

#include "framefile/file_name.h"
#include "framefile/open_directory.h"

namespace framefile {

struct HostPath {
  // kPathNotFound: a directory on the path is missing; kOutOfMemory: the host had no
  // room to list a directory; else as the host refused a directory on the path.
  ends::RunTimeError errorNumber = ends::kNoError;
  std::string path;  // the host path to open, or to create when its last component is missing
  // The same as an open directory and the entry in it ("." for the directory itself).
  // Opens go through these, so that a path longer than the host allows still opens.
  OpenDirectory directory;
  std::string entry;
};

// Looks up `name` (a good name) from its base directory, found relative to the current
// directory (climbing name.levelsUp) or from the root, never by its full path. A missing
// last component gives the path to create: the typed spelling in its short form, in the
// typed case. A missing directory gives kPathNotFound; nothing is created here. No
// component left: the base directory itself.
HostPath lookUpFromCurrentDirectory(const ResolvedName& name);

// The same from name.baseDirectory opened by its path (tests give a base of their own).
HostPath lookUpHostPath(const ResolvedName& name);

// The entry of `entries` that a typed component means, by the four rules above, or
// the empty string when none does. `typed` and `shortName` are host spellings. Pure: the
// lookup lists the directory and calls this.
std::string matchingEntry(const std::vector<std::string>& entries, const std::string& typed,
                          const std::string& shortName);

}  // namespace framefile
