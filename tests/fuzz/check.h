#pragma once
// A property that must hold for every input: a failure aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                         \
  do {                                                                 \
    if (!(cond)) {                                                     \
      std::fprintf(stderr, "property failed: %s (%s)\n", what, #cond); \
      std::abort();                                                    \
    }                                                                  \
  } while (0)
