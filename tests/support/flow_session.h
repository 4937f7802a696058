// A whole editor session in-process: a headless console with scripted keys and a frame
// file in a temporary directory. The session runs until the flow ends and leaves the
// last screen to compare.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "editor/program_run.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/screen_rows.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

class FlowSession {
 public:
  explicit FlowSession(const std::string& bytes) : path_(dir_.file("data.frm")) {
    writeFile(path_, bytes);
    program_.console = console::makeHeadlessConsole();
    program_.commandLineTail = path_;
    // What the program writes to standard output (reports, "*Break*") goes to a file.
    program_.console.output.fd = ::open(outputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  ~FlowSession() { ::close(program_.console.output.fd); }
  FlowSession(const FlowSession&) = delete;
  FlowSession& operator=(const FlowSession&) = delete;

  // Each character as a character key; '\r' is Enter.
  FlowSession& type(const std::string& text) {
    typeText(program_.console, text);
    return *this;
  }
  FlowSession& press(model::KeyEvent key) {
    pressKey(program_.console, key);
    return *this;
  }

  ends::ProgramEnd run() { return editor::runFromStart(program_); }

  const model::ScreenState& screen() const { return program_.console.screen; }
  std::vector<std::string> rows() const { return screenRows(screen()); }
  std::string colours(int row) const { return rowColours(screen(), row); }
  std::string fileBytes() const { return readFile(path_); }
  // Everything written to standard output so far.
  std::string output() {
    console::flushOutput(program_.console);
    return readFile(outputPath());
  }
  // The name as the summary screen shows it: the command line upper-cased.
  std::string shownName() const {
    std::string name = path_;
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return name;
  }
  editor::Program& program() { return program_; }
  std::string outputPath() const { return dir_.file("stdout"); }

 private:
  TempDir dir_;
  std::string path_;
  editor::Program program_;
};

}  // namespace testing_support
