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

// A name as typed: one code per character, which the rules check and count, and the
// host spelling of the characters (the bytes that were typed for them). A name typed in
// UTF-8 has characters of several bytes; any other name is one code per byte.
struct TypedName {
  std::string codes;
  // Empty when each code is spelled as its own byte; else all the typed bytes, those of
  // character i being [starts[i], starts[i + 1]) (codes.size() + 1 starts).
  std::string spelling;
  std::vector<std::size_t> starts;
};

// The name whose every byte is a character of its own, spelled as that byte.
TypedName typedAsBytes(std::string_view bytes);

// One typed component that remains after "." and "..": its short form and the form it
// was typed in (the host lookup first looks for an entry spelled exactly so), each as
// codes, which the rules check and count, and in the host's spelling, the names looked
// up and created.
struct NameComponent {
  std::string shortCodes;
  std::string typedCodes;
  std::string shortSpelling;
  std::string typedSpelling;
};

// A name that passed the rules: the host directory where the typed components start, and
// the typed components that remain after "." and "..".
struct ResolvedName {
  ends::RunTimeError errorNumber = ends::kNoError;  // for a bad name: kBadFileNameOrNumber,
                                                    // kBadFileName or kDeviceUnavailable
  std::string baseDirectory;  // "/" or the part of the current directory that ".." left
  // Where baseDirectory lies: in the current directory, `levelsUp` directories above it
  // (the ".." that climbed out of the typed part), or at the root.
  bool fromCurrentDirectory = false;
  std::size_t levelsUp = 0;
  std::vector<NameComponent> components;
};

// Applies the rules to `name`, as typed (not upper-cased). `currentDirectory` is
// the host's absolute current directory, used as given (not checked, shortened or counted);
// empty when the host could not give it, which fails a relative name with
// kDeviceUnavailable. Errors: kBadFileNameOrNumber for an empty name; kDeviceUnavailable
// for a device prefix, a drive other than C or no current directory; kBadFileName for
// any other broken rule. An empty component (two separators in a row, or one at the end
// of the name) is a broken rule too; a separator right after the drive stands for the
// root. A name that leaves no typed component (".", "C:", "\") names the directory itself.
ResolvedName resolveFileName(const TypedName& name, std::string_view currentDirectory);

// The same for a name of one code per byte, each spelled as itself.
ResolvedName resolveFileName(std::string_view typed, std::string_view currentDirectory);

// The short form of one component in its own case ("abcdefghij" -> "abcdefgh.ij",
// "name.text" -> "name.tex", "name." -> "name"), or nothing when the component breaks a
// rule: a control character or one of "+,:;<=>[]|, a leading dot, a second dot, a dot
// after a ninth character. Empty, ".", ".." and wildcards are the caller's concern.
std::optional<std::string> shortForm(std::string_view component);

// The letters a to z upper-cased, every other byte unchanged.
std::string upperCased(std::string_view text);

}  // namespace framefile
