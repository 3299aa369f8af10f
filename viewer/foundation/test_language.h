#pragma once
// Test helper: switches the language tables to the given language for a scope.
// The folder holds the program's English table and the test language "tt".
#include "xlate.h"

class ScopedLanguage {
 public:
  explicit ScopedLanguage(const char* code) { xlate_init(KX_XLATE_TEST_DIR, code); }
  ~ScopedLanguage() { xlate_init(KX_XLATE_TEST_DIR, "en"); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};
