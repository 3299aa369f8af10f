// The camera options the object keeps itself, as data: identifier, trace format,
// accepted values, state rules and the answers of the side that does not exist.
// put_Option and get_Option (camera_options.cpp) walk this table; the tests are
// generated from it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "win/hresult.h"

namespace ostrel {

enum OptionRule : uint16_t {
  kOptionStoppedOnly = 1,  // refused with 0x8000FFFF while the camera is started
  kOptionSameIsFalse = 2,  // the value in force answers 1 (nothing changes)
  kOptionFlag = 4,         // any value is accepted and kept as 0 or 1
  kOptionIndexed = 8,      // the low 24 bits of the identifier are an index
  // Changes the image format: refused on the camera's own threads while started;
  // a started stream is stopped, changed and started again.
  kOptionRestart = 16,
  kOptionOwnCheck = 32,    // the value is checked and reduced by a rule of its own
  kOptionHalves = 64,      // traced as its high and low 16-bit halves
  // A restart only when the change swaps width and height (0/180 against 90/270).
  kOptionRestartOnSwap = 128,
  kOptionNoValue = 256,    // get answers the part's result and writes no value
  kOptionColour = 512,     // monochrome models answer 0x80004001
  kOptionTraceNoIndex = 1024,  // an indexed option whose trace shows the value only
};

// What an option row reaches besides the object: the part it needs (the row answers
// 0x8000FFFF when it is missing).
enum OptionPart : uint8_t {
  kPartNone = 0,
  kPartBase = 1,      // the pipeline base
  kPartPipeline = 2,  // the image pipeline of the pipeline base
};

struct OptionContext;
// A feature test for both sides, before anything else (also before get's pointer test).
using OptionHas = bool (*)(const OptionContext&);
// A value rule of its own: S_OK to go on with the reduced value, else the answer.
using OptionCheck = HRESULT (*)(const OptionContext&, int32_t& value);
using OptionPut = HRESULT (*)(const OptionContext&, int32_t value);
using OptionGet = HRESULT (*)(const OptionContext&, int32_t& value);

struct OptionRow {
  uint32_t id = 0;      // plain identifier, or the top byte of an indexed one
  const char* trace = nullptr;  // the "putOption" line; null: none
  int32_t min = 0;      // accepted values (kOptionFlag: any)
  int32_t max = std::numeric_limits<int32_t>::max();
  uint16_t rules = 0;
  HRESULT put_answer = S_OK;  // S_OK: settable; otherwise what put_Option answers
  HRESULT get_answer = S_OK;  // S_OK: readable; otherwise what get_Option answers
  int8_t model_bit = -1;      // model flag bit the option needs (-1: none)
  const char* same_trace = nullptr;  // logged with the value when it is the one in force
  const char* done_trace = nullptr;  // logged after a restart option took effect
  const char* started_trace = nullptr;  // logged when refused because the camera is started
  uint32_t caps = 0;    // device capability bits of which one is needed (0: none)
  uint8_t part = kPartNone;
  OptionHas has = nullptr;
  OptionCheck check = nullptr;
  OptionPut put = nullptr;  // null: the object keeps the value itself
  OptionGet get = nullptr;
};

inline constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// clang-format off
inline constexpr OptionRow kObjectOptions[] = {
    // 0 off, 1 automatic, else at least 500 ms (2..499 are refused separately).
    {1, "%s: noframe timeout = %d", 0, kMaxInt, 0, S_OK, S_OK, -1},
    {2, "%s: thread priority = %d", 0, 3, 0, S_OK, S_OK, -1},
    {3, nullptr, 0, 0, 0, E_INVALIDARG, E_INVALIDARG, -1},
    // The histogram request (GetHistogram) serves every image instead of the next one;
    // kept without comparing, so setting the value in force answers 0 too.
    {5, "%s: histogram = %d", 0, 1, kOptionFlag, S_OK, S_OK, -1},
    // Raw frames bypass the image pipeline; the front buffers grow by the back count.
    {4, "%s: raw = %d", 0, 1, kOptionStoppedOnly | kOptionFlag, S_OK, S_OK, -1, nullptr, nullptr,
     "%s: raw, failed by started"},
    // 0 video, 1 software, 2 external, 3 external mixed with software, 4 model-specific.
    {11, "%s: trigger = %d", 0, 4, kOptionOwnCheck | kOptionSameIsFalse | kOptionRestart, S_OK, S_OK, -1,
     "%s: trigger, sfalse", "%s: trigger, ok"},
    {17, "%s: framerate = %d", 0, 63, 0, S_OK, S_OK, -1},
    // Low byte: factor in bits 0-3 (1-8), method in bits 4-7 (0 sum, 0x40 raw only, 0x80 average).
    {23, "%s: binning = 0x%08x", 1, 0xFF, kOptionOwnCheck | kOptionSameIsFalse | kOptionRestart, S_OK, S_OK, -1,
     nullptr, "%s: binning, ok"},
    {38, nullptr, 0, 0, 0, E_INVALIDARG, E_INVALIDARG, -1},
    {48, "%s: callback thread = %d", 0, 1, kOptionStoppedOnly | kOptionSameIsFalse | kOptionFlag, S_OK, S_OK, -1},
    {49, "%s: frontend deque length = %d", 2, 1024, kOptionStoppedOnly | kOptionSameIsFalse, S_OK, S_OK, -1},
    {60, nullptr, 0, 0, 0, E_INVALIDARG, E_INVALIDARG, -1},
    {65, "%s: backend deque length = %d", 2, 1024, kOptionStoppedOnly | kOptionSameIsFalse, S_OK, S_OK, -1},
    {70, nullptr, 0, 0, 0, E_NOTIMPL, S_OK, -1},
    {89, nullptr, 0, 0, 0, E_INVALIDARG, E_INVALIDARG, -1},
    {120, "%s: zero padding = %d", 0, 1, kOptionFlag, S_OK, S_OK, -1},
    // Type 0: the event thread's switch; other types are the device's event sources.
    {0x04000000, "%s: event hardware, type = 0x%x, value = %d", 0, 1, kOptionIndexed | kOptionStoppedOnly | kOptionFlag,
     S_OK, S_OK, 42},
};
// clang-format on

// The row of an identifier in `rows` (indexed identifiers by their top byte).
template <size_t N>
constexpr std::optional<OptionRow> FindOptionIn(const OptionRow (&rows)[N], uint32_t id) {
  const uint32_t top = id & 0xFF000000u;
  for (const OptionRow& row : rows) {
    if ((row.rules & kOptionIndexed) != 0 ? (top != 0 && top == row.id) : row.id == id) return row;
  }
  return std::nullopt;
}

// The row of an identifier the object keeps itself; none for the others.
constexpr std::optional<OptionRow> FindObjectOption(uint32_t id) { return FindOptionIn(kObjectOptions, id); }

// True for identifiers of the documented option set (plain 1..124, 0x1001..0x1008,
// the raw black level, and the six indexed families).
constexpr bool IsKnownOption(uint32_t id) {
  if (id == 0x80000015u) return true;
  switch (id & 0xFF000000u) {
    case 0: return (id >= 1 && id <= 124) || (id >= 0x1001 && id <= 0x1008);
    case 0x01000000: case 0x02000000: case 0x04000000: case 0x10000000: case 0x20000000: case 0x40000000:
      return true;
    default: return false;
  }
}

}  // namespace ostrel
