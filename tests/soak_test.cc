// A long scripted session: thousands of edits through redirected standard input leave
// the file exactly as an independent model of the edits predicts. (The peak memory of
// such a session is a figure of make bench, not a bound checked here: the resident size
// of a process varies by more than a page or two from run to run.)
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/run_binary.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace testing_support;

struct Script {
  std::string input;
  std::string expectedFile;
};

// Field keys with their record offsets and sizes.
struct FieldEdit {
  char key;
  std::size_t offset;
  bool sound;
};
constexpr FieldEdit kFields[] = {
    {'s', 4, true}, {'V', 9, false}, {'p', 8, false}, {'I', 10, false}, {'t', 11, false}};

// Values with halves, values over the limits and values just above the lowest that is
// still taken, each typed as text.
std::string typedValue(std::mt19937& random, bool sound, double& value) {
  const int tenths = sound ? std::uniform_int_distribution<int>(-327685, 400000)(random)
                           : std::uniform_int_distribution<int>(-5, 3000)(random);
  value = tenths / 10.0;
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d", tenths / 10, std::abs(tenths % 10));
  if (tenths < 0 && tenths > -10) return std::string("-") + text;
  return text;
}

Script makeScript(int edits, std::uint32_t seed) {
  std::mt19937 random(seed);
  Script script;
  script.expectedFile = frameFileBytes(3, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
  int frame = 1;
  script.input = "1\r";
  for (int i = 0; i < edits; ++i) {
    if (std::uniform_int_distribution<int>(0, 19)(random) == 0) {
      frame = std::uniform_int_distribution<int>(1, 3)(random);
      script.input += "n" + std::to_string(frame) + "\r";
    }
    const FieldEdit& field = kFields[std::uniform_int_distribution<int>(0, 4)(random)];
    double value = 0;
    script.input += field.key + typedValue(random, field.sound, value) + "\r";
    const double limited = std::min(value, field.sound ? 32767.0 : 255.0);
    const auto stored = static_cast<std::uint16_t>(static_cast<int>(std::nearbyint(limited)));
    const std::size_t offset = 36 + 204 * static_cast<std::size_t>(frame - 1) + field.offset;
    script.expectedFile[offset] = static_cast<char>(stored & 0xFF);
    if (field.sound) script.expectedFile[offset + 1] = static_cast<char>(stored >> 8);
  }
  script.input += "q";
  return script;
}

ProcessResult runScript(const Script& script, std::string& fileAfter) {
  TempDir dir;
  writeFile(dir.file("soak.frm"),
            frameFileBytes(3, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}}));
  RunOptions options;
  options.limit = std::chrono::seconds(120);
  ProcessResult run = runBinary({"soak.frm"}, script.input, dir.path(), options);
  fileAfter = readFile(dir.file("soak.frm"));
  return run;
}

TEST(Soak, TenThousandEditsMatchTheModel) {
  const Script shortScript = makeScript(1000, 7);
  const Script longScript = makeScript(10000, 11);
  std::string shortFile, longFile;
  const ProcessResult shortRun = runScript(shortScript, shortFile);
  const ProcessResult longRun = runScript(longScript, longFile);
  ASSERT_TRUE(shortRun.exited);
  ASSERT_TRUE(longRun.exited);
  EXPECT_EQ(longRun.status, 0);
  EXPECT_EQ(shortFile, shortScript.expectedFile);
  EXPECT_EQ(longFile, longScript.expectedFile);
  EXPECT_TRUE(longRun.output.ends_with(" D O R / K A V U S   2 0 1 7\r\n\r\n"));
}

}  // namespace
