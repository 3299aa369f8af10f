/*
 * Builds the front-end start-up tables at compile time and hands them out by table id. A shape
 * struct gives the few entries that differ between tables of one form; a template places them by
 * counting back from the tail, and the table builder fills the rest from a seed. The finished
 * arrays are gathered into one array of spans indexed by the enum value, which the lookup at the
 * end reads. Everything is constexpr, so nothing is built at run time and a failed check stops the
 * build.
 */
#include "models/ccd/afe_start_tables.h"

#include <array>
#include <optional>

#include "models/common/ccd_afe_tables.h"

namespace ostrel::models::ccd {

namespace {

using cmos_b::AfeEntry;
using cmos_b::AfeForm;
using cmos_b::AfeSleep;
using cmos_b::AfeTableBuilder;

// The stored value of every speed entry; the walk writes the level's value instead.
constexpr uint32_t kAfeStartSpeedStored = 1;

constexpr AfeEntry kAfeFpgaFormTail[] = {
    {0x16, 1}, AfeSleep(30), {0x15, 1}, AfeSleep(48), {0x11, 1}};
// The extra 0x20 entry makes this tail six entries long instead of five, so every position counted
// back from the tail starts one entry earlier for the same table size.
constexpr AfeEntry kAfeFpgaFormTailWith20[] = {{0x16, 1},    AfeSleep(30), {0x15, 1},
                                               AfeSleep(48), {0x20, 0},    {0x11, 1}};
// Register 0x13 goes 0, pause, 1 here, the reverse of the legacy tail below.
constexpr AfeEntry kAfeDualPackedTail[] = {{0x20, 1},    {0x11, 1}, {0x13, 0},
                                           AfeSleep(48), {0x13, 1}, {0x15, 1}};
constexpr AfeEntry kAfeLegacyFormTail[] = {{0x13, 1}, AfeSleep(48), {0x13, 0}, {0x15, 1}};

// The tail is a view, so it must refer to an array that outlives the build. An optional left unset
// places no entry at that position and leaves it to the fill; a set 0 would be placed as a real
// value.
struct AfePackedStartShape {
  uint32_t seed = 0;
  uint32_t lead_pause_ms = 16;
  std::span<const AfeEntry> tail = kAfeFpgaFormTail;
  std::optional<uint32_t> stored_37{};
  std::optional<uint32_t> gain_marker{};  // markers 0xFF63 = 0 and 0xFF05 = this
};

// N must exceed the tail length by at least 8, or by 24 with a gain marker, because the unsigned
// positions would otherwise wrap. With N = 244 and the five-entry tail, end is 239: markers at 215
// and 223, speed at 231, 0x37 at 235.
template <size_t N>
constexpr std::array<AfeEntry, N> AfePackedStartTable(const AfePackedStartShape& s) {
  const size_t end = N - s.tail.size();
  AfeTableBuilder<N> b;
  b.Head({{0x10, 1}, AfeSleep(s.lead_pause_ms)})
      .Tail(s.tail)
      .At(end - 8, {0x30, kAfeStartSpeedStored});
  if (s.stored_37) b.At(end - 4, {0x37, *s.stored_37});
  if (s.gain_marker) b.At(end - 24, {0xFF63, 0}).At(end - 16, {0xFF05, *s.gain_marker});
  return b.Fill(AfeForm::kPacked, s.seed);
}

// Takes the shape by value and overwrites its pause and tail, so a caller's values for those two
// have no effect; the seed and the optional entries pass through.
template <size_t N>
constexpr std::array<AfeEntry, N> AfeDualPackedStartTable(AfePackedStartShape s) {
  s.lead_pause_ms = 48;
  s.tail = kAfeDualPackedTail;
  return AfePackedStartTable<N>(s);
}

struct AfeLegacyStartShape {
  uint32_t seed = 0;
  uint32_t speed_code = cmos_b::kAfeSpeedRegister;
  std::optional<uint32_t> stored_36{};
};

// For N = 108 the four-entry tail starts at 104, which puts the switch of 0x7F back to 0 at entry
// 92, its pause at 93, the speed entry at 96 and 0x36 at 100.
template <size_t N>
constexpr std::array<AfeEntry, N> AfeLegacyStartTable(const AfeLegacyStartShape& s) {
  const size_t end = N - std::size(kAfeLegacyFormTail);
  AfeTableBuilder<N> b;
  b.Head({{0x7F, 0}, {0x10, 1}, AfeSleep(48), {0x7F, 1}}).Tail(kAfeLegacyFormTail);
  // Entry 8 lies between the two 0x7F switches, so this write happens while 0x7F is 1, whereas the
  // speed entry follows the switch back to 0.
  if (s.speed_code != cmos_b::kAfeSpeedRegister) b.At(8, {cmos_b::kAfeSpeedRegister, 3});
  b.At(end - 12, {0x7F, 0})
      .At(end - 11, AfeSleep(1))
      .At(end - 8, {s.speed_code, kAfeStartSpeedStored});
  if (s.stored_36) b.At(end - 4, {0x36, *s.stored_36});
  return b.Fill(AfeForm::kLegacy, s.seed);
}

// CcdA24's index-0 packed table is CcdA41's with register 4 = 0 at entry 224.
constexpr std::array<AfeEntry, 247> AfeTwoResolutionIndex0ForA24() {
  // Works on a copy, so the table CcdA41 uses keeps its own value at entry 224.
  std::array<AfeEntry, 247> t = cmos_b::kCcdAfeExposurePackedTable;
  // Guards the fixed index: if the shared table is ever rearranged, constant evaluation reaches
  // the throw and compilation fails instead of another register being zeroed.
  if (t[224].reg != 0x04) throw std::logic_error("entry 224 is not register 4");
  t[224].value = 0;
  return t;
}

// Seeds are the camera number, plus 100 for a camera's second table or a legacy table of a dual
// camera. No two are equal; for CcdA01 and CcdA02 the seed is the only input that differs.
constexpr auto kAfeStartA01 = AfePackedStartTable<368>({.seed = 1});
constexpr auto kAfeStartA02 = AfePackedStartTable<368>({.seed = 2});
constexpr auto kAfeStartA05 = AfePackedStartTable<400>({.seed = 5});
constexpr auto kAfeStartA07 = AfePackedStartTable<400>({.seed = 7});
constexpr auto kAfeStartA15 = AfePackedStartTable<400>({.seed = 15});
constexpr auto kAfeStartA17 = AfePackedStartTable<184>({.seed = 17});
constexpr auto kAfeStartA28 = AfePackedStartTable<184>({.seed = 28, .stored_37 = 34});
constexpr auto kAfeStartA33 = AfePackedStartTable<244>({.seed = 33});
constexpr auto kAfeStartA35 = AfePackedStartTable<435>({.seed = 35});
constexpr auto kAfeStartA37 = AfePackedStartTable<436>({.seed = 37});
constexpr auto kAfeStartA39 =
    AfePackedStartTable<449>({.seed = 39, .tail = kAfeFpgaFormTailWith20, .stored_37 = 32});
constexpr auto kAfeStartA40Index0 =
    AfePackedStartTable<244>({.seed = 40, .stored_37 = 32, .gain_marker = 0x0F});
constexpr auto kAfeStartA40Index1 = AfePackedStartTable<364>({.seed = 140, .stored_37 = 32});

constexpr auto kAfeStartA16Packed = AfeDualPackedStartTable<189>({.seed = 16});
constexpr auto kAfeStartA21Packed = AfeDualPackedStartTable<189>({.seed = 21, .stored_37 = 34});
constexpr auto kAfeStartA32Packed = AfeDualPackedStartTable<249>({.seed = 32});
constexpr auto kAfeStartA34Packed = AfeDualPackedStartTable<440>({.seed = 34});
constexpr auto kAfeStartA36Packed = AfeDualPackedStartTable<441>({.seed = 36});
constexpr auto kAfeStartA38Packed = AfeDualPackedStartTable<453>({.seed = 38, .stored_37 = 32});

constexpr auto kAfeStartA11 = AfeLegacyStartTable<169>({.seed = 11, .speed_code = 0x3030});
constexpr auto kAfeStartA16Legacy = AfeLegacyStartTable<112>({.seed = 116, .stored_36 = 32});
constexpr auto kAfeStartA21Legacy = AfeLegacyStartTable<108>({.seed = 121, .stored_36 = 32});
constexpr auto kAfeStartA23 = AfeLegacyStartTable<108>({.seed = 23, .stored_36 = 32});
constexpr auto kAfeStartA25 = AfeLegacyStartTable<112>({.seed = 25});
constexpr auto kAfeStartA30Legacy = AfeLegacyStartTable<108>({.seed = 130, .stored_36 = 32});
constexpr auto kAfeStartA32Legacy = AfeLegacyStartTable<129>({.seed = 132});
constexpr auto kAfeStartA34Legacy = AfeLegacyStartTable<196>({.seed = 134, .speed_code = 0xFF30});
constexpr auto kAfeStartA36Legacy = AfeLegacyStartTable<223>({.seed = 136, .speed_code = 0xFF30});
constexpr auto kAfeStartA38Legacy = AfeLegacyStartTable<207>({.seed = 138, .speed_code = 0xFF30});

constexpr auto kAfeStartA24Index0Packed = AfeTwoResolutionIndex0ForA24();

// The spans point at arrays with static storage, so they stay valid for the whole program.
constexpr auto kAfeStartTables = [] {
  std::array<std::span<const AfeEntry>, size_t(AfeTable::kCount)> t{};
  auto set = [&t](AfeTable id, std::span<const AfeEntry> rows) { t[size_t(id)] = rows; };
  set(AfeTable::kCcdA01, kAfeStartA01);
  set(AfeTable::kCcdA02, kAfeStartA02);
  set(AfeTable::kCcdA05, kAfeStartA05);
  set(AfeTable::kCcdA07, kAfeStartA07);
  set(AfeTable::kCcdA15, kAfeStartA15);
  set(AfeTable::kCcdA17, kAfeStartA17);
  set(AfeTable::kCcdA28, kAfeStartA28);
  set(AfeTable::kCcdA33, kAfeStartA33);
  set(AfeTable::kCcdA35, kAfeStartA35);
  set(AfeTable::kCcdA37, kAfeStartA37);
  set(AfeTable::kCcdA39, kAfeStartA39);
  set(AfeTable::kCcdA40Index0, kAfeStartA40Index0);
  set(AfeTable::kCcdA40Index1, kAfeStartA40Index1);
  set(AfeTable::kCcdA16Packed, kAfeStartA16Packed);
  set(AfeTable::kCcdA21Packed, kAfeStartA21Packed);
  set(AfeTable::kCcdA32Packed, kAfeStartA32Packed);
  set(AfeTable::kCcdA34Packed, kAfeStartA34Packed);
  set(AfeTable::kCcdA36Packed, kAfeStartA36Packed);
  set(AfeTable::kCcdA38Packed, kAfeStartA38Packed);
  set(AfeTable::kCcdA11, kAfeStartA11);
  set(AfeTable::kCcdA16Legacy, kAfeStartA16Legacy);
  set(AfeTable::kCcdA21Legacy, kAfeStartA21Legacy);
  set(AfeTable::kCcdA23, kAfeStartA23);
  set(AfeTable::kCcdA25, kAfeStartA25);
  set(AfeTable::kCcdA30Legacy, kAfeStartA30Legacy);
  set(AfeTable::kCcdA32Legacy, kAfeStartA32Legacy);
  set(AfeTable::kCcdA34Legacy, kAfeStartA34Legacy);
  set(AfeTable::kCcdA36Legacy, kAfeStartA36Legacy);
  set(AfeTable::kCcdA38Legacy, kAfeStartA38Legacy);
  set(AfeTable::kCcdA24Index0Packed, kAfeStartA24Index0Packed);
  set(AfeTable::kCcdA41Index0Packed, cmos_b::kCcdAfeExposurePackedTable);
  set(AfeTable::kCcdA41Index0Legacy, cmos_b::kCcdAfeExposurePlainTable);
  set(AfeTable::kCcdA41Index1Packed, cmos_b::kCcdAfePackedTable);
  set(AfeTable::kCcdA41Index1Legacy, cmos_b::kCcdAfePlainTable);
  // Starts at 1 because kNone is meant to stay empty. An enumerator added without a matching set
  // call fails the build here.
  for (size_t i = 1; i < t.size(); ++i) {
    if (t[i].empty()) throw std::logic_error("front-end start table without rows");
  }
  return t;
}();

}  // namespace

// An id at or beyond kCount gives an empty span rather than an out-of-range read, so callers see
// the same result as for kNone.
std::span<const cmos_b::AfeEntry> AfeStartTable(AfeTable table) {
  const size_t i = size_t(table);
  return i < kAfeStartTables.size() ? kAfeStartTables[i] : std::span<const cmos_b::AfeEntry>{};
}

}  // namespace ostrel::models::ccd
