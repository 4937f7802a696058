// Test helper: the console terminal opened on a pseudo-terminal that answers none of the
// questions of the open. On the driven clock the open's wait for the answers only looks,
// so that nothing waits for its time limit; the questions are taken off the master side,
// so that what a test reads next is what the program sent after them.
#pragma once

#include <string>
#include <string_view>

#include "model/clock.h"
#include "terminal/terminal.h"
#include "terminal/terminal_answers.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_open.h"
#include "tests/support/test_pty.h"

namespace terminal::testing {

// The bytes the open asks a terminal of the family `termName`; empty where it asks none.
inline std::string questionsOf(std::string_view termName) {
  const TerminalModes modes = terminalModes(termName);
  const Questions questions{modes.asksCursorShape, modes.asksKeyboardProtocol, modes.asksForeground};
  if (!questions.cursorShape && !questions.keyboardProtocol && !questions.foreground) return {};
  return questionBytes(questions);
}

// Runs `open` (an open of the console terminal on the slave side of `pty` under
// `termName`, on a driven clock), then reads the questions it asked off the master side;
// returns what was read there (the questions, when all is well).
template <typename Open>
std::string openUnansweredWith(const Pty& pty, std::string_view termName, Open open) {
  open();
  const std::string questions = questionsOf(termName);
  return questions.empty() ? std::string() : pty.readBytes(questions.size());
}

// openTerminalOn on the slave side of `pty`, unanswered as above.
inline std::string openUnanswered(Terminal& terminal, const Pty& pty, std::string_view termName,
                                  int& width, int& height) {
  return openUnansweredWith(pty, termName, [&] {
    model::Clock clock = model::drivenClock();
    openTerminalOn(terminal, pty.slave, termName, clock, width, height);
  });
}

}  // namespace terminal::testing
