#include "lua_sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "testing/measure_fixture.h"

namespace kestrix {
namespace {

// Bytecode of `return 1` from a plain state with every library.
std::string Bytecode() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "return string.dump(function() return 1 end)");
  size_t n = 0;
  const char* bytes = lua_tolstring(L, -1, &n);
  std::string out(bytes, n);
  lua_close(L);
  return out;
}

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() {
    victim_ = dir_.filePath("victim.txt");
    QFile f(victim_);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  std::string Victim() const { return QDir::toNativeSeparators(victim_).toStdString(); }
  void ExpectVictimIntact() {
    QFile f(victim_);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
    EXPECT_FALSE(QFile::exists(dir_.filePath("made.txt")));
  }
  QTemporaryDir dir_;
  QString victim_;
  LuaBudgets budgets_{1'000'000, int64_t(16) << 20};
};

TEST_F(SandboxTest, OutsideAccessIsRefusedWithTheInterpretersMessage) {
  const std::string made = dir_.filePath("made.txt").toStdString();
  const std::vector<std::pair<std::string, std::string>> chunks = {
      {"io.open('" + Victim() + "', 'w')", "attempt to index global 'io'"},
      {"io.open('" + made + "', 'w')", "attempt to index global 'io'"},
      {"os.remove('" + Victim() + "')", "attempt to index global 'os'"},
      {"os.execute('touch " + made + "')", "attempt to index global 'os'"},
      {"require('io')", "attempt to call global 'require'"},
      {"dofile('" + Victim() + "')", "attempt to call global 'dofile'"},
      {"loadfile('" + Victim() + "')", "attempt to call global 'loadfile'"},
      {"loadstring('return 1')", "attempt to call global 'loadstring'"},
      {"load(function() return nil end)", "attempt to call global 'load'"},
      {"string.dump(print)", "attempt to call field 'dump'"},
      {"local ffi = require('ffi')", "attempt to call global 'require'"},
      {"ffi.C.system('touch " + made + "')", "attempt to index global 'ffi'"},
      {"debug.getinfo(1)", "attempt to index global 'debug'"},
      {"jit.on()", "attempt to index global 'jit'"},
      {"package.loadlib('libc.so.6', 'system')", "attempt to index global 'package'"},
      {"setfenv(1, {})", "attempt to call global 'setfenv'"},
  };
  for (const auto& [chunk, message] : chunks) {
    const std::optional<std::string> error = TestRunScript(chunk, budgets_);
    ASSERT_TRUE(error) << chunk;
    EXPECT_NE(error->find(message), std::string::npos) << chunk << " -> " << *error;
  }
  ExpectVictimIntact();
}

TEST_F(SandboxTest, BinaryChunksAreRefused) {
  const std::optional<std::string> error = TestRunScript(Bytecode(), budgets_);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("wrong mode"), std::string::npos) << *error;
}

TEST_F(SandboxTest, BudgetsStopEndlessScripts) {
  const std::vector<std::pair<std::string, std::string>> chunks = {
      {"while true do end", "instruction budget exceeded"},
      {"while true do pcall(function() while true do end end) end", "instruction budget exceeded"},
      {"while true do xpcall(function() while true do end end, function() while true do end end) end",
       "instruction budget exceeded"},
      {"while true do pcall(coroutine.wrap(function() while true do end end)) end", "instruction budget exceeded"},
      // Refused by the allocator ("not enough memory") or by the hook.
      {"local t = {} while true do t[#t + 1] = {1, 2, 3} end", "memory"},
      {"local t = {} while true do pcall(function() t[#t + 1] = {1, 2, 3} end) end", "budget exceeded"},
      {"local s = 'x' for i = 1, 40 do s = s .. s end", "memory"},
      {"local s = string.rep('x', 1e9)", "string.rep"},
      {"local s = ('x'):rep(1024 * 1024 + 1)", "string.rep"},
      // An infinite count (1/0 without a separator once made a NaN size).
      {"local s = string.rep('x', 1/0)", "string.rep"},
      {"local s = string.rep('x', 1/0, ',')", "string.rep"},
      // Large repeats of one interned string: little memory and few instructions, but
      // each builds 400 KB (found by the fuzz target).
      {"local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 199999, 000) end", "instruction budget exceeded"},
      {"local function f(n) return 1 + f(n + 1) end f(1)", "stack overflow"},
  };
  for (const auto& [chunk, message] : chunks) {
    const std::optional<std::string> error = TestRunScript(chunk, budgets_);
    ASSERT_TRUE(error) << chunk;
    EXPECT_NE(error->find(message), std::string::npos) << chunk << " -> " << *error;
  }
}

TEST_F(SandboxTest, OrdinaryScriptsRun) {
  for (const char* chunk : {"local x = math.sqrt(16) + bit.band(7, 3)", "function main(objects, units) error('x') end",
                            "local s = string.rep('ab', 10, ',') assert(#s == 29)",
                            "local s = string.rep('', 1/0) assert(#s == 0)",
                            "local t = {} table.insert(t, 1) assert(#t == 1)", "error({})",
                            "assert(select(2, xpcall(function() error('x') end, function(m) return 'h' .. m end)) == 'h' .. 'script:1: x')"}) {
    EXPECT_FALSE(TestRunScript(chunk, budgets_)) << chunk;
  }
  const std::optional<std::string> error = TestRunScript("undefined_function()", budgets_);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("attempt to call global 'undefined_function'"), std::string::npos);
  const std::optional<std::string> syntax = TestRunScript("if then", budgets_);
  ASSERT_TRUE(syntax);
  EXPECT_NE(syntax->find("unexpected symbol"), std::string::npos) << *syntax;
}

TEST(SandboxBudgets, TheSettingsGiveTheBudgets) {
  measure_test::MeasureFixture f;
  f.state.defaults.LuaInstructionBudget = 1'000'000;
  f.state.defaults.LuaMemoryBudget = 4;
  const LuaBudgets b = BudgetsOf(f.state);
  EXPECT_EQ(b.instructions, 1'000'000);
  EXPECT_EQ(b.memoryBytes, 4 << 20);
  const std::optional<std::string> error = TestRunScript("local n = 0 while n < 2000000 do n = n + 1 end", b);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("instruction budget exceeded"), std::string::npos);
  EXPECT_FALSE(TestRunScript("local n = 0 while n < 100000 do n = n + 1 end", b));
}

}  // namespace
}  // namespace kestrix
