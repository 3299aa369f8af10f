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
  // No time limit: a loaded machine must not change which budget stops a script.
  LuaBudgets budgets_{1'000'000, int64_t(16) << 20, 0};
};

// Scripts whose work is done inside one library call or a few instructions: a
// search that backtracks over every position, nested lazy items over 1 MB, many
// substitutions over 1 MiB, and case changes of 1 MiB in a loop.
const std::vector<std::string>& HeavyLibraryScripts() {
  static const std::vector<std::string> scripts = {
      "local s = ('a'):rep(1e5) return s:find('.-b')",
      "local s = ('a'):rep(1e6) return s:find('.-.-.-b')",
      "local s = ('a'):rep(1e6) return s:match('(.-)(.-)b')",
      "local s = ('a'):rep(1048576) for i = 1, 10000 do s:gsub('a', 'b') end",
      "local s = ('a'):rep(1048576) for i = 1, 10000 do s:gsub('x', 'y') end",
      "local s = ('a'):rep(1048576) for i = 1, 1e6 do local u = s:upper() end",
      "local s = ('a'):rep(1048576) for i = 1, 1e6 do local u = s:lower():reverse() end",
      "local s = ('a'):rep(1048576) for w in s:gmatch('.-b') do end",
      "local t = {} for i = 1, 1000 do t[i] = ('a'):rep(1000) end for i = 1, 1e6 do local c = table.concat(t) end",
      "local s = ('a'):rep(1048576) for i = 1, 1e6 do local c = s .. i end",
      "local s = ('a'):rep(1048576) for i = 1, 1e6 do local f = ('%s'):format(s) end",
      // Loops inside the table library: elements shifted by removing the last and
      // inserting it first again and again, a large table sorted often.
      "local t = {} for i = 1, 2e5 do t[i] = i end for i = 1, 1e6 do table.insert(t, 1, table.remove(t)) end",
      "local t = {} for i = 1, 2e5 do t[i] = -i end for i = 1, 1e6 do table.sort(t) end",
  };
  return scripts;
}

TEST(SandboxWork, LibraryWorkCountsAgainstTheInstructionBudget) {
  // Enough for the strings to be made, far too little for the work on them.
  const LuaBudgets budgets{4'000'000, int64_t(64) << 20, 0};
  std::vector<std::string> scripts = HeavyLibraryScripts();
  // One call that would loop a billion times: refused before it starts.
  scripts.push_back("local t = {} table.move(t, 1, 1e9, 2)");
  for (const std::string& script : scripts) {
    const std::optional<std::string> error = TestRunScript(script, budgets);
    ASSERT_TRUE(error) << script;
    EXPECT_NE(error->find("instruction budget exceeded"), std::string::npos) << script << " -> " << *error;
  }
}

TEST(SandboxTime, TheTimeBudgetStopsAScriptWithItsMessage) {
  // Instructions and memory are plenty: only the clock can stop these.
  const LuaBudgets budgets{10'000'000'000, int64_t(256) << 20, 40};
  std::vector<std::string> scripts = HeavyLibraryScripts();
  scripts.push_back("while true do end");
  scripts.push_back("while true do pcall(function() while true do end end) end");
  for (const std::string& script : scripts) {
    const std::optional<std::string> error = TestRunScript(script, budgets);
    ASSERT_TRUE(error) << script;
    EXPECT_NE(error->find("time budget of 40 ms exceeded"), std::string::npos) << script << " -> " << *error;
  }
}

// A script that keeps running out of time costs the limit three times, then is refused
// at once; another text, or the same under another limit, runs as before.
TEST(SandboxTime, AScriptOutOfTimeThreeTimesIsRefusedAtOnce) {
  const std::string endless = "-- refused after three\nwhile true do end";
  const LuaBudgets budgets{10'000'000'000, int64_t(16) << 20, 20};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> error = TestRunScript(endless, budgets);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("time budget of 20 ms exceeded"), std::string::npos) << i << ": " << *error;
  }
  const std::optional<std::string> refused = TestRunScript(endless, budgets);
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("no longer run"), std::string::npos) << *refused;
  EXPECT_FALSE(TestRunScript("-- refused after three\nlocal x = 1", budgets));
  LuaBudgets longer = budgets;
  longer.timeLimitMs = 21;
  const std::optional<std::string> again = TestRunScript(endless, longer);
  ASSERT_TRUE(again);
  EXPECT_NE(again->find("time budget of 21 ms exceeded"), std::string::npos) << *again;
}

// Results of the pattern functions and their errors, as text, for the same
// expression in the sandbox and in a state with the stock libraries.
constexpr char kShowResults[] =
    "local function show(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do local v = select(i, ...) t[#t + 1] = type(v) .. ':' .. tostring(v) end\n"
    "  return table.concat(t, '|')\n"
    "end\n"
    "local ok, r = pcall(function() return show(";
constexpr char kShowResultsEnd[] = ") end)\nreturn tostring(ok) .. ' ' .. tostring(r)\n";

std::string StockResult(const std::string& expression) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const std::string chunk = kShowResults + expression + kShowResultsEnd;
  std::string out = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=script") == 0 && lua_pcall(L, 0, 1, 0) == 0
                        ? lua_tostring(L, -1)
                        : std::string("(chunk failed) ") + lua_tostring(L, -1);
  lua_close(L);
  return out;
}

std::string SandboxResult(const std::string& expression) {
  LuaSandbox box({1'000'000'000, int64_t(64) << 20, 0});
  if (std::optional<std::string> error = box.Load(kShowResults + expression + kShowResultsEnd)) return "(load) " + *error;
  if (std::optional<std::string> error = box.Call(0, 1)) return "(chunk failed) " + *error;
  return lua_tostring(box.state(), -1);
}

TEST(SandboxPatterns, PatternFunctionsAnswerAsTheStockLibrary) {
  const char* expressions[] = {
      // find: plain and pattern, start positions, anchors, captures
      "('hello world'):find('o w')", "('hello world'):find('o', 6)", "('hello'):find('l', -2)",
      "('hello'):find('', 10)", "('hello'):find('', 3)", "('a.b'):find('.', 1, true)", "('a+b'):find('+', 1, true)",
      "('hello'):find('^h')", "('hello'):find('^e')", "('hello'):find('o$')", "('hello'):find('l$')",
      "('x$y'):find('$y')", "('key = value'):find('(%w+)%s*=%s*(%w+)')", "('abc'):find('()b()')",
      "('aaa'):find('a-', 2)", "('aaab'):find('a*b')", "('b'):find('a+b')", "('ab'):find('a?b')",
      "('a\\0b'):find('%z')", "('a\\0b'):find('b\\0', 1, true)",
      // match: classes, sets, ranges, negations, balanced, frontier, back-references
      "('  trim me  '):match('^%s*(.-)%s*$')", "('2024-05-06'):match('(%d+)-(%d+)-(%d+)')",
      "('Hello World'):match('%u%l+', 2)", "('abc123'):match('[%a]+')", "('abc123'):match('[^%a]+')",
      "('x-y'):match('[a-z%-]+')", "('a]b'):match('[]]')", "('a^b'):match('[%^]')", "('f(a(b)c)d'):match('%b()')",
      "('THE (quick) fox'):find('%f[%a]%a+%f[%A]', 5)", "('hello'):match('%f[%l]')",
      "('say \"hi\" now'):match('([\"\\'])(.-)%1')", "('abcabc'):match('(abc)%1')", "('x'):match('()')",
      "('%d'):match('%%d')", "('a.b'):match('%.')", "('tab\\there'):match('%c')", "('AbC'):match('%U+')",
      "('0x1F'):match('%x+$')", "('p.q!'):match('%p+')", "('w_1'):match('%W')", "('a b!'):match('%g+', 2)", "('a b'):match('%G')",
      // gsub: string, table and function replacements, limits, anchors, empty matches
      "('hello world'):gsub('o', '0')", "('hello world'):gsub('(%w+)', '<%1>')", "('abc'):gsub('', '-')",
      "('hello'):gsub('l', {l = 'L'})", "('hello'):gsub('.', {h = 1, e = false})",
      "('hello world'):gsub('%w+', function(w) return w:upper() end, 1)", "('abc'):gsub('^.', 'X')",
      "('abc'):gsub('b', '%0%0')", "('abc'):gsub('b', '%%')", "('abc'):gsub('(b)', '%2')",
      "('abc'):gsub('b', function() return {} end)", "('abc'):gsub('b', true)", "('a b c'):gsub(' ', 5)",
      "('x = 1, y = 2'):gsub('(%w+) = (%w+)', '%2 = %1')", "('abc'):gsub('%w', '%1')", "('abc'):gsub('b', 'q', 0)",
      // gmatch
      "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
      "return table.concat(t, ',') end)()",
      "(function() local t = {} for w in ('one two  three'):gmatch('%a*') do t[#t + 1] = '[' .. w .. ']' end "
      "return table.concat(t) end)()",
      "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end return table.concat(t, ',') end)()",
      "(function() local t = {} for w in ('^a^b'):gmatch('^.') do t[#t + 1] = w end return table.concat(t) end)()",
      // malformed patterns and refusals
      "('abc'):find('%')", "('abc'):find('[a')", "('abc'):find('(a')", "('abc'):find('a)')", "('abc'):find('%1')",
      "('abc'):find('%f')", "('abc'):find('%b')", "('abc'):find(('(a)'):rep(33))",
      "('a'):rep(100):find(('a?'):rep(300))", "('abc'):find({})", "('abc'):gsub('a')", "string.find()",
      // the size-charged functions keep their answers
      "('abc'):upper()", "('aBc'):lower()", "('abc'):reverse()", "('hello'):sub(2, -2)", "('abc'):byte(1, -1)",
      "string.char(72, 105)", "('%5.2f|%s|%q'):format(3.14159, 'x', 'a\\nb')", "table.concat({1, 2, 3}, '-', 2)",
      "table.concat({})", "('x'):byte(10)", "(function() local t = {1, 2, 3} table.insert(t, 1, 0) "
      "table.remove(t) table.sort(t, function(a, b) return a > b end) return table.concat(t, ',') end)()",
      "(function() local t = table.move({1, 2, 3}, 1, 3, 2) return table.concat(t, ',') end)()", "table.move({}, 1)",
      // errors of the wrapped functions keep their place and name
      "string.sub()", "('x'):upper(nil) .. string.char(-1)", "table.concat({{}})", "table.insert({}, 1, 2, 3)",
      "table.sort({3, 'a'})", "table.sort({3, 2, 1}, function(a, b) error('in the order') end)",
  };
  for (const char* expression : expressions) {
    EXPECT_EQ(SandboxResult(expression), StockResult(expression)) << expression;
  }
}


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
  f.state.defaults.LuaTimeLimit = 0;
  const LuaBudgets b = BudgetsOf(f.state);
  EXPECT_EQ(b.instructions, 1'000'000);
  EXPECT_EQ(b.memoryBytes, 4 << 20);
  const std::optional<std::string> error = TestRunScript("local n = 0 while n < 2000000 do n = n + 1 end", b);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("instruction budget exceeded"), std::string::npos);
  EXPECT_FALSE(TestRunScript("local n = 0 while n < 100000 do n = n + 1 end", b));

  f.state.defaults.LuaInstructionBudget = 10'000'000'000;
  f.state.defaults.LuaTimeLimit = 30;
  const LuaBudgets timed = BudgetsOf(f.state);
  EXPECT_EQ(timed.timeLimitMs, 30);
  const std::optional<std::string> late = TestRunScript("while true do end", timed);
  ASSERT_TRUE(late);
  EXPECT_NE(late->find("time budget of 30 ms exceeded"), std::string::npos) << *late;
}

}  // namespace
}  // namespace kestrix
