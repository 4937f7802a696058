// The colours of a tmux capture (capture-pane -p -e -N) cell by cell, and their PC
// attributes. tmux prints an SGR sequence where a cell's colours differ from the cell
// before, carries the colours over from one row to the next, and leaves out the blanks
// at a row's end that were only erased, never written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/screen_rows.h"  // attributeLetter

namespace testing_support {

// -1 is the terminal's default colour; 0..7 the ANSI colours, 8..15 their bright forms;
// 16 and above anything else (256-colour and direct colours).
struct StyledCell {
  std::string glyph;  // UTF-8
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

using StyledRow = std::vector<StyledCell>;

namespace styled_detail {

inline std::vector<int> sgrParameters(const std::string& text) {
  std::vector<int> parameters;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      parameters.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  parameters.push_back(any ? value : 0);
  return parameters;
}

inline void applySgr(StyledCell& pen, const std::vector<int>& parameters) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      pen = StyledCell{};
    } else if (p == 5 || p == 6) {
      pen.blink = true;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = p - 30;
    } else if (p >= 40 && p <= 47) {
      pen.background = p - 40;
    } else if (p >= 90 && p <= 97) {
      pen.foreground = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      pen.background = p - 100 + 8;
    } else if (p == 39) {
      pen.foreground = -1;
    } else if (p == 49) {
      pen.background = -1;
    } else if (p == 38 || p == 48) {
      // 38;5;n or 38;2;r;g;b: a colour outside the 16, kept apart from them.
      int colour = 256;
      if (i + 2 < parameters.size() && parameters[i + 1] == 5) {
        colour = parameters[i + 2] < 16 ? parameters[i + 2] : 16 + parameters[i + 2];
        i += 2;
      } else if (i + 4 < parameters.size() && parameters[i + 1] == 2) {
        i += 4;
      }
      (p == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

inline std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace styled_detail

inline std::vector<StyledRow> parseStyledScreen(const std::string& capture) {
  std::vector<StyledRow> rows(1);
  StyledCell pen;
  std::size_t i = 0;
  while (i < capture.size()) {
    const char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                    "abcdefghijklmnopqrstuvwxyz`{|}~",
                                                    i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        styled_detail::applySgr(pen, styled_detail::sgrParameters(capture.substr(i + 2, end - i - 2)));
      }
      i = end + 1;
    } else if (c == '\x1b') {
      i += 2;  // another escape (none expected): skipped with its one following byte
    } else {
      const std::size_t length = styled_detail::utf8Length(static_cast<unsigned char>(c));
      StyledCell cell = pen;
      cell.glyph = capture.substr(i, length);
      rows.back().push_back(cell);
      i += length;
    }
  }
  if (rows.size() > 1 && rows.back().empty()) rows.pop_back();  // after the last line end
  return rows;
}

// The PC colour (0..15) shown by an ANSI colour (0..15), -1 for any other.
inline int pcColourOfAnsi(int ansi) {
  constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansi < 0 || ansi > 15) return -1;
  return kPcOfAnsi[ansi & 7] + (ansi >= 8 ? 8 : 0);
}

// One letter per cell of a captured row, `width` cells, in the letters of the flow
// tests (attributeLetter). A blank in the terminal's default
// foreground was erased in light grey on black and never written since (an erase sets
// only the background), and so are the blanks that tmux leaves out at a row's end.
inline std::string pcColourLetters(const StyledRow& row, int width) {
  std::string letters;
  for (int c = 0; c < width; ++c) {
    int foreground = 7;
    int background = 0;
    if (c < static_cast<int>(row.size())) {
      const StyledCell& cell = row[static_cast<std::size_t>(c)];
      const bool blank = cell.glyph == " ";
      foreground = blank && cell.foreground < 0 ? 7 : pcColourOfAnsi(cell.foreground);
      background = pcColourOfAnsi(cell.background);
      if (cell.blink || background > 7) foreground = -1;
    }
    const int attribute = foreground < 0 || background < 0 ? -1 : background * 16 + foreground;
    letters.push_back(attributeLetter(attribute));
  }
  return letters;
}

}  // namespace testing_support
