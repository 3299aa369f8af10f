// Arbitrary chunk text loaded and run in the script sandbox with small budgets: it
// never crashes or hangs, and a refusal always comes with a message.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lua_sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kestrix::LuaBudgets budgets{100'000, int64_t(4) << 20};
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  kestrix::TestRunScript(text, budgets);
  return 0;
}
