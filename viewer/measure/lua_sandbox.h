// A Lua state for scripts that users share: a fresh state per run with only the base
// functions (without file, module and environment access), string (without dump,
// rep limited to results of 1 MiB), table, math and bit; text chunks only; the JIT
// compiler off so that a count hook enforces the instruction, memory and time budgets.
// Library functions charge their work to the same budgets (lua_sandbox_strings.h), so
// one call cannot run for long unseen. Once a budget is exceeded every later hook
// raises the error again, so a protected call inside the script cannot swallow it. A
// text that ran out of time three times is refused at once for the rest of the session.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;
struct lua_Debug;

namespace kestrix {

struct MeasurementState;

struct LuaBudgets {
  int64_t instructions = 100'000'000;
  int64_t memoryBytes = int64_t(64) << 20;
  // Wall-clock time of the whole run from the state's creation; 0: none.
  int64_t timeLimitMs = 500;
};
// The budgets the settings give ("LuaInstructionBudget", "LuaMemoryBudget" in MiB,
// "LuaTimeLimit" in ms).
LuaBudgets BudgetsOf(const MeasurementState& state);

inline constexpr size_t kMaxRepeatResult = size_t(1) << 20;

class LuaSandbox {
 public:
  explicit LuaSandbox(const LuaBudgets& budgets);
  ~LuaSandbox();
  LuaSandbox(const LuaSandbox&) = delete;
  LuaSandbox& operator=(const LuaSandbox&) = delete;

  // Null when no state could be made.
  lua_State* state() const { return L_; }
  // Loads `text` (UTF-8 source; binary chunks are refused) and leaves the function on
  // the stack; the interpreter's message on failure (empty when the error value is
  // not a string).
  std::optional<std::string> Load(std::string_view text, const char* chunkName = "=script");
  // Calls the function below `nargs` arguments in protected mode; the message on failure.
  std::optional<std::string> Call(int nargs, int nresults);
  bool BudgetExceeded() const { return exceeded_ != nullptr; }
  // Counts `instructions` of work a library function did for the script of `L` (the
  // count hook sees only the interpreter's own) and looks at the clock: past a budget
  // it raises the budget's error, as the hook does.
  static void ChargeWork(lua_State* L, int64_t instructions);

 private:
  static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
  static void CountHook(lua_State* L, lua_Debug* ar);
  void OpenLibraries();
  // Sets exceeded_ when a budget is spent.
  void CheckBudgets();

  LuaBudgets budgets_;
  lua_State* L_ = nullptr;
  int64_t used_ = 0;          // bytes held by the state
  int64_t instructions_ = 0;  // counted by the hook
  uint64_t deadlineNs_ = 0;   // 0: no time limit
  size_t textKey_ = 0;        // the loaded text under this time limit; 0: none
  std::string timeMessage_;
  const char* exceeded_ = nullptr;
};

// The script dialog's test run: the chunk is loaded and run once, `main` is not
// called. Empty when it ran, else the interpreter's message; empty as well when no
// state can be made (the test is then skipped).
std::optional<std::string> TestRunScript(std::string_view text, const LuaBudgets& budgets);

}  // namespace kestrix
