#include "lua_sandbox.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <luajit.h>
#include <lualib.h>
}

#include "lua_sandbox_strings.h"
#include "measurement_module.h"
#include "win/clock.h"

namespace kestrix {

namespace {

// Short enough that the clock is read often while each instruction copies a large
// string, long enough that the hook costs little.
constexpr int kHookInterval = 1'000;
// A large block costs the interpreter one instruction but the copy behind it far more:
// such blocks are charged by their size.
constexpr size_t kLargeBlock = 4096;
constexpr int64_t kBytesPerInstruction = 64;
constexpr const char* kInstructionError = "instruction budget exceeded";
constexpr const char* kMemoryError = "memory budget exceeded";
// The registry slot holding the sandbox of a state.
char sandboxKey;

// A column script runs once per cell on the user-interface thread: one that ran out of
// time on a few would on the rest too, each costing the whole limit. After this many
// time-outs (of one text under one limit) it is refused at once for the session.
constexpr int kTimeOutsBeforeRefusal = 3;
constexpr const char* kRefusedAfterTimeOuts = "time budget exceeded three times: the script is no longer run";
std::mutex timeOutsMutex;
std::unordered_map<size_t, int>& TimeOuts() {
  static auto* counts = new std::unordered_map<size_t, int>;  // lives as long as the process
  return *counts;
}

// string.rep with the size of its result checked first.
int LimitedRepeat(lua_State* L) {
  size_t length = 0;
  luaL_checklstring(L, 1, &length);
  const lua_Number count = luaL_checknumber(L, 2);
  size_t separator = 0;
  if (!lua_isnoneornil(L, 3)) luaL_checklstring(L, 3, &separator);
  if (count > 0) {
    // An empty string repeated any number of times is empty; otherwise an infinite or
    // NaN count gives a NaN total, which no comparison but this negated one refuses.
    const double total = length + separator == 0 ? 0.0 : double(length) * count + double(separator) * (count - 1);
    if (!(total <= double(kMaxRepeatResult))) return luaL_error(L, "string.rep: result larger than %d bytes", int(kMaxRepeatResult));
    // A byte of the result counts as an instruction: a loop of large repeats is work the
    // count hook would never see.
    LuaSandbox::ChargeWork(L, int64_t(total));
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

void Remove(lua_State* L, const char* table, const char* name) {
  if (table == nullptr) {
    lua_pushnil(L);
    lua_setglobal(L, name);
    return;
  }
  lua_getglobal(L, table);
  lua_pushnil(L);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

LuaBudgets BudgetsOf(const MeasurementState& state) {
  return {state.defaults.LuaInstructionBudget, int64_t(state.defaults.LuaMemoryBudget) << 20,
          state.defaults.LuaTimeLimit};
}

void* LuaSandbox::Allocate(void* self, void* block, size_t oldSize, size_t newSize) {
  auto* box = static_cast<LuaSandbox*>(self);
  if (newSize == 0) {
    std::free(block);
    box->used_ -= int64_t(oldSize);
    return nullptr;
  }
  const int64_t grow = int64_t(newSize) - int64_t(block != nullptr ? oldSize : 0);
  // A single request past the budget is refused outright: the hook would come too late.
  if (grow > 0 && box->used_ + grow > box->budgets_.memoryBytes && box->L_ != nullptr) {
    box->exceeded_ = kMemoryError;
    return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  if (moved != nullptr) box->used_ += grow;
  // Counted only: raising is not allowed here; the next hook or charge sees it.
  if (grow >= int64_t(kLargeBlock)) box->instructions_ += grow / kBytesPerInstruction;
  return moved;
}

void LuaSandbox::CountHook(lua_State* L, lua_Debug*) {
  lua_pushlightuserdata(L, &sandboxKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* box = static_cast<LuaSandbox*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (box == nullptr) return;
  box->instructions_ += box->exceeded_ != nullptr ? 1 : kHookInterval;
  if (box->exceeded_ == nullptr) {
    box->CheckBudgets();
    if (int64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 > box->budgets_.memoryBytes) box->exceeded_ = kMemoryError;
  }
  if (box->exceeded_ != nullptr) {
    // From now on every instruction raises: the first one after a protected call
    // returns is outside it.
    lua_sethook(L, &LuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", box->exceeded_);
  }
}

void LuaSandbox::ChargeWork(lua_State* L, int64_t instructions) {
  lua_pushlightuserdata(L, &sandboxKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* box = static_cast<LuaSandbox*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (box == nullptr) return;
  box->instructions_ += instructions;
  if (box->exceeded_ == nullptr) box->CheckBudgets();
  if (box->exceeded_ != nullptr) {
    lua_sethook(L, &LuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", box->exceeded_);
  }
}

void LuaSandbox::CheckBudgets() {
  if (instructions_ > budgets_.instructions) {
    exceeded_ = kInstructionError;
  } else if (deadlineNs_ != 0 && win::CurrentClock().SteadyNs() >= deadlineNs_) {
    exceeded_ = timeMessage_.c_str();
    if (textKey_ != 0) {
      std::lock_guard lock(timeOutsMutex);
      ++TimeOuts()[textKey_];
    }
  }
}

LuaSandbox::LuaSandbox(const LuaBudgets& budgets) : budgets_(budgets) {
  if (budgets_.timeLimitMs > 0) {
    deadlineNs_ = win::CurrentClock().SteadyNs() + uint64_t(budgets_.timeLimitMs) * 1'000'000u;
    timeMessage_ = "time budget of " + std::to_string(budgets_.timeLimitMs) + " ms exceeded";
  }
  L_ = lua_newstate(&LuaSandbox::Allocate, this);
  if (L_ == nullptr) return;
  // The compiler is off: compiled traces would not run the count hook.
  luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  lua_pushlightuserdata(L_, &sandboxKey);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);
  OpenLibraries();
  lua_sethook(L_, &LuaSandbox::CountHook, LUA_MASKCOUNT, kHookInterval);
}

LuaSandbox::~LuaSandbox() {
  if (L_ != nullptr) lua_close(L_);
}

void LuaSandbox::OpenLibraries() {
  static const luaL_Reg kLibraries[] = {
      {"", luaopen_base}, {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_MATHLIBNAME, luaopen_math}, {LUA_BITLIBNAME, luaopen_bit}};
  for (const luaL_Reg& lib : kLibraries) {
    lua_pushcfunction(L_, lib.func);
    lua_pushstring(L_, lib.name);
    lua_call(L_, 1, 0);
  }
  for (const char* name : {"dofile", "loadfile", "load", "loadstring", "require", "module", "getfenv", "setfenv",
                           "newproxy"}) {
    Remove(L_, nullptr, name);
  }
  Remove(L_, LUA_STRLIBNAME, "dump");
  // The interpreter runs an error handler before unwinding, with hooks off when the
  // error came from the budget hook: an endless handler would never stop. The
  // handler runs after the protected call instead.
  static constexpr char kXpcall[] =
      "local pcall, select, unpack = pcall, select, unpack\n"
      "local function pack(...) return select('#', ...), {...} end\n"
      "xpcall = function(f, handler, ...)\n"
      "  local n, r = pack(pcall(f, ...))\n"
      "  if r[1] then return unpack(r, 1, n) end\n"
      "  return false, handler(r[2])\n"
      "end\n";
  if (luaL_loadbufferx(L_, kXpcall, sizeof kXpcall - 1, "=sandbox", "t") != 0 || lua_pcall(L_, 0, 0, 0) != 0) {
    lua_pop(L_, 1);
    Remove(L_, nullptr, "xpcall");
  }
  lua_getglobal(L_, LUA_STRLIBNAME);
  lua_getfield(L_, -1, "rep");
  lua_pushcclosure(L_, &LimitedRepeat, 1);
  lua_setfield(L_, -2, "rep");
  lua_pop(L_, 1);
  InstallChargedStringFunctions(L_);
}

std::optional<std::string> LuaSandbox::Load(std::string_view text, const char* chunkName) {
  if (L_ == nullptr) return std::string("no Lua state");
  if (luaL_loadbufferx(L_, text.data(), text.size(), chunkName, "t") == 0) {
    if (budgets_.timeLimitMs > 0 && textKey_ == 0) {
      textKey_ = (std::hash<std::string_view>{}(text) ^ (size_t(budgets_.timeLimitMs) * 0x9E3779B97F4A7C15u)) | 1;
      std::lock_guard lock(timeOutsMutex);
      const auto it = TimeOuts().find(textKey_);
      if (it != TimeOuts().end() && it->second >= kTimeOutsBeforeRefusal) {
        // Refused at its first instruction, with the reason.
        exceeded_ = kRefusedAfterTimeOuts;
        textKey_ = 0;
        lua_sethook(L_, &LuaSandbox::CountHook, LUA_MASKCOUNT, 1);
      }
    }
    return std::nullopt;
  }
  size_t n = 0;
  const char* message = lua_tolstring(L_, -1, &n);
  std::string error = message != nullptr ? std::string(message, n) : std::string();
  lua_pop(L_, 1);
  return error;
}

std::optional<std::string> LuaSandbox::Call(int nargs, int nresults) {
  if (L_ == nullptr) return std::string("no Lua state");
  if (lua_pcall(L_, nargs, nresults, 0) == 0) return std::nullopt;
  size_t n = 0;
  const char* message = lua_tolstring(L_, -1, &n);
  std::string error = message != nullptr ? std::string(message, n) : std::string();
  lua_pop(L_, 1);
  return error;
}

std::optional<std::string> TestRunScript(std::string_view text, const LuaBudgets& budgets) {
  LuaSandbox box(budgets);
  if (box.state() == nullptr) return std::nullopt;
  std::optional<std::string> error = box.Load(text);
  if (!error) error = box.Call(0, LUA_MULTRET);
  // Only an error with a message refuses the script.
  if (error && error->empty()) return std::nullopt;
  return error;
}

}  // namespace kestrix
