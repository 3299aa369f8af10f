#include "models/uncooled_f/group_f_shared_1293.h"

#include <array>
#include <cstdint>

namespace ostrel::models::uncooled_f {
namespace {
// A namespace of its own: in a unity batch, the tables of cameras beside it carry the
// same names.
namespace sensor6224 {

constexpr uint16_t kSelect = 0x2000;

struct DepthRow {
  uint16_t port;
  uint8_t address, shallow, deep;
  bool low_noise_shallow = false;  // deep with low noise takes the 8-bit value
};
struct CommonRow {
  uint16_t port;
  uint8_t address, value;
};
// A run of placeholder addresses on one port.
struct Run {
  uint16_t port;
  uint8_t first, count;
};

constexpr HwTriple Row(uint16_t port, uint8_t address, uint8_t data) {
  return {0, port, uint16_t(address << 8 | data)};
}

constexpr DepthRow kNamedDepth[] = {
    {0x1005, 0x0F, 0x59, 0x5A},       {0x1006, 0x77, 0x33, 0x11, true},
    {0x100A, 0x2F, 0x95, 0x8F, true}, {0x100A, 0x30, 0x00, 0x01, true},
    {0x100A, 0x31, 0x95, 0x8F, true}, {0x100A, 0x32, 0x00, 0x01, true},
    {0x100A, 0x36, 0x95, 0x8F, true}, {0x100A, 0x37, 0x00, 0x01, true}};
constexpr Run kDepthPlaceholders[] = {
    {0x1000, 0x60, 16}, {0x1005, 0x10, 12}, {0x1006, 0x78, 8}, {0x100A, 0x20, 3}};

constexpr uint8_t kReadoutWord0 = 0x2A;     // common 0x0A, reduced readouts 0x04
constexpr uint8_t kLowNoiseAddress = 0xD3;  // bank 2
constexpr CommonRow kNamedCommon[] = {
    {0x1000, 0x0E, 0x18}, {0x1000, kReadoutWord0, 0x0A}, {0x1002, kLowNoiseAddress, 0x00},
    {0x1004, 0x00, 0x0E}, {0x1007, 0xCC, 0x0A},          {0x100A, 0x7B, 0x00}};
constexpr Run kCommonPlaceholders[] = {{0x1001, 0x40, 10}, {0x1002, 0x40, 10}, {0x1004, 0x40, 10},
                                       {0x1005, 0x40, 10}, {0x1006, 0x40, 10}, {0x1007, 0x40, 10},
                                       {0x100A, 0x40, 10}};

constexpr bool Before(const HwTriple& a, const HwTriple& b) {
  return a.reg != b.reg ? a.reg < b.reg : (a.value >> 8) < (b.value >> 8);
}

// Bank and address order from `from` on (the select and readout word stay in front).
template <size_t N>
constexpr void SortFrom(std::array<HwTriple, N>& t, size_t from) {
  for (size_t i = from + 1; i < N; ++i) {
    for (size_t j = i; j > from && Before(t[j], t[j - 1]); --j) {
      const HwTriple x = t[j];
      t[j] = t[j - 1];
      t[j - 1] = x;
    }
  }
}

template <size_t N>
constexpr void AppendRuns(std::array<HwTriple, N>& t, size_t& n, std::span<const Run> runs) {
  for (const Run& r : runs) {
    for (uint8_t i = 0; i < r.count; ++i) t[n++] = Row(r.port, uint8_t(r.first + i), 0);
  }
}

// 0x1000 = 0x02xx and the 47 depth rows.
template <size_t N>
constexpr void AppendDepth(std::array<HwTriple, N>& t, size_t& n, bool deep, bool low_noise) {
  t[n++] = Row(0x1000, 0x02, deep ? 0x80 : 0x54);
  for (const DepthRow& r : kNamedDepth) {
    const bool shallow = !deep || (low_noise && r.low_noise_shallow);
    t[n++] = Row(r.port, r.address, shallow ? r.shallow : r.deep);
  }
  AppendRuns(t, n, kDepthPlaceholders);
}

template <size_t N>
constexpr void AppendCommon(std::array<HwTriple, N>& t, size_t& n, uint8_t readout_word,
                            bool low_noise) {
  for (const CommonRow& r : kNamedCommon) {
    uint8_t v = r.value;
    if (r.port == 0x1000 && r.address == kReadoutWord0) v = readout_word;
    if (r.port == 0x1002 && r.address == kLowNoiseAddress) v = low_noise ? 0x01 : 0x00;
    t[n++] = Row(r.port, r.address, v);
  }
  AppendRuns(t, n, kCommonPlaceholders);
}

constexpr std::array<HwTriple, kDepthRows1293> DepthTable(bool deep) {
  std::array<HwTriple, kDepthRows1293> t{};
  size_t n = 0;
  t[n++] = {0, kSelect, uint16_t(deep ? 0x0000 : 0x0001)};
  AppendDepth(t, n, deep, false);
  SortFrom(t, 1);
  return t;
}

constexpr std::array<HwTriple, kCommonRows1293> CommonTable() {
  std::array<HwTriple, kCommonRows1293> t{};
  size_t n = 0;
  AppendCommon(t, n, 0x0A, false);
  SortFrom(t, 0);
  return t;
}

constexpr std::array<HwTriple, kModeRows1293> ModeTable(uint16_t select, uint8_t readout) {
  std::array<HwTriple, kModeRows1293> t{};
  size_t n = 0;
  t[n++] = {0, kSelect, select};
  t[n++] = Row(0x1000, 0x01, readout);
  AppendDepth(t, n, false, false);
  AppendCommon(t, n, 0x04, false);
  SortFrom(t, 2);
  return t;
}

constexpr std::array<HwTriple, kFullRows1293> FullTable(bool deep, bool low_noise) {
  std::array<HwTriple, kFullRows1293> t{};
  size_t n = 0;
  t[n++] = Row(0x1000, 0x01, low_noise ? 0x01 : 0x00);
  AppendDepth(t, n, deep, low_noise);
  AppendCommon(t, n, 0x0A, low_noise);
  SortFrom(t, 0);
  return t;
}

constexpr auto kDepth8 = DepthTable(false);
constexpr auto kDepthDeep = DepthTable(true);
constexpr auto kCommon = CommonTable();
constexpr auto kMode1 = ModeTable(0x0002, 0x05);
constexpr auto kMode2 = ModeTable(0x0003, 0x07);
constexpr std::array<std::array<HwTriple, kFullRows1293>, 4> kFull = {
    FullTable(false, false), FullTable(true, false), FullTable(false, true), FullTable(true, true)};

static_assert(kMode1[2] == Row(0x1000, 0x02, 0x54) && kMode1.back() == Row(0x100A, 0x7B, 0x00));
static_assert(kDepthDeep[1] == Row(0x1000, 0x02, 0x80) && kDepth8[0] == HwTriple{0, kSelect, 1});

}  // namespace sensor6224
}  // namespace

constexpr group2::Cm2811Tables kPairTables1293{.mode0_shallow = sensor6224::kDepth8,
                                               .mode0_deep = sensor6224::kDepthDeep,
                                               .common = sensor6224::kCommon,
                                               .mode1 = sensor6224::kMode1,
                                               .mode2 = sensor6224::kMode2};

std::span<const HwTriple> DepthTable1293(bool deep) {
  return deep ? std::span<const HwTriple>(sensor6224::kDepthDeep) : sensor6224::kDepth8;
}
std::span<const HwTriple> CommonTable1293() {
  return sensor6224::kCommon;
}
std::span<const HwTriple> ModeTable1293(uint8_t index) {
  return index == 2 ? std::span<const HwTriple>(sensor6224::kMode2) : sensor6224::kMode1;
}
std::span<const HwTriple> FullResolutionTable1293(bool deep, bool low_noise) {
  return sensor6224::kFull[(low_noise ? 2 : 0) + (deep ? 1 : 0)];
}

}  // namespace ostrel::models::uncooled_f
