#include "framefile/file_name.h"

#include <algorithm>
#include <array>

#include "ends/run_time_error.h"

namespace framefile {

namespace {

constexpr std::size_t kMaxCompletedLength = 128;
constexpr std::size_t kNameLength = 8;
constexpr std::size_t kExtensionLength = 3;
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
constexpr std::array<std::string_view, 9> kDevices = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                      "LPT1", "LPT2", "LPT3", "PIPE"};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isForbidden(char c) {
  return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
}

bool hasDevicePrefix(std::string_view typed) {
  if (typed.size() < 5 || typed[4] != ':') return false;
  const std::string prefix = upperCased(typed.substr(0, 4));
  for (const std::string_view device : kDevices) {
    if (prefix == device) return true;
  }
  return false;
}

ResolvedName failed(ends::RunTimeError errorNumber) {
  ResolvedName name;
  name.errorNumber = errorNumber;
  return name;
}

// A run of a typed name's characters: [begin, end).
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
};

// The components of `codes` between separators, empty ones included.
std::vector<Range> splitComponents(std::string_view codes) {
  std::vector<Range> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= codes.size(); ++i) {
    if (i == codes.size() || isSeparator(codes[i])) {
      parts.push_back(Range{start, i});
      start = i + 1;
    }
  }
  return parts;
}

// The codes and the host spelling of the characters `range` of `name`.
std::string codesOf(const TypedName& name, Range range) {
  return name.codes.substr(range.begin, range.size());
}

std::string spelled(const TypedName& name, Range range) {
  if (name.spelling.empty()) return codesOf(name, range);
  const std::size_t begin = name.starts[range.begin];
  return name.spelling.substr(begin, name.starts[range.end] - begin);
}

// Whether `name`'s starts cut its spelling into one run of bytes per code.
bool spellingFits(const TypedName& name) {
  if (name.spelling.empty()) return true;
  if (name.starts.size() != name.codes.size() + 1 || name.starts.front() != 0) return false;
  if (name.starts.back() != name.spelling.size()) return false;
  return std::is_sorted(name.starts.begin(), name.starts.end());
}

// The parts of a component that its short form keeps, as ranges of the component: the
// name, and the extension (empty when there is none). Nothing for a broken rule.
struct ShortParts {
  Range name;
  Range extension;
};

std::optional<ShortParts> shortFormParts(std::string_view component) {
  for (const char c : component) {
    if (isForbidden(c)) return std::nullopt;
  }
  if (!component.empty() && component.front() == '.') return std::nullopt;
  const std::size_t end = component.size();
  const std::size_t dot = std::min(component.find('.'), end);
  ShortParts parts{Range{0, dot}, Range{std::min(dot + 1, end), end}};
  if (parts.name.size() > kNameLength) {
    // The ninth character starts the extension; a dot of its own may not follow.
    if (dot != end) return std::nullopt;
    parts.extension = Range{kNameLength, end};
    parts.name.end = kNameLength;
  }
  const std::string_view extension =
      component.substr(parts.extension.begin, parts.extension.size());
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  parts.extension.end =
      parts.extension.begin + std::min(parts.extension.size(), kExtensionLength);
  return parts;
}

// The short form of component `range` of `name`: its codes and its host spelling.
struct ShortName {
  std::string codes;
  std::string spelling;
};

std::optional<ShortName> shortNameOf(const TypedName& name, Range range) {
  const std::optional<ShortParts> parts = shortFormParts(codesOf(name, range));
  if (!parts) return std::nullopt;
  // The parts as ranges of the whole name.
  const Range base{range.begin + parts->name.begin, range.begin + parts->name.end};
  const Range extension{range.begin + parts->extension.begin,
                        range.begin + parts->extension.end};
  ShortName result{codesOf(name, base), spelled(name, base)};
  if (extension.size() > 0) {
    result.codes += '.' + codesOf(name, extension);
    result.spelling += '.' + spelled(name, extension);
  }
  return result;
}

// The current directory as a list of host components; used as given.
std::vector<std::string> hostComponents(std::string_view directory) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= directory.size(); ++i) {
    if (i == directory.size() || directory[i] == '/') {
      if (i > start) parts.emplace_back(directory.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string joinedDirectory(const std::vector<std::string>& parts) {
  std::string directory;
  for (const std::string& part : parts) directory += "/" + part;
  return directory.empty() ? "/" : directory;
}

bool hasWildcard(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

// "C:" and each typed component with its separator.
std::size_t completedLength(const std::vector<NameComponent>& components) {
  std::size_t length = 2;
  for (const NameComponent& component : components) length += 1 + component.shortCodes.size();
  return length;
}

// ".." : drops the last typed component, or once none is left the last of `base`;
// false at the root.
bool goUp(std::vector<std::string>& base, ResolvedName& resolved) {
  if (!resolved.components.empty()) {
    resolved.components.pop_back();
  } else if (!base.empty()) {
    base.pop_back();
    ++resolved.levelsUp;
  } else {
    return false;
  }
  return true;
}

// Adds the components of `name` from character `start` on (the name after its drive and
// root) to `resolved`, each in its short form, "." dropped and ".." going up, into `base`
// once the typed part is used up. Returns the broken rule's error, or kNoError.
ends::RunTimeError addComponents(const TypedName& name, std::size_t start,
                                 std::vector<std::string>& base, ResolvedName& resolved) {
  const std::string_view rest = std::string_view(name.codes).substr(start);
  for (const char c : rest) {
    if (isForbidden(c)) return ends::kBadFileName;
  }
  if (rest.empty()) return ends::kNoError;
  for (Range part : splitComponents(rest)) {
    part = Range{start + part.begin, start + part.end};
    const std::string_view codes = std::string_view(name.codes).substr(part.begin, part.size());
    if (codes.empty()) return ends::kBadFileName;
    if (codes == ".") continue;
    if (codes == "..") {
      if (!goUp(base, resolved)) return ends::kBadFileName;  // ".." at the root
      continue;
    }
    // A leading dot, a second dot and three leading dots all fail here.
    std::optional<ShortName> shortName = shortNameOf(name, part);
    if (!shortName) return ends::kBadFileName;
    resolved.components.push_back({std::move(shortName->codes), std::string(codes),
                                   std::move(shortName->spelling), spelled(name, part)});
  }
  // The typed spelling: a wildcard beyond the third extension character counts too.
  if (!resolved.components.empty() && hasWildcard(resolved.components.back().typedCodes)) {
    return ends::kBadFileName;
  }
  if (completedLength(resolved.components) > kMaxCompletedLength) return ends::kBadFileName;
  return ends::kNoError;
}

}  // namespace

std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::optional<std::string> shortForm(std::string_view component) {
  const std::optional<ShortName> shortName =
      shortNameOf(typedAsBytes(component), Range{0, component.size()});
  if (!shortName) return std::nullopt;
  return shortName->codes;
}

TypedName typedAsBytes(std::string_view bytes) {
  TypedName name;
  name.codes = bytes;
  return name;
}

ResolvedName resolveFileName(std::string_view typed, std::string_view currentDirectory) {
  return resolveFileName(typedAsBytes(typed), currentDirectory);
}

ResolvedName resolveFileName(const TypedName& name, std::string_view currentDirectory) {
  if (!spellingFits(name)) return resolveFileName(std::string_view(name.codes), currentDirectory);
  const std::string_view typed = name.codes;
  if (typed.empty()) return failed(ends::kBadFileNameOrNumber);
  if (hasDevicePrefix(typed)) return failed(ends::kDeviceUnavailable);
  std::size_t start = 0;
  if (typed.size() >= 2 && typed[1] == ':') {
    if (upperCased(typed.substr(0, 1)) != "C") return failed(ends::kDeviceUnavailable);
    start = 2;
  }

  // The host directory that the typed components start from. ".." may climb out of
  // the typed part into it; it is neither checked nor counted.
  std::vector<std::string> base;
  ResolvedName resolved;
  if (start < typed.size() && isSeparator(typed[start])) {
    ++start;
  } else {
    if (currentDirectory.empty()) return failed(ends::kDeviceUnavailable);
    base = hostComponents(currentDirectory);
    resolved.fromCurrentDirectory = true;
  }

  const ends::RunTimeError error = addComponents(name, start, base, resolved);
  if (error != ends::kNoError) return failed(error);
  resolved.baseDirectory = joinedDirectory(base);
  return resolved;
}

}  // namespace framefile
