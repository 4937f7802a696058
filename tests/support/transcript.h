// The bytes that the editor writes to a redirected standard output, screen by screen,
// built from the screens' fixed texts, and the masking of the report's address.
#pragma once

#include <string>

#include "tests/support/frame_bytes.h"

namespace testing_support {

inline const std::string kTitleBar =
    "                         CUEPATCH 1.2b by DOR/KAVUS 2017                        ";

inline std::string integerField(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// The summary screen and the frame prompt, up to where the typed line starts.
inline std::string summaryTranscript(const std::string& shownName, int count) {
  std::string name = "            File: ";
  // The fit rule: a name longer than 62 characters starts on the next line.
  if (shownName.size() > 62) name += "\r\n";
  return kTitleBar + "\r\n" + "\r\n" + name + shownName + "\r\n" + "\r\n" +
         "            Total number of frames:" + integerField(count) + "\r\n" + "\r\n" +
         " Edit which frame ? ";
}

// The frame view after the typed frame number's line end, up to the key loop.
inline std::string frameViewTranscript(const std::string& frameNumberText, const CueFields& f) {
  const std::string after(18, ' ');
  auto row = [&](const char* label, int value) {
    return std::string(label) + integerField(value) + after + "\r\n";
  };
  return std::string(48, ' ') + "\r\n" + "\r\n" +
         " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\r\n" +
         " FRAME #" + frameNumberText + after + "\r\n" + "\r\n" + row("        Sound : ", f.sound) +
         row("       Volume : ", f.volume) + row("     Priority : ", f.priority) +
         row("           ID : ", f.id) + row("         Type : ", f.type) + "\r\n" +
         " Hit key: " + " [S] sound   [V] volume   [P] priority   [I] id   [T] type\r\n" +
         "           [N] new     [Q] quit\r\n";
}

inline std::string quitTranscript() { return "\r\n D O R / K A V U S   2 0 1 7\r\n\r\n"; }

// The fatal error report with its address, checked for form and replaced by ####:####.
inline std::string reportTranscript(const std::string& message) {
  return "\r\n" + message + " in module CUEPAT2B at address ####:####\r\n";
}

// Each " at address XXXX:XXXX\r\n" with upper-case hexadecimal digits becomes
// " at address ####:####\r\n"; an address of any other form is left as it is, so the
// comparison that follows fails on it.
inline std::string maskAddresses(const std::string& output) {
  static const std::string lead = " at address ";
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::string masked = output;
  for (std::size_t at = masked.find(lead); at != std::string::npos; at = masked.find(lead, at + 1)) {
    const std::size_t digits = at + lead.size();
    if (masked.size() < digits + 11) break;
    bool wellFormed = masked[digits + 4] == ':' && masked.compare(digits + 9, 2, "\r\n") == 0;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) wellFormed = wellFormed && isHex(masked[digits + i]);
    if (wellFormed) masked.replace(digits, 9, "####:####");
  }
  return masked;
}

}  // namespace testing_support
