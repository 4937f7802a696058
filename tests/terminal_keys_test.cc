// The line editor's keys as terminals send them, on a real terminal (tmux): tmux's own
// key names (the bytes tmux sends for them, whatever TERM the program has), and the
// raw sequences of other terminal families sent as bytes. Each case types at the
// Volume prompt, checks the line and the cursor before Enter, the value that reaches
// the file, and the beeps (BEL bytes in the program's output).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/expected_screens.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/terminal_run.h"

namespace testing_support {
namespace {

const std::vector<CueFields> kFrames = {{100, 200, 10, 1, 2}};
constexpr std::size_t kVolumeOffset = 36 + 9;
const std::string kVolumePrompt = "Enter Volume? ";
constexpr int kLineStart = 15;  // the column after the prompt

// From the start: the summary, then frame 1 chosen and its view shown.
bool frameOneShown(const TmuxSession& tmux) {
  return tmux.waitForRow(7, " Edit which frame ?") && chooseFrameInPane(tmux, "1");
}

// From the frame view: V, and the Volume prompt shown.
bool volumePromptOpens(const TmuxSession& tmux) {
  tmux.sendText("v");
  return tmux.waitForRow(23, trimRight(kVolumePrompt));
}

// One step of typing: "=text" is typed as it is, "#1b5b48" sent as raw bytes (hex),
// "?text" waits until the line shows that text, anything else is a tmux key name. A
// step is sent once the program has taken and answered the steps before, so that no
// timing of the machine joins two keys (Esc and a digit after it would be Alt and the
// digit); "&" before a step sends it at once instead, as the second half of a sequence
// that a terminal sent in two writes.
struct KeyCase {
  const char* name;
  std::vector<std::string> steps;
  std::string line;   // the typed line before Enter (trailing blanks cut)
  int cursorColumn;   // where the cursor stands before Enter
  int stored;         // the Volume that reaches the file
  int beeps;
  std::string shape{};  // a cursor shape sequence that the case sends, if any
};

std::string hexBytes(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

void sendStep(const TmuxSession& tmux, const std::string& step) {
  if (step[0] == '=') {
    tmux.sendText(step.substr(1));
  } else if (step[0] == '#') {
    tmux.sendBytes(hexBytes(step.substr(1)));
  } else {
    tmux.sendKeys({step});
  }
}

void runSteps(const TerminalRun& run, const std::vector<std::string>& steps) {
  const TmuxSession& tmux = run.tmux();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (step[0] == '?') {
      ASSERT_TRUE(tmux.waitForRow(23, trimRight(kVolumePrompt + step.substr(1)))) << tmux.dump();
      continue;
    }
    const std::uint64_t before = run.bytesRead();
    sendStep(tmux, step[0] == '&' ? step.substr(1) : step);
    const bool nextFollowsAtOnce = i + 1 < steps.size() && steps[i + 1][0] == '&';
    if (!nextFollowsAtOnce) {
      ASSERT_TRUE(run.waitUntilKeysTaken(before)) << "step " << step << "\n" << tmux.dump();
    }
  }
}

// Runs the cases one after the other in one session at the Volume prompt of frame 1,
// then quits; the beeps and cursor shapes are judged from the output afterwards, split
// at each prompt.
void runKeyCases(const std::vector<KeyCase>& cases, const std::string& term) {
  TerminalRunOptions options;
  options.term = term;
  TerminalRun run(frameFileBytes(1, kFrames), options);
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(frameOneShown(tmux));
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(volumePromptOpens(tmux));
    runSteps(run, c.steps);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(tmux.waitForRow(23, trimRight(kVolumePrompt + c.line))) << tmux.dump();
    EXPECT_TRUE(cursorBecomes(tmux, "visible 23," + std::to_string(c.cursorColumn)));
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(15, labelled("       Volume : ", c.stored)))
        << tmux.dump();
    ASSERT_TRUE(tmux.waitForRow(23, "")) << tmux.dump();
    EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[kVolumeOffset]), c.stored);
  }
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  ASSERT_TRUE(run.waitForOutput(kBanner.substr(1)).has_value());

  // The output of each case: from its prompt to the next one (the last: to the banner).
  const std::string output = run.output();
  std::vector<std::size_t> starts;
  for (std::size_t at = output.find("Volume?"); at != std::string::npos;
       at = output.find("Volume?", at + 1)) {
    starts.push_back(at);
  }
  ASSERT_EQ(starts.size(), cases.size());
  starts.push_back(output.size());
  const int beeps = std::accumulate(cases.begin(), cases.end(), 0,
                                    [](int sum, const KeyCase& c) { return sum + c.beeps; });
  if (beeps > 0) {
    EXPECT_TRUE(pollUntil([&] { return tmux.bells() > 0; })) << "tmux saw no bell";
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string part = output.substr(starts[i], starts[i + 1] - starts[i]);
    EXPECT_EQ(std::count(part.begin(), part.end(), '\a'), cases[i].beeps);
    if (!cases[i].shape.empty()) {
      EXPECT_NE(part.find(cases[i].shape), std::string::npos);
    }
  }
}

class TerminalKeys : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

const std::string kBlockCursor = "\x1b[1 q";  // blinking block
const std::string kUnderlineCursor = "\x1b[3 q";  // blinking underline

// The Linux console sets its cursor's size instead: the lower half of the cell, the
// underline.
std::vector<KeyCase> inTermsCursorForms(std::vector<KeyCase> cases, const std::string& term) {
  if (term != "linux") return cases;
  for (KeyCase& c : cases) {
    if (c.shape == kBlockCursor) c.shape = "\x1b[?4c";
    if (c.shape == kUnderlineCursor) c.shape = "\x1b[?2c";
  }
  return cases;
}

// The keys by tmux's names; tmux sends the same bytes for them under every TERM.
TEST_P(TerminalKeys, KeyNamesAtAPrompt) {
  const int s = kLineStart;
  const std::vector<KeyCase> cases = {
      {"overwrite after Home", {"=15", "Home", "=2"}, "25", s + 1, 25, 0},
      {"Insert, block cursor", {"=15", "Home", "IC", "=2"}, "215", s + 1, 215, 0, kBlockCursor},
      {"underline again at the next line", {"=3"}, "3", s + 1, 3, 0, kUnderlineCursor},
      {"Insert twice is overwrite", {"=15", "Home", "IC", "IC", "=2"}, "25", s + 1, 25, 0},
      {"Backspace at 0 removes under the cursor", {"=123", "Home", "BSpace"}, "23", s, 23, 0},
      {"Backspace removes before the cursor", {"=123", "Left", "BSpace"}, "13", s + 1, 13, 0},
      {"Ctrl-H is Backspace", {"=123", "C-h"}, "12", s + 2, 12, 0},
      {"Delete", {"=1234", "Left", "Left", "DC"}, "124", s + 2, 124, 0},
      {"Delete at the end", {"=12", "DC"}, "12", s + 2, 12, 0},
      {"Right at the end types a blank", {"=12", "Right"}, "12", s + 3, 12, 0},
      {"End", {"=12", "Home", "End", "=3"}, "123", s + 3, 123, 0},
      {"Esc empties the line", {"=abc", "Escape", "?", "=7"}, "7", s + 1, 7, 0},
      {"Tab to the next multiple of 8", {"=1", "Tab", "=2"}, "1       2", s + 9, 12, 0},
      {"Ctrl-Left", {"=1 23", "C-Left", "=4"}, "1 43", s + 3, 143, 0},
      {"Ctrl-Right", {"=1 23", "Home", "C-Right", "=9"}, "1 93", s + 3, 193, 0},
      {"Ctrl-End", {"=1234", "Left", "Left", "C-End"}, "12", s + 2, 12, 0},
      {"F1 is silent", {"=1", "F1", "F12", "=2"}, "12", s + 2, 12, 0},
      {"Up beeps", {"=1", "Up", "=2"}, "12", s + 2, 12, 1},
      // A digit between beeping keys draws a cell, so each beep sounds; keys that come
      // together with nothing drawn between sound one BEL.
      {"Down and Page Down beep", {"=1", "Down", "=3", "NPage", "=2"}, "132", s + 3, 132, 2},
      {"Page Up beeps", {"=1", "PPage", "=2"}, "12", s + 2, 12, 1},
      {"Alt-x beeps", {"=1", "M-x", "=2"}, "12", s + 2, 12, 1},
      {"Shift-Tab beeps", {"=1", "BTab", "=2"}, "12", s + 2, 12, 1},
      {"Ctrl-Home beeps", {"=1", "C-Home", "=2"}, "12", s + 2, 12, 1},
      {"Shift-F3 beeps", {"=1", "S-F3", "=2"}, "12", s + 2, 12, 1},
      {"Ctrl-2 beeps", {"=1", "C-2", "=2"}, "12", s + 2, 12, 1},
      {"a character without a code page 437 code is dropped", {"=1\u20ac2"}, "12", s + 2, 12, 0},
      // The control keys of the line editor, as tmux sends them: single bytes.
      {"Ctrl-K is Home", {"=15", "C-k", "=2"}, "25", s + 1, 25, 0},
      {"Ctrl-N is End", {"=12", "C-k", "C-n", "=3"}, "123", s + 3, 123, 0},
      {"Ctrl-B is word left", {"=1 23", "C-b", "=4"}, "1 43", s + 3, 143, 0},
      {"Ctrl-F is word right", {"=1 23", "C-k", "C-f", "=9"}, "1 93", s + 3, 193, 0},
      {"Ctrl-E is Ctrl-End", {"=1234", "Left", "Left", "C-e"}, "12", s + 2, 12, 0},
      {"Ctrl-U is Esc", {"=abc", "C-u", "=7"}, "7", s + 1, 7, 0},
      {"Ctrl-R is Insert", {"=15", "C-k", "C-r", "=2"}, "215", s + 1, 215, 0, kBlockCursor},
      {"Ctrl-I is Tab", {"=1", "C-i", "=2"}, "1       2", s + 9, 12, 0, kUnderlineCursor},
      {"Ctrl-] is Left", {"=15", "C-]", "=2"}, "12", s + 2, 12, 0},
      {"Ctrl-\\ is Right", {"=12", "C-\\"}, "12", s + 3, 12, 0},
      {"Ctrl-J does nothing", {"=1", "C-j", "=2"}, "12", s + 2, 12, 0},
      {"Ctrl-G, Ctrl-L, Ctrl-^ and Ctrl-_ beep",
       {"=1", "C-g", "=1", "C-l", "=1", "C-^", "=1", "C-_", "=2"}, "11112", s + 5, 255, 4},
  };
  runKeyCases(inTermsCursorForms(cases, GetParam()), GetParam());
}

// Named by index; ctest's test list shows each by its TERM instead.
INSTANTIATE_TEST_SUITE_P(Terms, TerminalKeys,
                         ::testing::Values("tmux-256color", "screen", "linux"));

class TerminalSequences : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) CUEPATCH_SKIP(SkipCause::missingTool, kNoTmux);
  }
};

// The sequences of other terminals, sent to the program as they are.
TEST_F(TerminalSequences, OfEachTerminalFamily) {
  const int s = kLineStart;
  const std::vector<KeyCase> cases = {
      {"xterm SS3 Left", {"=15", "#1b4f44", "=2"}, "12", s + 2, 12, 0},
      {"xterm CSI H Home", {"=15", "#1b5b48", "=2"}, "25", s + 1, 25, 0},
      {"xterm CSI F End", {"=12", "Home", "#1b5b46", "=3"}, "123", s + 3, 123, 0},
      {"xterm SS3 H and F", {"=12", "#1b4f48", "#1b4f46", "=3"}, "123", s + 3, 123, 0},
      {"xterm CSI 1;5D Ctrl-Left", {"=1 23", "#1b5b313b3544", "=4"}, "1 43", s + 3, 143, 0},
      {"old xterm SS3 5D Ctrl-Left", {"=1 23", "#1b4f3544", "=4"}, "1 43", s + 3, 143, 0},
      {"xterm CSI 1;2P Shift-F1 beeps", {"=1", "#1b5b313b3250", "=2"}, "12", s + 2, 12, 1},
      {"xterm CSI 15~ F5 is silent", {"=1", "#1b5b31357e", "=2"}, "12", s + 2, 12, 0},
      {"VT220 CSI 11~ F1 is silent", {"=1", "#1b5b31317e", "=2"}, "12", s + 2, 12, 0},
      {"VT220 CSI 1~ Home", {"=15", "#1b5b317e", "=2"}, "25", s + 1, 25, 0},
      {"rxvt CSI 7~ Home", {"=15", "#1b5b377e", "=2"}, "25", s + 1, 25, 0},
      {"rxvt CSI 8~ End", {"=12", "Home", "#1b5b387e", "=3"}, "123", s + 3, 123, 0},
      {"rxvt SS3 d Ctrl-Left", {"=1 23", "#1b4f64", "=4"}, "1 43", s + 3, 143, 0},
      {"rxvt SS3 c Ctrl-Right", {"=1 23", "Home", "#1b4f63", "=9"}, "1 93", s + 3, 193, 0},
      {"rxvt CSI 8^ Ctrl-End", {"=1234", "Left", "Left", "#1b5b385e"}, "12", s + 2, 12, 0},
      {"rxvt CSI 25~ Shift-F3 beeps", {"=1", "#1b5b32357e", "=2"}, "12", s + 2, 12, 1},
      {"rxvt ESC before a sequence: Alt-Up has no key", {"=1", "#1b1b5b41", "=2"}, "12", s + 2, 12, 0},
      {"mlterm ESC before Alt-F1 beeps", {"=1", "#1b1b5b313b3350", "=2"}, "12", s + 2, 12, 1},
      {"kitty protocol Esc, then a digit at once", {"=12", "#1b5b323775", "=7"}, "7", s + 1, 7, 0},
      {"kitty protocol Alt-1 beeps", {"=3", "#1b5b34393b3375", "=6"}, "36", s + 2, 36, 1},
      {"kitty protocol keypad Ctrl-Home beeps", {"=1", "#1b5b35373432333b3575", "=9"}, "19",
       s + 2, 19, 1},
      {"kitty protocol keypad digit", {"=1", "#1b5b353734303675", "=8"}, "178", s + 3, 178, 0},
      {"Linux console ESC [[A F1 is silent", {"=1", "#1b5b5b41", "=2"}, "12", s + 2, 12, 0},
      {"Linux console ESC [[E F5 is silent", {"=1", "#1b5b5b45", "=2"}, "12", s + 2, 12, 0},
      {"Insert as CSI 2~", {"=15", "Home", "#1b5b327e", "=2"}, "215", s + 1, 215, 0, kBlockCursor},
      {"Delete as CSI 3~", {"=123", "Home", "#1b5b337e"}, "23", s, 23, 0},
      {"0x7F is Backspace", {"=123", "#7f"}, "12", s + 2, 12, 0},
      {"ESC and a digit is Alt", {"=1", "#1b35", "=2"}, "12", s + 2, 12, 1},
      {"ESC and minus is Alt", {"=1", "#1b2d", "=2"}, "12", s + 2, 12, 1},
      {"an unknown sequence is dropped whole", {"=1", "#1b5b39397e", "=2"}, "12", s + 2, 12, 0},
      {"st CSI 4 h Insert", {"=15", "Home", "#1b5b3468", "=2"}, "215", s + 1, 215, 0, kBlockCursor},
      {"st CSI P Delete", {"=123", "Home", "#1b5b50"}, "23", s, 23, 0},
      {"st CSI J Ctrl-End", {"=1234", "Left", "Left", "#1b5b4a"}, "12", s + 2, 12, 0},
      {"st CSI 2 K Shift-Delete has no key", {"=1", "#1b5b324b", "=2"}, "12", s + 2, 12, 0},
      {"keypad SS3 k, q and u: +15", {"#1b4f6b", "#1b4f71", "#1b4f75"}, "+15", s + 3, 15, 0},
      {"a pasted OSC is dropped whole", {"=1", "#1b5d303b50574e454407", "=2"}, "12", s + 2, 12, 0},
      {"an OSC in two pieces", {"=1", "#1b5d303b5057", "&#4e45441b5c", "=2"}, "12", s + 2, 12, 0},
      {"a pasted APC is dropped whole", {"=1", "#1b5f47613d311b5c", "=2"}, "12", s + 2, 12, 0},
  };
  runKeyCases(cases, "tmux-256color");
}

// The keypad's Enter and digits in keypad-transmit mode end and type a line.
TEST_F(TerminalSequences, KeypadEnterEndsALine) {
  TerminalRun run(frameFileBytes(1, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendBytes("\x1bOq\x1bOM");
  ASSERT_TRUE(tmux.waitForRow(21, kMenu2)) << tmux.dump();
  ASSERT_TRUE(volumePromptOpens(tmux));
  tmux.sendBytes("\x1bOr\x1bOp\x1bOM");
  ASSERT_TRUE(tmux.waitForRow(15, labelled("       Volume : ", 20))) << tmux.dump();
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[kVolumeOffset]), 20);
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
}

// Characters that take the line away from a number: a UTF-8 letter that code page 437
// has, and Ctrl-A, which is entered as its glyph. Ctrl-T shows the function-key line.
TEST_F(TerminalSequences, GlyphsAtTheFramePrompt) {
  TerminalRun run(frameFileBytes(1, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(tmux.waitForRow(7, " Edit which frame ?"));
  tmux.sendText("\u00e9");
  ASSERT_TRUE(tmux.waitForRow(7, kFramePrompt + "\u00e9")) << tmux.dump();
  EXPECT_TRUE(cursorBecomes(tmux, "visible 7,22"));
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForRow(9, "Redo from start")) << tmux.dump();
  ASSERT_TRUE(tmux.waitForRow(10, trimRight(kFramePrompt)));
  EXPECT_EQ(tmux.row(8), "");
  // Ctrl-S, Ctrl-Q, Ctrl-Z and the like reach the program as characters (no flow
  // control, no suspend) and are entered as their glyphs.
  tmux.sendKeys({"C-a", "C-d", "C-o", "C-p", "C-q", "C-s", "C-v", "C-w", "C-x", "C-y", "C-z"});
  ASSERT_TRUE(tmux.waitForRow(10, kFramePrompt +
                                      "\u263a\u2666\u263c\u25ba\u25c4\u203c\u25ac\u21a8\u2191\u2193\u2192"))
      << tmux.dump();
  EXPECT_TRUE(cursorBecomes(tmux, "visible 10,32"));

  tmux.sendKeys({"C-t"});
  std::string keyLine;
  for (int n = 1; n <= 9; ++n) keyLine += std::to_string(n) + "       ";
  keyLine += "10";
  ASSERT_TRUE(tmux.waitForRow(25, keyLine)) << tmux.dump();
  EXPECT_EQ(rowColourLetters(tmux, 25), std::string(80, 'B')) << "drawn in the prompt's colours";
  tmux.sendKeys({"C-t"});
  ASSERT_TRUE(tmux.waitForRow(25, "")) << tmux.dump();

  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForRow(12, "Redo from start")) << tmux.dump();
  ASSERT_TRUE(chooseFrameInPane(tmux, "1")) << tmux.dump();
  EXPECT_EQ(tmux.row(13), kFramePrompt + "1");
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.status(), 0);
}

// Text pasted into the terminal arrives as UTF-8: the glyphs of Ctrl-U, Ctrl-T, Enter,
// Esc, Tab, Backspace, Ctrl-C, Ctrl-G and Ctrl-J are dropped at a prompt, not acted on,
// and a glyph that the line editor enters as a character (Ctrl-A's) is entered. At the
// key loop they are characters that no command matches.
TEST_F(TerminalSequences, PastedGlyphsAreTextNotKeys) {
  TerminalRun run(frameFileBytes(1, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(frameOneShown(tmux));
  ASSERT_TRUE(volumePromptOpens(tmux));
  const std::string controlGlyphs =
      "\u00a7\u00b6\u266a\u2190\u25cb\u25d8\u2665\u2022\u25d9";
  tmux.sendText("1" + controlGlyphs + "2");
  ASSERT_TRUE(tmux.waitForRow(23, kVolumePrompt + "12")) << tmux.dump();
  tmux.sendText("\u263a");
  ASSERT_TRUE(tmux.waitForRow(23, kVolumePrompt + "12\u263a")) << tmux.dump();
  EXPECT_TRUE(cursorBecomes(tmux, "visible 23," + std::to_string(kLineStart + 3)));
  EXPECT_EQ(tmux.row(25), "") << "the function-key line stays off";
  tmux.sendKeys({"BSpace", "Enter"});
  ASSERT_TRUE(tmux.waitForRow(15, labelled("       Volume : ", 12))) << tmux.dump();
  EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[kVolumeOffset]), 12);

  tmux.sendText(controlGlyphs + "\u263a");
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
  ASSERT_TRUE(run.waitForOutput(kBanner.substr(1)).has_value());
  const std::string output = run.output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 0);
  EXPECT_EQ(output.find("*Break*"), std::string::npos);
}

// A terminal string that nothing ends swallows only itself: once it has had its silence,
// the keyboard waits for keys alone again (seen in /proc: the program read the string
// and sleeps with no time limit), and what is typed next is typed, Enter included.
// Alt-P with a digit at once starts a DCS string that way too; the digit is lost.
TEST_F(TerminalSequences, AStringThatNothingEndsIsOverAfterItsSilence) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an OSC cut short", "\x1b]0;x"},
      {"a DCS cut short", "\x1bP1$r"},
      {"Alt-P and a digit at once", "\x1bP4"},
      {"an OSC introduced in UTF-8", "\xc2\x9d" "0;x"},
  };
  TerminalRun run(frameFileBytes(1, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(frameOneShown(tmux));
  int value = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(volumePromptOpens(tmux));
    ASSERT_TRUE(pollUntil([&] { return waitsWithoutLimit(run.pid()); }));
    const std::uint64_t before = run.bytesRead();
    tmux.sendBytes(c.bytes);
    ASSERT_TRUE(pollUntil([&] {
      return run.bytesRead() >= before + c.bytes.size() && waitsWithoutLimit(run.pid());
    })) << "the string never ended";
    EXPECT_EQ(tmux.row(23), trimRight(kVolumePrompt)) << "the string typed nothing";
    ++value;
    tmux.sendText(std::to_string(value));
    tmux.sendKeys({"Enter"});
    ASSERT_TRUE(tmux.waitForRow(15, labelled("       Volume : ", value))) << tmux.dump();
    EXPECT_EQ(static_cast<unsigned char>(run.fileBytes()[kVolumeOffset]), value);
  }
  tmux.sendText("q");
  ASSERT_TRUE(run.waitForEnd()) << tmux.dump();
  EXPECT_EQ(run.status(), 0);
}

// A long paste at a prompt whose line is full is refused run by run (16 characters
// each); those beeps fall due with nothing drawn between and sound as one BEL, not
// one a run. Only a pause of the terminal's in handing the paste over sounds another.
TEST_F(TerminalSequences, ALongPasteRefusedRunByRunBeepsOnce) {
  constexpr std::size_t kPasted = std::size_t{64} * 1024;
  constexpr std::size_t kRefusedRuns = (kPasted - 255) / 16;
  TerminalRun run(frameFileBytes(1, kFrames));
  ASSERT_EQ(run.startError(), "");
  const TmuxSession& tmux = run.tmux();
  ASSERT_TRUE(frameOneShown(tmux));
  ASSERT_TRUE(volumePromptOpens(tmux));
  ASSERT_TRUE(pollUntil([&] { return waitsWithoutLimit(run.pid()); }));
  const std::uint64_t before = run.bytesRead();
  const TempDir dir;
  writeFile(dir.file("paste"), std::string(kPasted, '7'));
  ASSERT_EQ(tmux.tmux({"load-buffer", dir.file("paste")}).status, 0);
  ASSERT_EQ(tmux.tmux({"paste-buffer", "-t", kTarget}).status, 0);
  ASSERT_TRUE(pollUntil([&] {
    return run.bytesRead() >= before + kPasted && waitsWithoutLimit(run.pid());
  }, std::chrono::seconds(30)));
  tmux.sendKeys({"C-c"});
  ASSERT_TRUE(tmux.waitForText("*Break*")) << tmux.dump();
  ASSERT_TRUE(run.answerUntilEnd());
  const std::string output = run.output();
  const std::size_t prompt = output.rfind("Volume?");
  ASSERT_NE(prompt, std::string::npos);
  const auto bells = static_cast<std::size_t>(std::count(output.begin() + static_cast<std::ptrdiff_t>(prompt), output.end(), '\a'));
  EXPECT_GE(bells, 1u);
  EXPECT_LT(bells, kRefusedRuns / 10) << "one BEL a refused run, or near it";
}

}  // namespace
}  // namespace testing_support
