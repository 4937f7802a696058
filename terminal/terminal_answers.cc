#include "terminal/terminal_answers.h"

#include <poll.h>

#include <cctype>

#include "terminal/terminal_input.h"
#include "terminal/terminal_signals.h"
#include "terminal/write_fully.h"

namespace terminal {

namespace {

constexpr std::string_view kColourReport = "\x1b]10;";
constexpr std::string_view kAttributesReport = "\x1b[?";

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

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

// The length of the colour report at the start of `bytes` (ESC ] 10 ; ... ended by BEL
// or ST), its text in `text`; 0 when it is not finished.
std::size_t colourReportLength(std::string_view bytes, std::string_view& text) {
  for (std::size_t i = kColourReport.size(); i < bytes.size(); ++i) {
    if (bytes[i] == '\a') {
      text = bytes.substr(kColourReport.size(), i - kColourReport.size());
      return i + 1;
    }
    if (bytes[i] == '\x1b') {
      if (i + 1 >= bytes.size()) return 0;
      text = bytes.substr(kColourReport.size(), i - kColourReport.size());
      return bytes[i + 1] == '\\' ? i + 2 : 0;
    }
  }
  return 0;
}

// The length of the DA1 answer at the start of `bytes` (ESC [ ? digits and ';' c);
// 0 when it is not one, or not finished.
std::size_t attributesReportLength(std::string_view bytes) {
  std::size_t i = kAttributesReport.size();
  while (i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) != 0 || bytes[i] == ';')) ++i;
  return i < bytes.size() && bytes[i] == 'c' ? i + 1 : 0;
}

}  // namespace

ForegroundAnswer sortForegroundAnswer(std::string_view received) {
  ForegroundAnswer answer;
  std::size_t i = 0;
  while (i < received.size()) {
    const std::string_view rest = received.substr(i);
    std::string_view text;
    if (rest.starts_with(kColourReport)) {
      if (const std::size_t length = colourReportLength(rest, text); length > 0) {
        if (isRgbColour(text)) answer.colour = text;
        i += length;
        continue;
      }
    } else if (rest.starts_with(kAttributesReport)) {
      if (const std::size_t length = attributesReportLength(rest); length > 0) {
        answer.complete = true;
        answer.typed += received.substr(i + length);
        return answer;
      }
    }
    answer.typed += received[i++];
  }
  return answer;
}

ForegroundAnswer askForeground(Terminal& terminal, model::Clock& clock) {
  if (!writeToTerminal(terminal.fd, terminal.hold.nonBlocking, kForegroundQuestion)) return {};
  return readForegroundAnswer(terminal, clock, model::clockNow(clock));
}

ForegroundAnswer readForegroundAnswer(Terminal& terminal, model::Clock& clock, model::ClockTime asked) {
  const model::ClockTime deadline = asked + kAnswerTimeLimit;
  std::string received;
  for (;;) {
    ForegroundAnswer answer = sortForegroundAnswer(received);
    if (answer.complete || model::clockNow(clock) >= deadline) return answer;
    const int ready = signals::pollOrSignal(terminal.fd, POLLIN, model::sleepMilliseconds(clock, deadline),
                                            signals::Wake::any);
    if (ready == 0) model::reachDeadline(clock, deadline);
    if (ready > 0) terminal.inputDrained = false;  // more came since the last read
    // The time is up, a signal came, or the terminal is gone: no more waiting.
    if (ready <= 0 || !readTyped(terminal, received)) return answer;
  }
}

}  // namespace terminal
