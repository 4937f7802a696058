// Finding the host file that a resolved name means. The host tells upper from lower case
// and allows long names, so each typed component is looked up in its directory: first
// an entry spelled exactly as typed, then one equal to it ignoring case (ASCII), then one
// whose own short form equals the component's short form ignoring case. Ties go to the
// first entry in byte order.
#pragma once

#include <string>

#include "framefile/file_name.h"

namespace framefile {

struct HostPath {
  ends::RunTimeError errorNumber = ends::kNoError;  // or 76: a directory on the path is missing
  std::string path;  // the host path to open, or to create when its last component is missing
};

// Looks up `name` (a good name) from its base directory. A missing last component
// gives the path to create: the typed spelling in its short form, in the typed case. A
// missing directory gives 76; nothing is created here. No component left: the base
// directory itself.
HostPath lookUpHostPath(const ResolvedName& name);

// The entry of `entries` that a typed component means, by the three rules above, or
// the empty string when none does. Pure: the lookup lists the directory and calls this.
std::string matchingEntry(const std::vector<std::string>& entries, const std::string& typed,
                          const std::string& shortName);

}  // namespace framefile
