// The sandbox's pattern functions against the stock string library on arbitrary short
// subjects and patterns: the same results and the same errors, unless the sandbox's
// budget stopped the work. Input: an operation byte, a subject-length byte, the
// subject (at most 16 bytes), then the pattern (at most 10 bytes, so that the stock
// matcher's backtracking stays short).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "lua_sandbox.h"

namespace {

constexpr char kRun[] =
    "return function(op, s, p)\n"
    "  local out = {}\n"
    "  local function add(...)\n"
    "    for i = 1, select('#', ...) do local v = select(i, ...) out[#out + 1] = type(v) .. ':' .. tostring(v) end\n"
    "    out[#out + 1] = ';'\n"
    "  end\n"
    "  if op == 0 then add(s:find(p))\n"
    "  elseif op == 1 then add(s:find(p, 3))\n"
    "  elseif op == 2 then add(s:match(p))\n"
    "  elseif op == 3 then add(s:gsub(p, '<%0>'))\n"
    "  elseif op == 4 then add(s:gsub(p, function(...) return select('#', ...) end, 3))\n"
    "  else local n = 0 for a, b in s:gmatch(p) do add(a, b) n = n + 1 if n > 40 then break end end end\n"
    "  return table.concat(out)\n"
    "end\n";

// The text of the run in `L`, whose stack holds the function made from kRun.
std::string Run(lua_State* L, int op, std::string_view s, std::string_view p) {
  lua_pushvalue(L, -1);
  lua_pushinteger(L, op);
  lua_pushlstring(L, s.data(), s.size());
  lua_pushlstring(L, p.data(), p.size());
  const bool ok = lua_pcall(L, 3, 1, 0) == 0;
  size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  std::string out = (ok ? "ok " : "error ") + (text != nullptr ? std::string(text, n) : std::string("?"));
  lua_pop(L, 1);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int op = data[0] % 6;
  const size_t subject = std::min<size_t>(data[1] % 17, size - 2);
  const std::string_view s(reinterpret_cast<const char*>(data + 2), subject);
  const std::string_view p(reinterpret_cast<const char*>(data + 2 + subject), std::min<size_t>(size - 2 - subject, 10));

  static lua_State* stock = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadbuffer(L, kRun, sizeof kRun - 1, "=script") != 0 || lua_pcall(L, 0, 1, 0) != 0) std::abort();
    return L;
  }();
  kestrix::LuaSandbox box({2'000'000, int64_t(16) << 20, 0});
  if (box.state() == nullptr || box.Load(kRun) || box.Call(0, 1)) std::abort();
  const std::string mine = Run(box.state(), op, s, p);
  if (box.BudgetExceeded()) return 0;
  const std::string theirs = Run(stock, op, s, p);
  if (mine != theirs) {
    std::fprintf(stderr, "sandbox: %s\nstock:   %s\n", mine.c_str(), theirs.c_str());
    std::abort();
  }
  return 0;
}
