// The name rules of a frame file name: device prefixes, the drive, completion with the
// current directory, "." and "..", the characters and dots a component may hold, the
// short form (eight characters, a dot, three) and the 128-character limit. Pure: nothing
// here touches the file system, so every rule is tested as a table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ends/run_time_error.h"

namespace framefile {

// A name that passed the rules: the host directory where the typed components start, and
// the typed components that remain after "." and "..", each in its short form and in the
// case it was typed.
struct ResolvedName {
  ends::RunTimeError errorNumber = ends::kNoError;  // for a bad name: 52, 64 or 68
  std::string baseDirectory;  // "/" or the part of the current directory that ".." left
  std::vector<std::string> components;
  // The same components as they were typed, before the short form: the host lookup
  // first looks for an entry spelled exactly so.
  std::vector<std::string> typedComponents;
};

// Applies the rules to `typed`, the name as typed (not upper-cased). `currentDirectory` is
// the host's absolute current directory, used as given (not checked, shortened or counted);
// empty when the host could not give it, which fails a relative name with 68. Errors:
// 52 empty name; 68 device prefix, drive other than C, no current directory; 64 any other
// broken rule. An empty component (two separators in a row, or one at the end of the
// name) is a broken rule too; a separator right after the drive stands for the root.
// A name that leaves no typed component (".", "C:", "\") names the directory itself.
ResolvedName resolveFileName(std::string_view typed, std::string_view currentDirectory);

// The short form of one component in its own case ("abcdefghij" -> "abcdefgh.ij",
// "name.text" -> "name.tex", "name." -> "name"), or nothing when the component breaks a
// rule: a control character or one of "+,:;<=>[]|, a leading dot, a second dot, a dot
// after a ninth character. Empty, ".", ".." and wildcards are the caller's concern.
std::optional<std::string> shortForm(std::string_view component);

// The letters a to z upper-cased, every other byte unchanged.
std::string upperCased(std::string_view text);

}  // namespace framefile
