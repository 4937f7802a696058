// The editor's screens as a terminal shows them at 80 x 25: one text per row, trailing
// blanks cut (as capture-pane prints them), built from the screens' fixed texts.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/frame_bytes.h"
#include "tests/support/transcript.h"  // kTitleBar

namespace testing_support {

inline std::string trimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// `label` followed by the number text of `value` (a blank or a minus sign, the digits;
// the trailing blank is cut with the rest).
inline std::string labelled(const std::string& label, int value) {
  return label + (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value);
}

// The width of the number text with its trailing blank.
inline std::size_t numberTextWidth(int value) { return labelled("", value).size() + 1; }

inline const std::string kRule =
    " - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -";
inline const std::string kMenu1 =
    " Hit key:  [S] sound   [V] volume   [P] priority   [I] id   [T] type";
inline const std::string kMenu2 = "           [N] new     [Q] quit";
inline const std::string kFramePrompt = " Edit which frame ? ";
inline const std::string kBanner = " D O R / K A V U S   2 0 1 7";

// The summary screen with `typed` at the frame prompt, rows 8 to 25 empty.
inline std::vector<std::string> summaryScreen(const std::string& shownName, int count,
                                              const std::string& typed = "") {
  std::vector<std::string> rows(25);
  rows[0] = trimRight(kTitleBar);
  rows[2] = "            File: " + shownName;
  rows[4] = labelled("            Total number of frames:", count);
  rows[6] = trimRight(kFramePrompt + typed);
  return rows;
}

// Rows 11 to 21 of the frame view put into `rows`, and row 23 blanked.
// The five field rows, rows 14 to 18, and the blank row 19.
inline void putFieldRows(std::vector<std::string>& rows, const CueFields& f) {
  rows[13] = labelled("        Sound : ", f.sound);
  rows[14] = labelled("       Volume : ", f.volume);
  rows[15] = labelled("     Priority : ", f.priority);
  rows[16] = labelled("           ID : ", f.id);
  rows[17] = labelled("         Type : ", f.type);
  rows[18] = "";
}

inline void putFrameView(std::vector<std::string>& rows, const std::string& frameNumberText,
                         const CueFields& f) {
  rows[10] = kRule;
  rows[11] = " FRAME #" + frameNumberText;
  rows[12] = "";
  putFieldRows(rows, f);
  rows[19] = kMenu1;
  rows[20] = kMenu2;
  rows[22] = "";
}

// The colour letters (see pcColourLetters) of the frame view's rows 14 to 18: label,
// number text and the 18 blanks after it in yellow on black. A shorter value than the
// one drawn before leaves the yellow of the earlier blanks beyond its own, so each row
// is as yellow as its widest drawing since the last clear.
struct FieldRowColours {
  std::size_t yellow[5] = {0, 0, 0, 0, 0};

  void draw(const CueFields& f) {
    const int values[] = {f.sound, f.volume, f.priority, f.id, f.type};
    for (int i = 0; i < 5; ++i) {
      yellow[i] = std::max(yellow[i], 16 + numberTextWidth(values[i]) + 18);
    }
  }
  std::string letters(int row) const {
    const std::size_t width = yellow[row - 14];
    return std::string(width, 'Y') + std::string(80 - width, '.');
  }
};

}  // namespace testing_support
