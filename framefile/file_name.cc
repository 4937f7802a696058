#include "framefile/file_name.h"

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

// The components of `text` between separators, empty ones included.
std::vector<std::string_view> splitComponents(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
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
std::size_t completedLength(const std::vector<std::string>& components) {
  std::size_t length = 2;
  for (const std::string& component : components) length += 1 + component.size();
  return length;
}

// ".." : drops the last typed component, or once none is left the last of `base`;
// false at the root.
bool goUp(std::vector<std::string>& base, ResolvedName& resolved) {
  if (!resolved.components.empty()) {
    resolved.components.pop_back();
    resolved.typedComponents.pop_back();
  } else if (!base.empty()) {
    base.pop_back();
  } else {
    return false;
  }
  return true;
}

// Adds the components of `rest` (the name after its drive and root) to `resolved`, each
// in its short form, "." dropped and ".." going up, into `base` once the typed part is
// used up. Returns the broken rule's error, or kNoError.
ends::RunTimeError addComponents(std::string_view rest, std::vector<std::string>& base,
                                 ResolvedName& resolved) {
  for (const char c : rest) {
    if (isForbidden(c)) return ends::kBadFileName;
  }
  if (rest.empty()) return ends::kNoError;
  for (const std::string_view part : splitComponents(rest)) {
    if (part.empty()) return ends::kBadFileName;
    if (part == ".") continue;
    if (part == "..") {
      if (!goUp(base, resolved)) return ends::kBadFileName;  // ".." at the root
      continue;
    }
    // A leading dot, a second dot and three leading dots all fail here.
    std::optional<std::string> shortName = shortForm(part);
    if (!shortName) return ends::kBadFileName;
    resolved.components.push_back(std::move(*shortName));
    resolved.typedComponents.emplace_back(part);
  }
  // The typed spelling: a wildcard beyond the third extension character counts too.
  if (!resolved.typedComponents.empty() && hasWildcard(resolved.typedComponents.back())) {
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
  for (const char c : component) {
    if (isForbidden(c)) return std::nullopt;
  }
  if (!component.empty() && component.front() == '.') return std::nullopt;
  const std::size_t dot = component.find('.');
  std::string_view name = component.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : component.substr(dot + 1);
  if (name.size() > kNameLength) {
    // The ninth character starts the extension; a dot of its own may not follow.
    if (dot != std::string_view::npos) return std::nullopt;
    extension = name.substr(kNameLength);
    name = name.substr(0, kNameLength);
  }
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  std::string result(name);
  if (!extension.empty()) {
    result += '.';
    result += extension.substr(0, kExtensionLength);
  }
  return result;
}

ResolvedName resolveFileName(std::string_view typed, std::string_view currentDirectory) {
  if (typed.empty()) return failed(ends::kBadFileNameOrNumber);
  if (hasDevicePrefix(typed)) return failed(ends::kDeviceUnavailable);
  std::string_view rest = typed;
  if (typed.size() >= 2 && typed[1] == ':') {
    if (upperCased(typed.substr(0, 1)) != "C") return failed(ends::kDeviceUnavailable);
    rest.remove_prefix(2);
  }

  // The host directory that the typed components start from. ".." may climb out of
  // the typed part into it; it is neither checked nor counted.
  std::vector<std::string> base;
  if (!rest.empty() && isSeparator(rest.front())) {
    rest.remove_prefix(1);
  } else {
    if (currentDirectory.empty()) return failed(ends::kDeviceUnavailable);
    base = hostComponents(currentDirectory);
  }

  ResolvedName resolved;
  const ends::RunTimeError error = addComponents(rest, base, resolved);
  if (error != ends::kNoError) return failed(error);
  resolved.baseDirectory = joinedDirectory(base);
  return resolved;
}

}  // namespace framefile
