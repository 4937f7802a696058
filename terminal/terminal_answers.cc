#include "terminal/terminal_answers.h"

#include <poll.h>

#include "terminal/terminal_input.h"
#include "terminal/terminal_signals.h"
#include "terminal/write_fully.h"

namespace terminal {

namespace {

constexpr std::string_view kCursorShapeQuestion = "\x1bP$q q\x1b\\";
constexpr std::string_view kKeyboardProtocolQuestion = "\x1b[?u";
constexpr std::string_view kForegroundQuestion = "\x1b]10;?\x1b\\";
constexpr std::string_view kAttributesQuestion = "\x1b[c";

constexpr std::string_view kColourReport = "\x1b]10;";
constexpr std::string_view kStatusReport = "\x1bP";
constexpr std::string_view kPrivateReport = "\x1b[?";
constexpr std::string_view kValidStatus = "1$r";
constexpr std::string_view kCursorStyleFinal = " q";
constexpr int kLastCursorStyle = 6;

// The ASCII digits, as the answers spell them (not the C library's tables, which are
// the same in the C locale but lie on pages that nothing else of the program reads).
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "rgb:" and three groups of 1 to 4 hex digits, separated by '/'.
bool isRgbColour(std::string_view text) {
  if (!text.starts_with("rgb:")) return false;
  text.remove_prefix(4);
  for (int group = 0; group < 3; ++group) {
    std::size_t digits = 0;
    while (digits < text.size() && isHex(text[digits])) ++digits;
    if (digits == 0 || digits > 4) return false;
    text.remove_prefix(digits);
    if (group < 2) {
      if (!text.starts_with('/')) return false;
      text.remove_prefix(1);
    }
  }
  return text.empty();
}

// The style number of a DECRQSS answer's text ("1$r2 q"): one or two digits, 0 to 6;
// empty for anything else (an invalid request's "0$r", another setting, more bytes).
std::string cursorStyle(std::string_view text) {
  if (!text.starts_with(kValidStatus) || !text.ends_with(kCursorStyleFinal)) return {};
  text.remove_prefix(kValidStatus.size());
  text.remove_suffix(kCursorStyleFinal.size());
  if (text.empty() || text.size() > 2 || !isDigit(text[0]) || !isDigit(text.back())) return {};
  const int style = text.size() == 1 ? text[0] - '0' : (text[0] - '0') * 10 + (text[1] - '0');
  return style <= kLastCursorStyle ? std::string(text) : std::string();
}

// The length of the string answer at the start of `bytes` (its introducer `introducer`,
// a text, ended by ST, or by BEL where `belEnds`), its text in `text`; 0 when it is not
// finished, or another sequence breaks it.
std::size_t stringAnswerLength(std::string_view bytes, std::string_view introducer, bool belEnds,
                               std::string_view& text) {
  for (std::size_t i = introducer.size(); i < bytes.size(); ++i) {
    if (belEnds && bytes[i] == '\a') {
      text = bytes.substr(introducer.size(), i - introducer.size());
      return i + 1;
    }
    if (bytes[i] == '\x1b') {
      if (i + 1 >= bytes.size()) return 0;
      text = bytes.substr(introducer.size(), i - introducer.size());
      return bytes[i + 1] == '\\' ? i + 2 : 0;
    }
  }
  return 0;
}

// The length of a private report at the start of `bytes` (ESC [ ? digits and ';', then
// its final byte in `final`); 0 when it is not one, or not finished.
std::size_t privateReportLength(std::string_view bytes, char& final, bool& onlyDigits) {
  std::size_t i = kPrivateReport.size();
  onlyDigits = true;
  while (i < bytes.size() && (isDigit(bytes[i]) || bytes[i] == ';')) {
    onlyDigits = onlyDigits && bytes[i] != ';';
    ++i;
  }
  if (i >= bytes.size()) return 0;
  final = bytes[i];
  onlyDigits = onlyDigits && i > kPrivateReport.size();
  return final == 'c' || final == 'u' ? i + 1 : 0;
}

// One answer at the start of `rest`, taken into `answers`: its length, or 0 when `rest`
// starts with none.
std::size_t takeAnswer(std::string_view rest, TerminalAnswers& answers) {
  std::string_view text;
  if (rest.starts_with(kColourReport)) {
    const std::size_t length = stringAnswerLength(rest, kColourReport, true, text);
    if (length > 0 && isRgbColour(text)) answers.colour = text;
    return length;
  }
  if (rest.starts_with(kStatusReport)) {
    const std::size_t length = stringAnswerLength(rest, kStatusReport, false, text);
    if (length > 0) answers.cursorShape = cursorStyle(text);
    return length;
  }
  if (rest.starts_with(kPrivateReport)) {
    char final = 0;
    bool onlyDigits = false;
    const std::size_t length = privateReportLength(rest, final, onlyDigits);
    if (length == 0) return 0;
    if (final == 'c') {
      answers.complete = true;
    } else if (!onlyDigits) {
      return 0;  // no flags report: left to the keys
    } else {
      answers.keyboardProtocol = true;
    }
    return length;
  }
  return 0;
}

}  // namespace

std::string questionBytes(const Questions& questions) {
  std::string bytes;
  if (questions.cursorShape) bytes += kCursorShapeQuestion;
  if (questions.keyboardProtocol) bytes += kKeyboardProtocolQuestion;
  if (questions.foreground) bytes += kForegroundQuestion;
  bytes += kAttributesQuestion;
  return bytes;
}

TerminalAnswers sortAnswers(std::string_view received) {
  TerminalAnswers answers;
  std::size_t i = 0;
  while (i < received.size()) {
    if (const std::size_t length = takeAnswer(received.substr(i), answers); length > 0) {
      i += length;
      if (answers.complete) {
        answers.typed += received.substr(i);
        return answers;
      }
      continue;
    }
    answers.typed += received[i++];
  }
  return answers;
}

TerminalAnswers askTerminal(Terminal& terminal, const Questions& questions, model::Clock& clock) {
  if (!writeToTerminal(terminal.fd, terminal.hold.nonBlocking, questionBytes(questions))) return {};
  return readAnswers(terminal, clock, model::clockNow(clock));
}

TerminalAnswers readAnswers(Terminal& terminal, model::Clock& clock, model::ClockTime asked) {
  const model::ClockTime deadline = asked + kAnswerTimeLimit;
  std::string received;
  for (;;) {
    TerminalAnswers answers = sortAnswers(received);
    if (answers.complete || model::clockNow(clock) >= deadline) return answers;
    const int ready = signals::pollOrSignal(terminal.fd, POLLIN, model::sleepMilliseconds(clock, deadline),
                                            signals::Wake::any);
    if (ready == 0) model::reachDeadline(clock, deadline);
    if (ready > 0) terminal.inputDrained = false;  // more came since the last read
    // The time is up, a signal came, or the terminal is gone: no more waiting.
    if (ready <= 0 || !readTyped(terminal, received)) return answers;
  }
}

}  // namespace terminal
