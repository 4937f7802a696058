// The fuzz checks of the name rules: resolveFileName on an arbitrary typed name, with a
// fixed current directory. Every name gets an answer without a crash, and the answer is
// one of the name errors (52, 64, 68) or a good name. A good name has only components in
// their short form (a name of one to eight characters, a dot and one to three more only
// when there is an extension, no forbidden character, no separator), as many as were
// typed, each made from its typed spelling, and a completed path of at most 128
// characters; it resolves to itself when typed again from the root. The answer does not
// depend on the case of the letters nor on which separator was typed, and each error
// has its cause in the name.
// The fuzz target and its corpus test both run these checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framefile/file_name.h"

namespace fuzz_checks {

using framefile::ResolvedName;

// Long components and lower case: the current directory is used as the host gives it.
constexpr std::string_view kCurrentDirectory = "/home/somebody/Frame Files/cue sheets";
constexpr std::string_view kForbidden = "\"+,:;<=>[]|";
constexpr std::size_t kMaxCompleted = 128;

inline bool isForbidden(char c) {
  return static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos;
}

inline std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

inline bool isDevicePrefix(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string device = upper(name.substr(0, 4));
  for (const std::string_view known :
       {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3", "PIPE"}) {
    if (device == known) return true;
  }
  return false;
}

inline bool isOtherDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && name[0] != 'c' && name[0] != 'C';
}

// What follows the drive, if any.
inline std::string_view afterDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' ? name.substr(2) : name;
}

// A short form: 1 to 8 name characters, then a dot and 1 to 3 more, or nothing.
inline bool isShortForm(std::string_view component) {
  for (const char c : component) {
    if (isForbidden(c) || c == '/' || c == '\\') return false;
  }
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return !component.empty() && component.size() <= 8;
  const std::size_t extension = component.size() - dot - 1;
  return dot >= 1 && dot <= 8 && extension >= 1 && extension <= 3 &&
         component.find('.', dot + 1) == std::string_view::npos;
}

// The short form as the rules describe it: the name part up to the dot or the eighth
// character, and up to three extension characters after the dot or the eighth character.
inline std::string expectedShortForm(std::string_view typed) {
  const std::size_t dot = typed.find('.');
  const bool dotted = dot <= 8;  // never for npos
  const std::size_t nameEnd = dotted ? dot : std::min<std::size_t>(typed.size(), 8);
  const std::string_view extension = typed.substr(dotted ? dot + 1 : nameEnd);
  std::string form(typed.substr(0, nameEnd));
  if (!extension.empty()) {
    form += '.';
    form += extension.substr(0, 3);
  }
  return form;
}

inline std::string fromRoot(const std::vector<std::string>& components) {
  std::string path = "C:";
  for (const std::string& component : components) path += "\\" + component;
  return components.empty() ? "C:\\" : path;
}

// The short forms of the name's components, in order.
inline std::vector<std::string> shortCodes(const ResolvedName& resolved) {
  std::vector<std::string> codes;
  codes.reserve(resolved.components.size());
  for (const framefile::NameComponent& component : resolved.components) {
    codes.push_back(component.shortCodes);
  }
  return codes;
}

inline std::string goodNameFault(std::string_view name, const ResolvedName& resolved) {
  std::size_t completed = 2;
  for (const framefile::NameComponent& each : resolved.components) {
    const std::string& component = each.shortCodes;
    if (!isShortForm(component)) return "component \"" + component + "\" is no short form";
    if (component != expectedShortForm(each.typedCodes)) {
      return "component \"" + component + "\" is not the short form of \"" + each.typedCodes +
             "\"";
    }
    completed += 1 + component.size();
  }
  if (completed > kMaxCompleted) return "completed path longer than 128";
  const std::string_view rest = afterDrive(name);
  for (const char c : rest) {
    if (isForbidden(c)) return "a forbidden character passed";
  }
  const bool absolute = !rest.empty() && (rest.front() == '/' || rest.front() == '\\');
  const std::string_view base = resolved.baseDirectory;
  if (absolute ? base != "/" : kCurrentDirectory.substr(0, base.size()) != base) {
    return "base directory \"" + resolved.baseDirectory + "\" is not where the name starts";
  }
  const ResolvedName again = framefile::resolveFileName(fromRoot(shortCodes(resolved)), "");
  if (again.errorNumber != 0 || shortCodes(again) != shortCodes(resolved)) {
    return "the resolved name does not resolve to itself";
  }
  if (!resolved.components.empty() &&
      resolved.components.back().typedCodes.find_first_of("*?") != std::string::npos) {
    return "a wildcard in the last component passed";
  }
  return {};
}

inline std::string errorFault(std::string_view name, int errorNumber) {
  switch (errorNumber) {
    case 52:
      if (!name.empty()) return "error 52 for a name that is not empty";
      return {};
    case 68:
      if (!isDevicePrefix(name) && !isOtherDrive(name)) return "error 68 without its cause";
      return {};
    case 64:
      if (name.empty() || isDevicePrefix(name) || isOtherDrive(name)) {
        return "error 64 where 52 or 68 comes first";
      }
      return {};
    default: return "error " + std::to_string(errorNumber);
  }
}

// An empty text when the name rules behave on this name, else what went wrong.
inline std::string fileNameFault(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const ResolvedName resolved = framefile::resolveFileName(name, kCurrentDirectory);
  std::string fault = resolved.errorNumber == 0 ? goodNameFault(name, resolved)
                                                : errorFault(name, resolved.errorNumber);
  if (!fault.empty()) return fault;
  if (resolved.errorNumber == 0 && (isDevicePrefix(name) || isOtherDrive(name))) {
    return "a device prefix or another drive passed";
  }

  const ResolvedName upperCased = framefile::resolveFileName(upper(name), kCurrentDirectory);
  if (upperCased.errorNumber != resolved.errorNumber) return "case changes the error";
  std::vector<std::string> expected;
  expected.reserve(resolved.components.size());
  for (const std::string& component : shortCodes(resolved)) expected.push_back(upper(component));
  if (shortCodes(upperCased) != expected) return "case changes more than the letters";

  std::string slashes = name;
  for (char& c : slashes) {
    if (c == '\\') c = '/';
  }
  const ResolvedName withSlashes = framefile::resolveFileName(slashes, kCurrentDirectory);
  if (withSlashes.errorNumber != resolved.errorNumber ||
      shortCodes(withSlashes) != shortCodes(resolved) ||
      withSlashes.baseDirectory != resolved.baseDirectory) {
    return "the separator typed changes the answer";
  }
  return {};
}

}  // namespace fuzz_checks
