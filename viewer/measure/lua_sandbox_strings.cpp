#include "lua_sandbox_strings.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "lua_sandbox.h"

namespace kestrix {

namespace {

// The matcher keeps the stock library's rules: a pattern ends at its first NUL, the
// C locale's character classes, at most 32 captures, and the stock depth limit of
// 200 nested items ("pattern too complex"), which keeps a long pattern of optional
// items from exhausting the C stack.
constexpr int kMaxCaptures = 32;
constexpr int kMaxDepth = 200;
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
constexpr char kEscape = '%';
// Steps are handed to the budgets in batches: the charge reads the clock.
constexpr int64_t kStepBatch = 1024;

struct MatchState {
  const char* src_init;
  const char* src_end;
  lua_State* L;
  int level;
  int depth;
  int64_t steps;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
};

// One unit of matching work; the budgets see them in batches, and an exceeded budget
// or deadline raises from here.
void Step(MatchState* ms) {
  if (++ms->steps >= kStepBatch) {
    const int64_t steps = ms->steps;
    ms->steps = 0;
    LuaSandbox::ChargeWork(ms->L, steps);
  }
}

void SettleSteps(MatchState* ms) {
  const int64_t steps = ms->steps;
  ms->steps = 0;
  if (steps > 0) LuaSandbox::ChargeWork(ms->L, steps);
}

void Begin(MatchState* ms, lua_State* L, const char* s, size_t length) {
  ms->L = L;
  ms->src_init = s;
  ms->src_end = s + length;
  ms->level = 0;
  ms->depth = 0;
  ms->steps = 0;
}

int CheckCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
    return luaL_error(ms->L, "invalid capture index");
  return l;
}

int CaptureToClose(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--) {
    if (ms->capture[level].len == kCapUnfinished) return level;
  }
  return luaL_error(ms->L, "invalid pattern capture");
}

const char* ClassEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case kEscape:
      if (*p == '\0') luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // the first character is never the closing bracket ("[]]" holds ']')
        if (*p == '\0') luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && *p != '\0') p++;
      } while (*p != ']');
      return p + 1;
    default: return p;
  }
}

bool MatchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;
    default: return cl == c;
  }
  return std::isupper(cl) ? !res : res;
}

// `p` at the '[', `ec` at the closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEscape) {
      p++;
      if (MatchClass(c, uint8_t(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (uint8_t(*(p - 2)) <= c && c <= uint8_t(*p)) return sig;
    } else if (uint8_t(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kEscape: return MatchClass(c, uint8_t(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return uint8_t(*p) == c;
  }
}

const char* Match(MatchState* ms, const char* s, const char* p);

const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
  if (*p == '\0' || *(p + 1) == '\0') luaL_error(ms->L, "unbalanced pattern");
  if (s >= ms->src_end || *s != *p) return nullptr;
  const char b = *p;
  const char e = *(p + 1);
  int open = 1;
  while (++s < ms->src_end) {
    Step(ms);
    if (*s == e) {
      if (--open == 0) return s + 1;
    } else if (*s == b) {
      open++;
    }
  }
  return nullptr;
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (s + i < ms->src_end && SingleMatch(uint8_t(*(s + i)), p, ep)) {
    Step(ms);
    i++;
  }
  for (; i >= 0; i--) {
    if (const char* res = Match(ms, s + i, ep + 1)) return res;
  }
  return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = Match(ms, s, ep + 1)) return res;
    if (s < ms->src_end && SingleMatch(uint8_t(*s), p, ep)) {
      s++;
    } else {
      return nullptr;
    }
  }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
  const int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = Match(ms, s, p);
  if (res == nullptr) ms->level--;
  return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = Match(ms, s, p);
  if (res == nullptr) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  const size_t len = size_t(ms->capture[l].len);
  if (size_t(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// The body of Match; `Match` keeps the depth count around it.
const char* MatchItems(MatchState* ms, const char* s, const char* p) {
  for (;;) {
    Step(ms);
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
        return StartCapture(ms, s, p + 1, kCapUnfinished);
      case ')': return EndCapture(ms, s, p + 1);
      case '\0': return s;
      case '$':
        if (*(p + 1) == '\0') return s == ms->src_end ? s : nullptr;
        break;
      case kEscape:
        if (*(p + 1) == 'b') {
          s = MatchBalance(ms, s, p + 2);
          if (s == nullptr) return nullptr;
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
          const char* ep = ClassEnd(ms, p);
          const int previous = s == ms->src_init ? 0 : uint8_t(*(s - 1));
          const int current = s < ms->src_end ? uint8_t(*s) : 0;
          if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1)) return nullptr;
          p = ep;
          continue;
        }
        if (std::isdigit(uint8_t(*(p + 1)))) {
          s = MatchCapture(ms, s, uint8_t(*(p + 1)));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default: break;
    }
    // A single-character item with its quantifier.
    const char* ep = ClassEnd(ms, p);
    const bool m = s < ms->src_end && SingleMatch(uint8_t(*s), p, ep);
    switch (*ep) {
      case '?':
        if (m) {
          if (const char* res = Match(ms, s + 1, ep + 1)) return res;
        }
        p = ep + 1;
        continue;
      case '*': return MaxExpand(ms, s, p, ep);
      case '+': return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
      case '-': return MinExpand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

const char* Match(MatchState* ms, const char* s, const char* p) {
  if (++ms->depth > kMaxDepth) luaL_error(ms->L, "pattern too complex");
  const char* res = MatchItems(ms, s, p);
  ms->depth--;
  return res;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i != 0) luaL_error(ms->L, "invalid capture index");
    lua_pushlstring(ms->L, s, size_t(e - s));
    return;
  }
  const ptrdiff_t l = ms->capture[i].len;
  if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
  if (l == kCapPosition) {
    lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
  } else {
    lua_pushlstring(ms->L, ms->capture[i].init, size_t(l));
  }
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
  const int n = ms->level == 0 && s != nullptr ? 1 : ms->level;
  luaL_checkstack(ms->L, n, "too many captures");
  for (int i = 0; i < n; i++) PushOneCapture(ms, i, s, e);
  return n;
}

bool HasPatternCharacters(const char* p, size_t length) {
  for (size_t i = 0; i < length; i++) {
    if (std::strchr("^$*+?.([%-", p[i]) != nullptr && p[i] != '\0') return true;
  }
  return false;
}

// A start position: 1-based, negative from the end, clamped to the string.
size_t StartOf(lua_State* L, int arg, size_t length) {
  lua_Integer start = luaL_optinteger(L, arg, 1);
  if (start < 0) {
    start += lua_Integer(length);
  } else {
    start--;
  }
  if (start < 0) start = 0;
  return size_t(start) > length ? length : size_t(start);
}

int FindOrMatch(lua_State* L, bool find) {
  size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const size_t init = StartOf(L, 3, ls);
  if (find && (lua_toboolean(L, 4) || !HasPatternCharacters(p, lp))) {
    // A plain search reads at most every byte once per byte of the needle.
    LuaSandbox::ChargeWork(L, int64_t(ls - init) * int64_t(lp > 0 ? 1 : 0) + 1);
    const char* at = lp == 0 ? s + init : static_cast<const char*>(memmem(s + init, ls - init, p, lp));
    if (at != nullptr) {
      lua_pushinteger(L, at - s + 1);
      lua_pushinteger(L, at - s + lua_Integer(lp));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  MatchState ms;
  Begin(&ms, L, s, ls);
  const bool anchor = *p == '^';
  if (anchor) p++;
  const char* s1 = s + init;
  do {
    ms.level = 0;
    ms.depth = 0;
    if (const char* res = Match(&ms, s1, p)) {
      SettleSteps(&ms);
      if (find) {
        lua_pushinteger(L, s1 - s + 1);
        lua_pushinteger(L, res - s);
        return PushCaptures(&ms, nullptr, nullptr) + 2;
      }
      return PushCaptures(&ms, s1, res);
    }
  } while (s1++ < ms.src_end && !anchor);
  SettleSteps(&ms);
  lua_pushnil(L);
  return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }
int MatchFunction(lua_State* L) { return FindOrMatch(L, false); }

int GmatchStep(lua_State* L) {
  size_t ls = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  MatchState ms;
  Begin(&ms, L, s, ls);
  for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.src_end; src++) {
    ms.level = 0;
    ms.depth = 0;
    if (const char* e = Match(&ms, src, p)) {
      SettleSteps(&ms);
      lua_Integer next = e - s;
      if (e == src) next++;  // an empty match moves on by one
      lua_pushinteger(L, next);
      lua_replace(L, lua_upvalueindex(3));
      return PushCaptures(&ms, src, e);
    }
  }
  SettleSteps(&ms);
  return 0;
}

int Gmatch(lua_State* L) {
  luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  lua_settop(L, 2);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, &GmatchStep, 3);
  return 1;
}

void AddReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l = 0;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != kEscape) {
      luaL_addchar(b, news[i]);
      continue;
    }
    i++;  // a '%' at the very end adds the terminator, as the stock library does
    const char c = i < l ? news[i] : '\0';
    if (!std::isdigit(uint8_t(c))) {
      luaL_addchar(b, c);
    } else if (c == '0') {
      luaL_addlstring(b, s, size_t(e - s));
    } else {
      PushOneCapture(ms, c - '1', s, e);
      luaL_addvalue(b);
    }
  }
}

void AddReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: AddReplacementText(ms, b, s, e); return;
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    default:  // a table
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    lua_pushlstring(L, s, size_t(e - s));
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);
}

int Gsub(lua_State* L) {
  size_t srcl = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  const int tr = lua_type(L, 3);
  const lua_Integer max_s = luaL_optinteger(L, 4, lua_Integer(srcl) + 1);
  if (!(tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE))
    luaL_argerror(L, 3, "string/function/table expected");
  const bool anchor = *p == '^';
  if (anchor) p++;
  MatchState ms;
  Begin(&ms, L, src, srcl);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  lua_Integer n = 0;
  while (n < max_s) {
    ms.level = 0;
    ms.depth = 0;
    const char* e = Match(&ms, src, p);
    if (e != nullptr) {
      n++;
      // Replacement text is work the matcher does not count.
      ms.steps += e - src;
      AddReplacement(&ms, &b, src, e);
    }
    if (e != nullptr && e > src) {
      src = e;
    } else if (src < ms.src_end) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  SettleSteps(&ms);
  luaL_addlstring(&b, src, size_t(ms.src_end - src));
  luaL_pushresult(&b);
  size_t result = 0;
  lua_tolstring(L, -1, &result);
  LuaSandbox::ChargeWork(L, int64_t(result));
  lua_pushinteger(L, n);
  return 2;
}

// Calls the wrapped function (upvalue 1) on the arguments as they are and leaves its
// results. Its own errors are told as they would be without the wrapper: with the
// caller's place and the function's name (upvalue 2).
int CallWrapped(lua_State* L) {
  const int nargs = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  if (lua_pcall(L, nargs, LUA_MULTRET, 0) == 0) return lua_gettop(L);
  size_t n = 0;
  const char* text = lua_tolstring(L, -1, &n);
  if (text == nullptr) return lua_error(L);
  std::string message(text, n);
  // The function's own errors (bad arguments, bad values) come without a place, and a
  // bad argument without the function's name, through the wrapper. Errors of the
  // script's code (a comparator, a budget) carry their place already, and the
  // interpreter's own ("attempt to compare ...") come without one either way.
  const size_t colon = message.find(':');
  const bool placed = colon != std::string::npos && colon + 1 < message.size() &&
                      std::isdigit(uint8_t(message[colon + 1]));
  if (placed || message.starts_with("attempt to ")) return lua_error(L);
  if (const size_t at = message.find("'?'"); at != std::string::npos)
    message.replace(at, 3, std::string("'") + lua_tostring(L, lua_upvalueindex(2)) + "'");
  luaL_where(L, 1);
  lua_pushlstring(L, message.data(), message.size());
  lua_concat(L, 2);
  return lua_error(L);
}

// A library function whose cost grows with its strings: charged by the bytes of its
// string arguments before it runs and of its string results after.
int SizeCharged(lua_State* L) {
  int64_t bytes = 1;
  const int nargs = lua_gettop(L);
  for (int i = 1; i <= nargs; i++) {
    if (lua_type(L, i) == LUA_TSTRING) bytes += int64_t(lua_objlen(L, i));
  }
  LuaSandbox::ChargeWork(L, bytes);
  const int nresults = CallWrapped(L);
  bytes = 0;
  for (int i = 1; i <= nresults; i++) {
    if (lua_type(L, i) == LUA_TSTRING) bytes += int64_t(lua_objlen(L, i));
  }
  LuaSandbox::ChargeWork(L, bytes);
  return nresults;
}

// table.concat walks the table once more than its result shows: charged by the
// table's length as well.
int ChargedConcat(lua_State* L) {
  if (lua_type(L, 1) == LUA_TTABLE) LuaSandbox::ChargeWork(L, int64_t(lua_objlen(L, 1)));
  return SizeCharged(L);
}

// The table functions whose loops grow with the table: moving, inserting and removing
// shift up to every element, sorting compares about n log n pairs.
int ChargedMove(lua_State* L) {
  const lua_Number first = lua_tonumber(L, 2), last = lua_tonumber(L, 3);
  if (last >= first) LuaSandbox::ChargeWork(L, last - first < 9e18 ? int64_t(last - first) + 1 : INT64_MAX / 2);
  return CallWrapped(L);
}

int ChargedByLength(lua_State* L) {
  if (lua_type(L, 1) == LUA_TTABLE) LuaSandbox::ChargeWork(L, int64_t(lua_objlen(L, 1)) + 1);
  return CallWrapped(L);
}

int ChargedSort(lua_State* L) {
  if (lua_type(L, 1) == LUA_TTABLE) {
    const int64_t n = int64_t(lua_objlen(L, 1));
    int64_t log = 1;
    while ((int64_t(1) << log) < n && log < 62) log++;
    LuaSandbox::ChargeWork(L, n * log + 1);
  }
  return CallWrapped(L);
}

void Replace(lua_State* L, const char* library, const char* name, lua_CFunction with, bool wrap) {
  lua_getglobal(L, library);
  if (wrap) {
    lua_getfield(L, -1, name);
    lua_pushstring(L, name);
    lua_pushcclosure(L, with, 2);
  } else {
    lua_pushcfunction(L, with);
  }
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

void InstallChargedStringFunctions(lua_State* L) {
  Replace(L, "string", "find", &Find, false);
  Replace(L, "string", "match", &MatchFunction, false);
  Replace(L, "string", "gmatch", &Gmatch, false);
  Replace(L, "string", "gsub", &Gsub, false);
  for (const char* name : {"upper", "lower", "reverse", "sub", "byte", "char", "format"}) {
    Replace(L, "string", name, &SizeCharged, true);
  }
  Replace(L, "table", "concat", &ChargedConcat, true);
  Replace(L, "table", "move", &ChargedMove, true);
  Replace(L, "table", "insert", &ChargedByLength, true);
  Replace(L, "table", "remove", &ChargedByLength, true);
  Replace(L, "table", "sort", &ChargedSort, true);
}

}  // namespace kestrix
