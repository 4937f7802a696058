#include "editor/memory_reserve.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "tests/support/address_sanitizer.h"

namespace editor {
namespace {

// AddressSanitizer's allocator ends the program on an allocation it cannot give, without
// calling the new handler: a sanitizer build has no such test rather than a skipped one.
#ifndef CUEPATCH_ADDRESS_SANITIZER
// An allocation that no host can give, sized at run time so the compiler cannot see it:
// all of the address space but one page. (Half of it is no such size: a 32-bit process
// on a 64-bit kernel can be given 2 GiB.)
std::size_t impossibleSize() {
  volatile std::size_t allButAPage = std::numeric_limits<std::size_t>::max() - 4095;
  return allButAPage;
}

TEST(MemoryReserve, AFailedAllocationGivesTheReserveBackAndFails) {
  ASSERT_TRUE(keepMemoryForTheEnd());
  EXPECT_NE(std::get_new_handler(), nullptr);
  EXPECT_THROW(::operator delete(::operator new(impossibleSize())), std::bad_alloc);
  // Given back: the next failure fails at once, and ordinary allocations still work.
  EXPECT_EQ(std::get_new_handler(), nullptr);
  EXPECT_THROW(::operator delete(::operator new(impossibleSize())), std::bad_alloc);
  EXPECT_NO_THROW(::operator delete(::operator new(64)));
}
#endif

TEST(MemoryReserve, TheEndGivesItBack) {
  ASSERT_TRUE(keepMemoryForTheEnd());
  releaseMemoryForTheEnd();
  EXPECT_EQ(std::get_new_handler(), nullptr);
  releaseMemoryForTheEnd();  // none kept: nothing happens
  EXPECT_EQ(std::get_new_handler(), nullptr);
}

}  // namespace
}  // namespace editor
