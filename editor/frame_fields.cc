#include "editor/frame_fields.h"

#include <limits>

#include "editor/rounding.h"

namespace editor {

float basePositionOf(float frameNumber) {
  const double position = static_cast<double>(frameNumber) * 204.0 - 168.0;
  // A double beyond the Single range has no Single to round to (the conversion would be
  // undefined): it stands as the infinity of its sign, whose field positions overflow
  // in roundToInt32 like every position beyond the Long range.
  constexpr double kLargestSingle = std::numeric_limits<float>::max();
  static_assert(std::numeric_limits<float>::has_infinity);
  if (position > kLargestSingle) return std::numeric_limits<float>::infinity();
  if (position < -kLargestSingle) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(position);
}

std::int32_t fieldPosition(float basePosition, int distance, std::source_location where) {
  return roundToInt32(static_cast<double>(basePosition) + distance, where);
}

std::int16_t readInteger(Program& program, std::int32_t position, std::source_location where) {
  std::uint8_t bytes[2];
  framefile::readAt(program.frameFile, program.fileNumber, position, bytes, 2, where);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

void writeInteger(Program& program, std::int32_t position, std::int16_t value,
                  std::source_location where) {
  const auto bits = static_cast<std::uint16_t>(value);
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(bits & 0xFF),
                                 static_cast<std::uint8_t>(bits >> 8)};
  framefile::writeAt(program.frameFile, program.fileNumber, position, bytes, 2, where);
}

std::uint8_t readByte(Program& program, std::int32_t position, std::source_location where) {
  std::uint8_t byte = 0;
  framefile::readAt(program.frameFile, program.fileNumber, position, &byte, 1, where);
  return byte;
}

namespace {

// Positions from `low` to `high` round to file positions 1 to the last Long (false for
// infinities and NaN too).
bool insideTheFile(double low, double high) { return low > 1.0 && high < 2147483647.0; }

}  // namespace

FieldWindow readFieldWindow(Program& program, float basePosition, std::source_location where) {
  FieldWindow window;
  const double low = static_cast<double>(basePosition) + kSound.distance;
  const double high = static_cast<double>(basePosition) + kType.distance;
  // Rounding keeps the order, so every field lies from the rounded low to the rounded high.
  if (program.frameFile.characterDevice || !insideTheFile(low, high)) return window;
  window.first = roundToInt32(low, where);
  window.count = roundToInt32(high, where) - window.first + 1;
  framefile::readAt(program.frameFile, program.fileNumber, window.first, window.bytes,
                    window.count, where);
  return window;
}

namespace {

bool holds(const FieldWindow& window, std::int32_t position, int size) {
  return window.count > 0 && position >= window.first &&
         static_cast<std::int64_t>(position) + size <= static_cast<std::int64_t>(window.first) + window.count;
}

}  // namespace

std::int16_t readInteger(Program& program, const FieldWindow& window, std::int32_t position,
                         std::source_location where) {
  if (!holds(window, position, 2)) return readInteger(program, position, where);
  const std::uint8_t* bytes = window.bytes + (position - window.first);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

std::uint8_t readByte(Program& program, const FieldWindow& window, std::int32_t position,
                      std::source_location where) {
  if (!holds(window, position, 1)) return readByte(program, position, where);
  return window.bytes[position - window.first];
}

void writeByte(Program& program, std::int32_t position, std::uint8_t value,
               std::source_location where) {
  framefile::writeAt(program.frameFile, program.fileNumber, position, &value, 1, where);
}

}  // namespace editor
