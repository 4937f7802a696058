// What a terminal shows once plain text (a report, "*Break*", the shell's marker) is
// written at its cursor: CR goes to column 1, LF down a row, a glyph after the last
// column wraps to the next row, and a line feed at the last row scrolls the whole pane
// up by one, its top row lost. Expected panes of the real-terminal tests are built with
// it; and the key that ends a report's wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expected_screens.h"  // trimRight
#include "tests/support/terminal_run.h"

namespace testing_support {

class PlainTextPane {
 public:
  // `rows` as the pane shows them (one text per row, as many as the pane has), the
  // cursor at (row, column), 1-based.
  PlainTextPane(std::vector<std::string> rows, int columns, int row, int column)
      : rows_(std::move(rows)), columns_(columns), row_(row), column_(column) {}

  PlainTextPane& write(const std::string& text) {
    for (const char c : text) {
      if (c == '\r') {
        column_ = 1;
      } else if (c == '\n') {
        lineFeed();
      } else {
        put(c);
      }
    }
    return *this;
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> trimmed;
    trimmed.reserve(rows_.size());
    for (const std::string& r : rows_) trimmed.push_back(trimRight(r));
    return trimmed;
  }
  // "visible row,column" as cursorState gives it (a cursor after the last column
  // stands on it).
  std::string cursor() const {
    return "visible " + std::to_string(row_) + "," + std::to_string(std::min(column_, columns_));
  }

 private:
  void lineFeed() {
    if (row_ < static_cast<int>(rows_.size())) {
      ++row_;
      return;
    }
    rows_.erase(rows_.begin());
    rows_.emplace_back();
  }

  void put(char glyph) {
    if (column_ > columns_) {
      column_ = 1;
      lineFeed();
    }
    std::string& r = rows_[static_cast<std::size_t>(row_ - 1)];
    if (r.size() < static_cast<std::size_t>(column_)) r.resize(static_cast<std::size_t>(column_), ' ');
    r[static_cast<std::size_t>(column_ - 1)] = glyph;
    ++column_;
  }

  std::vector<std::string> rows_;
  int columns_;
  int row_;
  int column_;
};

}  // namespace testing_support
