// The frame file as the editor uses it: the frame count and the five cue fields of a
// frame, each read or written with one positional transfer at a position computed in
// Single arithmetic from the frame's base position.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "editor/program.h"

namespace editor {

constexpr std::int32_t kFrameCountPosition = 9;

// A field's distance from the base position: the field is at position base + distance.
struct FieldPlace {
  std::string_view label;   // as the frame view shows it
  std::string_view prompt;  // as the edit asks for it
  int distance;
};

constexpr FieldPlace kSound{"        Sound : ", "Enter Sound", 5};
constexpr FieldPlace kVolume{"       Volume : ", "Enter Volume", 10};
constexpr FieldPlace kPriority{"     Priority : ", "Enter Priority", 9};
constexpr FieldPlace kId{"           ID : ", "Enter ID", 11};
constexpr FieldPlace kType{"         Type : ", "Enter Type", 12};

// The base position of the typed frame number, rounded once to a Single; beyond the
// Single range, the infinity of its sign (its fields then fail with error 6 "Overflow").
float basePositionOf(float frameNumber);

// The 1-based file position of a field: the unrounded sum, rounded by roundToInt32.
std::int32_t fieldPosition(float basePosition, int distance,
                           std::source_location where = std::source_location::current());

// Two bytes, low byte first, as a signed Integer (the frame count and Sound).
std::int16_t readInteger(Program& program, std::int32_t position,
                         std::source_location where = std::source_location::current());
void writeInteger(Program& program, std::int32_t position, std::int16_t value,
                  std::source_location where = std::source_location::current());

std::uint8_t readByte(Program& program, std::int32_t position,
                      std::source_location where = std::source_location::current());

// The bytes from Sound to Type of one frame, read with one transfer, so that a frame
// view costs one read. Empty (count 0) where one transfer cannot stand for the five:
// the file is a character device (each read takes the next bytes of a stream), or a
// field's position is out of bounds (its own read then fails at its own row).
struct FieldWindow {
  std::int32_t first = 0;  // the position of bytes[0]
  int count = 0;
  std::uint8_t bytes[9] = {};  // Sound to Type span 8 positions, 9 when both round outward
};
FieldWindow readFieldWindow(Program& program, float basePosition,
                            std::source_location where = std::source_location::current());

// As readInteger and readByte, from `window` where it holds the position (the same
// bytes a read there gives), else by a read of their own.
std::int16_t readInteger(Program& program, const FieldWindow& window, std::int32_t position,
                         std::source_location where = std::source_location::current());
std::uint8_t readByte(Program& program, const FieldWindow& window, std::int32_t position,
                      std::source_location where = std::source_location::current());
void writeByte(Program& program, std::int32_t position, std::uint8_t value,
               std::source_location where = std::source_location::current());

}  // namespace editor
