// Test helper: a small VT emulator that understands exactly the sequences the terminal
// device may send, and records everything else, so tests can compare what a terminal
// would show with the screen model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/screen_state.h"
#include "model/cp437.h"

namespace terminal::testing {

struct VtCell {
  std::string glyph = " ";
  int foreground = -1;  // PC colour number; -1: the terminal's own default
  int background = -1;
  bool blink = false;
};

struct Vt {
  int columns;
  int rows;
  std::vector<VtCell> cells;
  int row = 1;
  int column = 1;
  bool wrapPending = false;
  bool autowrap = true;
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool cursorVisible = true;
  int cursorShape = -1;  // the parameter of the last CSI n SP q
  int consoleCursor = -1;  // the parameter of the last CSI ? n c (the Linux console's)
  int bells = 0;
  bool scrolled = false;          // the terminal scrolled: the drawing is off by a row
  bool lastCellWithWrap = false;  // a terminal that wraps at once would have scrolled
  bool movedOutside = false;      // a move beyond the terminal's size
  bool erasesInColour = true;     // erased cells take the current background (bce);
                                  // else the terminal's own default, as GNU screen does
  // The terminal's modes (terminal_modes.h): keypad transmit (application cursor keys,
  // CSI ? 1, and keypad, ESC = and ESC >), Alt as ESC (mode 1036, with its XTSAVE
  // copy) and the cursor colour (OSC 12; empty: the terminal's own).
  bool cursorKeysApplication = false;
  bool keypadApplication = false;
  bool metaSendsEscape = false;
  bool savedMetaSendsEscape = false;
  bool reverseVideo = false;  // DECSCNM (CSI ? 5), with its XTSAVE copy
  bool savedReverseVideo = false;
  std::string cursorColour;
  std::string defaultForeground;  // OSC 10 (empty: the terminal's own)
  int questions = 0;              // answers asked for: DECRQSS, CSI ? u, OSC 10 ; ?, DA1
  std::vector<int> keyboardFlags;  // the kitty keyboard protocol's stack (CSI > n u, CSI < u)
  // The Linux console: SGR 90-97 set bold and the normal colour, and bold shows the
  // bright form of the foreground until SGR 22 (or 0) clears it.
  bool boldIsBright = false;
  bool bold = false;
  std::string unknown;            // sequences and control bytes not expected

  Vt(int columns_, int rows_)
      : columns(columns_), rows(rows_), cells(static_cast<std::size_t>(columns_ * rows_)) {}

  VtCell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * columns + c - 1)]; }

  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1B) {
        i = escape(bytes, i);
      } else if (byte == 0x07) {
        ++bells;
        ++i;
      } else if (byte < 0x20 || byte == 0x7F) {
        unknown += "ctl:" + std::to_string(byte) + " ";
        ++i;
      } else {
        std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, length)));
        i += length;
      }
    }
  }

 private:
  static int pcColour(int ansi) {
    constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // the mapping is its own inverse
    return kPc[ansi];
  }

  void put(const std::string& glyph) {
    if (wrapPending && autowrap) {
      column = 1;
      if (row == rows) {
        scrolled = true;
      } else {
        ++row;
      }
    }
    wrapPending = false;
    if (row == rows && column == columns && autowrap) lastCellWithWrap = true;
    at(row, column) = VtCell{glyph, shownForeground(), background, blink};
    if (column < columns) {
      ++column;
    } else {
      wrapPending = true;
    }
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i + 1 < bytes.size() && (bytes[i + 1] == '=' || bytes[i + 1] == '>')) {
      keypadApplication = bytes[i + 1] == '=';
      return i + 2;
    }
    if (i + 1 < bytes.size() && (bytes[i + 1] == ']' || bytes[i + 1] == 'P')) {
      return stringSequence(bytes, i);
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      unknown += "esc ";
      return i + 1;
    }
    std::size_t j = i + 2;
    bool privateMode = j < bytes.size() && bytes[j] == '?';
    const char prefix = j < bytes.size() && (bytes[j] == '>' || bytes[j] == '<') ? bytes[j] : 0;
    if (privateMode || prefix != 0) ++j;
    std::vector<int> parameters;
    std::string current;
    std::string intermediate;
    for (; j < bytes.size(); ++j) {
      const char c = bytes[j];
      if (c >= '0' && c <= '9') {
        current += c;
      } else if (c == ';') {
        parameters.push_back(current.empty() ? -1 : std::stoi(current));
        current.clear();
      } else if (c == ' ') {
        intermediate += c;
      } else {
        break;
      }
    }
    if (j >= bytes.size()) {
      unknown += "unfinished ";
      return j;
    }
    if (!current.empty() || !parameters.empty()) {
      parameters.push_back(current.empty() ? -1 : std::stoi(current));
    }
    const char final = bytes[j];
    if (prefix != 0) {
      keyboardProtocol(final, prefix, parameters, std::string(bytes.substr(i, j + 1 - i)));
    } else {
      control(final, privateMode, intermediate, parameters, std::string(bytes.substr(i, j + 1 - i)));
    }
    return j + 1;
  }

  // A string sequence, OSC (ESC ]) or DCS (ESC P), up to ST (ESC \\).
  std::size_t stringSequence(std::string_view bytes, std::size_t i) {
    const std::size_t end = bytes.find("\x1b\\", i + 2);
    if (end == std::string_view::npos) {
      unknown += "unfinished ";
      return bytes.size();
    }
    const std::string_view command = bytes.substr(i + 2, end - i - 2);
    if (bytes[i + 1] == ']') {
      operatingSystemCommand(command);
    } else {
      deviceControlString(command);
    }
    return end + 2;
  }

  // DCS: the cursor shape asked for (DECRQSS for DECSCUSR).
  void deviceControlString(std::string_view command) {
    if (command == "$q q") {
      ++questions;
    } else {
      unknown += "dcs:" + std::string(command) + " ";
    }
  }

  void keyboardProtocol(char final, char prefix, const std::vector<int>& parameters,
                        const std::string& text) {
    if (final == 'u' && prefix == '>') {
      keyboardFlags.push_back(parameter(parameters, 0, 0));
    } else if (final == 'u' && prefix == '<') {
      for (int n = parameter(parameters, 0, 1); n > 0 && !keyboardFlags.empty(); --n) {
        keyboardFlags.pop_back();
      }
    } else {
      unknown += text + " ";
    }
  }

  // OSC: the cursor colour set (12) or given back (112), the default foreground asked
  // for or set (10).
  void operatingSystemCommand(std::string_view command) {
    if (command.starts_with("12;")) {
      cursorColour = std::string(command.substr(3));
    } else if (command == "112") {
      cursorColour.clear();
    } else if (command == "10;?") {
      ++questions;
    } else if (command.starts_with("10;")) {
      defaultForeground = std::string(command.substr(3));
    } else {
      unknown += "osc:" + std::string(command) + " ";
    }
  }

  // A mode with its XTSAVE copy: set (h), reset (l), saved (s), restored (r).
  static bool savedModeChange(char final, bool& mode, bool& saved) {
    if (final == 'h' || final == 'l') {
      mode = final == 'h';
    } else if (final == 's') {
      saved = mode;
    } else if (final == 'r') {
      mode = saved;
    } else {
      return false;
    }
    return true;
  }

  // Private modes beyond the cursor and autowrap: false when `mode` is none of them.
  bool privateModeChange(char final, int mode) {
    if (mode == 1 && (final == 'h' || final == 'l')) {
      cursorKeysApplication = final == 'h';
      return true;
    }
    if (mode == 1036) return savedModeChange(final, metaSendsEscape, savedMetaSendsEscape);
    if (mode == 5) return savedModeChange(final, reverseVideo, savedReverseVideo);
    return false;
  }

  // One private mode of a DECSET, DECRST, XTSAVE or XTRESTORE (which take several).
  void privateModeSetting(char final, int mode, const std::string& text) {
    if (privateModeChange(final, mode)) return;  // a mode of terminal_modes.h, recorded
    const bool on = final == 'h';
    if ((final == 'h' || final == 'l') && mode == 25) {
      cursorVisible = on;
    } else if ((final == 'h' || final == 'l') && mode == 7) {
      autowrap = on;
    } else {
      unknown += text + " ";
    }
  }

  static int parameter(const std::vector<int>& parameters, std::size_t index, int fallback) {
    return index < parameters.size() && parameters[index] >= 0 ? parameters[index] : fallback;
  }

  void control(char final, bool privateMode, const std::string& intermediate,
               const std::vector<int>& parameters, const std::string& text) {
    if (final == 'H' && !privateMode && intermediate.empty()) {
      const int r = parameter(parameters, 0, 1);
      const int c = parameter(parameters, 1, 1);
      if (r > rows || c > columns) movedOutside = true;
      row = std::min(r, rows);
      column = std::min(c, columns);
      wrapPending = false;
    } else if (final == 'J' && parameter(parameters, 0, 0) == 2) {
      for (VtCell& cell : cells) cell = erased();
    } else if (final == 'J' && !privateMode && parameter(parameters, 0, 0) == 0) {
      for (int c = column; c <= columns; ++c) at(row, c) = erased();
      for (int r = row + 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) at(r, c) = erased();
      }
      wrapPending = false;
    } else if (final == 'X' && !privateMode) {
      const int count = std::max(parameter(parameters, 0, 1), 1);
      for (int c = column; c <= std::min(columns, column + count - 1); ++c) at(row, c) = erased();
      wrapPending = false;
    } else if ((final == 'C' || final == 'D') && !privateMode && intermediate.empty()) {
      const int by = std::max(parameter(parameters, 0, 1), 1);
      column = std::clamp(final == 'C' ? column + by : column - by, 1, columns);
      wrapPending = false;
    } else if ((final == 'A' || final == 'B') && !privateMode && intermediate.empty()) {
      const int by = std::max(parameter(parameters, 0, 1), 1);
      row = std::clamp(final == 'B' ? row + by : row - by, 1, rows);
      wrapPending = false;
    } else if (final == 'K' && !privateMode && parameter(parameters, 0, 0) == 0) {
      for (int c = column; c <= columns; ++c) at(row, c) = erased();
      wrapPending = false;
    } else if (final == 'm' && !privateMode) {
      sgr(parameters.empty() ? std::vector<int>{0} : parameters);
    } else if (privateMode && !parameters.empty() && final != 'c') {
      for (const int mode : parameters) privateModeSetting(final, mode, text);
    } else if (final == 'q' && intermediate == " ") {
      cursorShape = parameter(parameters, 0, 0);
    } else if ((final == 'c' && !privateMode && parameters.empty()) ||
               (final == 'u' && privateMode && parameters.empty())) {
      ++questions;  // DA1, or the keyboard protocol's flags
    } else if (final == 'c' && privateMode && parameters.size() == 1) {
      consoleCursor = parameters[0];
    } else {
      unknown += text + " ";
    }
  }

  // The foreground a cell takes: on the Linux console bold brightens it.
  int shownForeground() const {
    return boldIsBright && bold && foreground >= 0 && foreground < 8 ? foreground + 8 : foreground;
  }

  // An erase takes the current colours, but never bold: the Linux console erases in the
  // normal intensity.
  VtCell erased() const {
    return erasesInColour ? VtCell{" ", foreground, background, false} : VtCell{};
  }

  void sgr(const std::vector<int>& parameters) {
    for (const int p : parameters) {
      if (p <= 0) {
        foreground = background = -1;
        blink = bold = false;
      } else if (p >= 30 && p <= 37) {
        foreground = pcColour(p - 30);
      } else if (p >= 90 && p <= 97 && boldIsBright) {
        foreground = pcColour(p - 90);
        bold = true;
      } else if (p >= 90 && p <= 97) {
        foreground = 8 + pcColour(p - 90);
      } else if (p == 1) {
        bold = true;
      } else if (p == 22) {
        bold = false;
      } else if (p >= 40 && p <= 47) {
        background = pcColour(p - 40);
      } else if (p == 5) {
        blink = true;
      } else if (p == 25) {
        blink = false;
      } else {
        unknown += "sgr:" + std::to_string(p) + " ";
      }
    }
  }
};

// The first cell where the emulated terminal differs from the model, as a message;
// empty when the visible part (the model clipped to the terminal) agrees.
inline std::string firstDifference(Vt& vt, const model::ScreenState& screen) {
  for (int r = 1; r <= std::min(vt.rows, screen.height); ++r) {
    for (int c = 1; c <= std::min(vt.columns, screen.width); ++c) {
      const model::Cell& cell = screen.at(r, c);
      const VtCell& shown = vt.at(r, c);
      const bool same = shown.glyph == model::cp437ToUtf8(cell.code) &&
                        shown.foreground == (cell.attribute & 0x0F) &&
                        shown.background == ((cell.attribute >> 4) & 0x07) &&
                        shown.blink == ((cell.attribute & 0x80) != 0);
      if (!same) {
        return "row " + std::to_string(r) + " column " + std::to_string(c) + ": shows '" +
               shown.glyph + "' fg " + std::to_string(shown.foreground) + " bg " +
               std::to_string(shown.background) + ", model has code " +
               std::to_string(cell.code) + " attribute " + std::to_string(cell.attribute);
      }
    }
  }
  return {};
}

}  // namespace terminal::testing
