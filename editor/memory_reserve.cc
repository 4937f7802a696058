#include "editor/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace editor {

namespace {

// Enough for the ends' allocations: the thrown end, the report, a last screen drawn.
constexpr std::size_t kReserveBytes = std::size_t{64} * 1024;

void* reserve = nullptr;

// Called by operator new when an allocation fails: the reserve goes back, and the
// allocation fails (std::bad_alloc) rather than succeed from it, so that the program
// ends with its report while the room is there.
void giveBackAndFail() {
  releaseMemoryForTheEnd();
  throw std::bad_alloc();
}

}  // namespace

bool keepMemoryForTheEnd() {
  if (reserve == nullptr) reserve = std::malloc(kReserveBytes);
  if (reserve == nullptr) return false;
  std::set_new_handler(giveBackAndFail);
  return true;
}

void releaseMemoryForTheEnd() {
  std::set_new_handler(nullptr);
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace editor
