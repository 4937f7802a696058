// CUEPATCH_ADDRESS_SANITIZER is defined in a build with AddressSanitizer (GCC's macro, or
// clang's feature test), for the tests that such a build cannot run.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define CUEPATCH_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CUEPATCH_ADDRESS_SANITIZER 1
#endif
#endif
