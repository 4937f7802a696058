// The fuzz checks of a whole editor session in-process: a frame file and the bytes of
// redirected standard input, both from the fuzzer, run on a headless console until the
// session ends (every input ends, so every session does).
//
// Input layout: byte 0 holds flags (bit 0: plain keys, see below); bytes 1 and 2 (low
// byte first) give the length of the frame file, taken modulo what is left; the frame
// file's bytes follow, then the keys.
//
// What is checked:
//
// 1. Twin runs. The editor interprets no byte of the file but the frame count (offsets 8
//    and 9): the rest is only read to be shown, and every byte it writes comes from the
//    keys. So the session runs twice with the same keys, once on the file and once on its
//    twin, whose bytes are all inverted except the frame count. Both runs must end alike,
//    with files of the same length, no shorter than the original; past the old end they
//    must agree; and at every offset where they differ, each must still hold its own
//    original byte. An offset where both agree although the originals differed was
//    written; at most two bytes per Sound key and one per other edit key can be.
//
// 2. A model of the flow. With bit 0 set, every key byte below 32 other than CR and LF
//    becomes CR, so the line editor only enters characters, ignores LF and ends a line
//    at CR. For such keys a small model of the editor (frame count, frame choice, the
//    frame view's reads, command keys, the clamping, rounding and range checks of the
//    edits and their positional writes, each failure with its error number) replays the
//    session on a copy of the file. The editor's end and its file must equal the model's,
//    byte for byte. The model reads typed numbers with console::parseNumber, which has a
//    fuzz target of its own.
//
// The frame count of the file is kept to 0..511 or -32768..-32257 (its high byte masked
// with 0x81), so that frame positions stay within about 100 KB and a run stays quick; a
// write of the session may still set any count.
// The fuzz target and its corpus test both run these checks.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/parse_number.h"
#include "editor/program.h"
#include "ends/program_end.h"
#include "editor/program_run.h"

namespace fuzz_checks {

using ends::EndKind;

constexpr std::size_t kCountLow = 8;
constexpr std::size_t kCountHigh = 9;
constexpr std::uint8_t kCountHighMask = 0x81;
constexpr std::uint8_t kPlainKeysFlag = 0x01;
constexpr std::size_t kHeaderBytes = 3;

struct SessionInput {
  bool plainKeys = false;
  std::string file;
  std::string keys;
};

inline SessionInput splitInput(const std::uint8_t* data, std::size_t size) {
  SessionInput input;
  if (size < kHeaderBytes) return input;
  input.plainKeys = (data[0] & kPlainKeysFlag) != 0;
  const std::string rest(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
  const std::size_t fileLength = static_cast<std::size_t>(data[1] | data[2] << 8) % (rest.size() + 1);
  input.file = rest.substr(0, fileLength);
  input.keys = rest.substr(fileLength);
  if (input.file.size() > kCountHigh) {
    input.file[kCountHigh] = static_cast<char>(input.file[kCountHigh] & kCountHighMask);
  }
  if (input.plainKeys) {
    for (char& key : input.keys) {
      const auto code = static_cast<unsigned char>(key);
      if (code < 32 && code != '\r' && code != '\n') key = '\r';
    }
  }
  return input;
}

// --- Running the editor --------------------------------------------------------------

// A short-named directory for the session's files (on tmpfs where there is one, since
// every write is synced), removed at the end of the process.
class SessionDirectory {
 public:
  SessionDirectory() {
    for (const char* pattern : {"/dev/shm/cpXXXXXX", "/tmp/cpXXXXXX"}) {
      std::string candidate = pattern;
      if (mkdtemp(candidate.data()) != nullptr) {
        path_ = candidate;
        return;
      }
    }
    std::fprintf(stderr, "session fuzz: no temporary directory\n");
    std::abort();
  }
  ~SessionDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SessionDirectory(const SessionDirectory&) = delete;
  SessionDirectory& operator=(const SessionDirectory&) = delete;

  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline const SessionDirectory& sessionDirectory() {
  static const SessionDirectory directory;
  return directory;
}

inline void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SessionResult {
  ends::EndKind kind = ends::EndKind::normal;
  int errorNumber = 0;
  std::string file;
};

// The editor on a frame file of `file`, with `keys` as redirected standard input and
// standard output thrown away.
inline SessionResult runEditor(const std::string& file, const std::string& keys) {
  const SessionDirectory& directory = sessionDirectory();
  const std::string framePath = directory.file("data.frm");
  const std::string keysPath = directory.file("keys");
  writeWhole(framePath, file);
  writeWhole(keysPath, keys);

  editor::Program program;
  program.console = console::makeHeadlessConsole();
  program.console.source = console::InputSource::redirectedBytes;
  program.console.target = console::OutputTarget::redirectedBytes;
  program.console.keyboard.inputFd = ::open(keysPath.c_str(), O_RDONLY | O_CLOEXEC);
  program.console.output.fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  program.commandLineTail = framePath;
  const ends::ProgramEnd end = editor::runFromStart(program);
  ::close(program.console.keyboard.inputFd);
  ::close(program.console.output.fd);
  return {end.kind, end.errorNumber, readWhole(framePath)};
}

// --- The model ----------------------------------------------------------------------

struct ModelEnd {
  ends::EndKind kind;
  int errorNumber;
};

struct Model {
  std::string file;
  std::string_view keys;
  std::size_t next = 0;
};

[[noreturn]] inline void fail(int errorNumber) {
  throw ModelEnd{ends::EndKind::runTimeError, errorNumber};
}

// A plain key line: characters are entered in runs of up to 16, each run dropped whole
// when it would make the line longer than 255; LF does nothing; CR ends the line; the
// end of the keys is error 62.
inline std::string typedLine(Model& m) {
  std::string line;
  std::string run;
  const auto enterRun = [&] {
    if (line.size() + run.size() <= 255) line += run;
    run.clear();
  };
  for (;;) {
    if (m.next == m.keys.size()) {
      enterRun();
      fail(62);
    }
    const char key = m.keys[m.next++];
    if (static_cast<unsigned char>(key) >= 32) {
      run += key;
      if (run.size() == 16) enterRun();
      continue;
    }
    enterRun();
    if (key == '\r') return line;
  }
}

inline float typedNumber(Model& m) {
  for (;;) {
    const console::ParsedNumber parsed = console::parseNumber(typedLine(m));
    if (parsed.outcome == console::ParsedNumber::Outcome::accepted) return parsed.value;
  }
}

// Nearest integer, halves to even (the default rounding mode), within [low, high].
inline double rounded(double value, double low, double high) {
  if (!std::isfinite(value)) fail(6);
  const double result = std::nearbyint(value);
  if (result < low || result > high) fail(6);
  return result;
}

inline std::int64_t position(float base, int distance) {
  return static_cast<std::int64_t>(
      rounded(static_cast<double>(base) + distance, -2147483648.0, 2147483647.0));
}

inline void checkTransfer(std::int64_t at, std::size_t count) {
  if (at < 1) fail(63);
  if (at + static_cast<std::int64_t>(count) - 1 > 2147483647) fail(63);
}

inline std::string readBytes(const Model& m, std::int64_t at, std::size_t count) {
  checkTransfer(at, count);
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    const auto offset = static_cast<std::size_t>(at - 1) + i;
    if (offset < m.file.size()) bytes[i] = m.file[offset];
  }
  return bytes;
}

inline void writeBytes(Model& m, std::int64_t at, const std::string& bytes) {
  checkTransfer(at, bytes.size());
  const auto offset = static_cast<std::size_t>(at - 1);
  if (m.file.size() < offset + bytes.size()) m.file.resize(offset + bytes.size(), '\0');
  m.file.replace(offset, bytes.size(), bytes);
}

enum class Screen { summary, frameView, commands };

inline ModelEnd runModel(Model& m) {
  try {
    Screen screen = Screen::summary;
    float base = 0;
    for (;;) {
      if (screen == Screen::summary) {
        const std::string count = readBytes(m, kCountLow + 1, 2);
        const auto frames = static_cast<std::int16_t>(
            static_cast<std::uint8_t>(count[0]) | static_cast<std::uint8_t>(count[1]) << 8);
        const float frameNumber = typedNumber(m);
        if (frameNumber > static_cast<float>(frames)) continue;
        if (frameNumber == 0) return {ends::EndKind::normal, 0};
        base = static_cast<float>(static_cast<double>(frameNumber) * 204.0 - 168.0);
        screen = Screen::frameView;
      } else if (screen == Screen::frameView) {
        readBytes(m, position(base, 5), 2);  // Sound, then Volume, Priority, ID, Type
        for (const int distance : {10, 9, 11, 12}) readBytes(m, position(base, distance), 1);
        screen = Screen::commands;
      } else {
        if (m.next == m.keys.size()) return {ends::EndKind::normal, 0};
        char key = m.keys[m.next++];
        if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
        int distance = 0;
        switch (key) {
          case 'q': return {ends::EndKind::normal, 0};
          case 'n': screen = Screen::summary; continue;
          case 's': distance = 5; break;
          case 'v': distance = 10; break;
          case 'p': distance = 9; break;
          case 'i': distance = 11; break;
          case 't': distance = 12; break;
          default: continue;
        }
        float value = typedNumber(m);
        const float bound = distance == 5 ? 32767.0f : 255.0f;
        if (value > bound) value = bound;
        const double n = rounded(value, -32768.0, 32767.0);
        if (distance != 5 && n < 0) fail(5);
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(n));
        std::string bytes(1, static_cast<char>(bits & 0xFF));
        if (distance == 5) bytes += static_cast<char>(bits >> 8);
        writeBytes(m, position(base, distance), bytes);
        screen = Screen::frameView;
      }
    }
  } catch (const ModelEnd& end) {
    return end;
  }
}

// --- The checks ---------------------------------------------------------------------

inline std::string endText(ends::EndKind kind, int errorNumber) {
  switch (kind) {
    case ends::EndKind::normal: return "normal end";
    case ends::EndKind::runTimeError: return "error " + std::to_string(errorNumber);
    case ends::EndKind::breakKey: return "break";
    case ends::EndKind::signal: return "signal";
  }
  return "?";
}

inline bool isCount(std::size_t offset) { return offset == kCountLow || offset == kCountHigh; }

inline std::string twin(const std::string& file) {
  std::string inverted = file;
  for (std::size_t i = 0; i < inverted.size(); ++i) {
    if (!isCount(i)) inverted[i] = static_cast<char>(~inverted[i]);
  }
  return inverted;
}

inline std::size_t editKeyAllowance(std::string_view keys) {
  std::size_t bytes = 0;
  for (const char key : keys) {
    if (key == 's' || key == 'S') bytes += 2;
    if (std::string_view("vVpPiItT").find(key) != std::string_view::npos) bytes += 1;
  }
  return bytes;
}

inline std::string twinFault(const SessionInput& input, const SessionResult& a,
                             const SessionResult& b) {
  if (a.kind != b.kind || a.errorNumber != b.errorNumber) {
    return "the end depends on uninterpreted bytes: " + endText(a.kind, a.errorNumber) +
           " and " + endText(b.kind, b.errorNumber);
  }
  if (a.file.size() != b.file.size()) return "the twin files end at different lengths";
  if (a.file.size() < input.file.size()) return "the file got shorter";
  const std::string original = input.file;
  const std::string inverted = twin(original);
  std::size_t written = 0;
  for (std::size_t i = 0; i < a.file.size(); ++i) {
    const bool old = i < original.size();
    if (a.file[i] != b.file[i]) {
      if (!old) return "past the old end the twins differ at offset " + std::to_string(i);
      if (a.file[i] != original[i] || b.file[i] != inverted[i]) {
        return "offset " + std::to_string(i) + " changed without being written";
      }
    } else if (old ? (!isCount(i) || a.file[i] != original[i]) : a.file[i] != 0) {
      ++written;
    }
  }
  if (written > editKeyAllowance(input.keys)) {
    return std::to_string(written) + " bytes written, more than the edit keys allow";
  }
  return {};
}

inline std::string modelFault(const SessionInput& input, const SessionResult& a) {
  Model model{input.file, input.keys};
  const ModelEnd end = runModel(model);
  if (end.kind != a.kind || end.errorNumber != a.errorNumber) {
    return "the session ends with " + endText(a.kind, a.errorNumber) + ", the model with " +
           endText(end.kind, end.errorNumber);
  }
  if (model.file.size() != a.file.size()) {
    return "the file has " + std::to_string(a.file.size()) + " bytes, the model's " +
           std::to_string(model.file.size());
  }
  for (std::size_t i = 0; i < a.file.size(); ++i) {
    if (model.file[i] != a.file[i]) return "the file and the model differ at offset " + std::to_string(i);
  }
  return {};
}

// An empty text when the session behaves on this input, else what went wrong.
inline std::string sessionFault(const std::uint8_t* data, std::size_t size) {
  const SessionInput input = splitInput(data, size);
  const SessionResult a = runEditor(input.file, input.keys);
  const SessionResult b = runEditor(twin(input.file), input.keys);
  std::string fault = twinFault(input, a, b);
  if (fault.empty() && input.plainKeys) fault = modelFault(input, a);
  return fault;
}

}  // namespace fuzz_checks
