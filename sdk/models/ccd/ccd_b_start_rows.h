// The start-up columns of the CSonyCcd cameras CcdB01-CcdB23 (index = row - 1): the
// identification, the clock and mode set-up of both records, the window and timing
// tables, the line length after construction and the settle pause. CcdB03 starts on
// its own (form kOwn, empty columns).
//
// The 16-entry timing tables (registers 0x0560-0x056F) are the camera maker's: only
// CcdB01's table at index 0 is known, and the first-form rows, whose windows agree at
// index 0, share it. Every other table keeps its count, its register order and its known
// entries, and takes placeholder values generated at compile time (CcdBTiming).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "models/ccd/ccd_b_state.h"

namespace ostrel::models::ccd {

// The start-up forms: one skeleton, six sets of tables and pauses.
enum class CcdBForm : uint8_t {
  kOwn,    // CcdB03: its own start-up
  kOne,    // timing + window per index 0, 1; 0x0563 = 0x46001 at index 0 on USB 2
  kTwo,    // timing + window per index 0, 1, 2; the head's single writes only there
  kThree,  // timing by chip variant, one window for every index
  kFour,   // no timing table, one window for every index
  kFive,   // 100 ms before each identity read; one timing and window table; 0x2800/0x2900 after
  kSix,    // 100 ms before the identity write; per index 0, 1; 0x2800/0x2900 close the window
};

struct CcdBIdentification {
  uint16_t reg = 0;                   // 0: none (CcdB03)
  uint32_t value = 0;                 // written to `reg` before the poll
  std::array<uint32_t, 2> answers{};  // accepted answers; 0: none
};

// Where a set-up write's value comes from.
enum class CcdBSetupValue : uint8_t {
  kFixed,
  kDepth,     // 1 with high depth, else 0
  kByAnswer,  // `value` after the first accepted answer, `second` after the second
};

struct CcdBSetupWrite {
  uint16_t reg = 0;
  uint32_t value = 0;
  // Its failure ends the set-up and is the start-up's answer: one list of the set-up, or
  // a single write of the "each" kind (the other singles' failures are ignored).
  bool checked = false;
  CcdBSetupValue source = CcdBSetupValue::kFixed;
  uint32_t second = 0;
};

struct CcdBWindow {
  uint16_t horizontal_start = 0;  // 0x1000
  uint16_t base_line = 0;         // 0x2000
  uint32_t vertical = 0;          // 0x3000
  uint32_t frame_length = 0;      // 0x4000
  uint16_t width = 0;             // 0x1300
  uint16_t height = 0;            // 0x1400
};

// One start-up table entry, register and value (sent as a 32-bit register write).
struct CcdBEntry {
  uint16_t reg = 0;
  uint32_t value = 0;
};

struct CcdBStartRow {
  CcdBForm form = CcdBForm::kOwn;
  CcdBIdentification identification{};
  bool reads_fpga_version = false;  // register 0xFFF0 after the identification
  bool keeps_chip_variant = false;  // chip variant 1 after the first accepted answer
  std::span<const CcdBSetupWrite> setup_usb3{};
  std::span<const CcdBSetupWrite> setup_other{};
  std::span<const CcdBWindow> windows{};  // by index; forms three to five: one for every index
  // Timing tables: by index (forms one, two, six), one for every index (form five), by
  // chip variant (form three, [0] for variant 0); none on form four.
  std::span<const std::span<const CcdBEntry>> timing{};
  uint32_t initial_line = 3184;  // line length after construction
  uint16_t settle_ms = 0;        // 0: no default exposure and no settle pause
};

extern const std::array<CcdBStartRow, kCcdBRows> kCcdBStartRows;

// ---- Timing tables ---------------------------------------------------------------------

// CcdB01's timing table at index 0, registers 0x0560-0x056F.
inline constexpr std::array<CcdBEntry, 16> kCcdBGivenTiming = {{
    {0x0560, 0x1},
    {0x0561, 0x100000},
    {0x0562, 0xC70},
    {0x0563, 0x46000},
    {0x0564, 0x3FFFFFF},
    {0x0565, 0x3FFFFFF},
    {0x0566, 0x3FFFFFF},
    {0x0567, 0x8D5},
    {0x0568, 0x2002},
    {0x0569, 0},
    {0x056A, 0x1FFF},
    {0x056B, 0x1FFF},
    {0x056C, 0x1FFF},
    {0x056D, 0x1FFF},
    {0x056E, 0x1FFF},
    {0x056F, 0x1FFF},
}};

// A timing table of N entries: the known `head`, placeholders for registers 0x0580 up to
// fill the middle, and the 16 of 0x0560-0x056F last, placeholder values the given
// table's shifted by `seed` (so every table differs from the others).
template <size_t N>
constexpr std::array<CcdBEntry, N> CcdBTiming(uint32_t seed, std::span<const CcdBEntry> head = {}) {
  static_assert(N >= 16);
  std::array<CcdBEntry, N> t{};
  size_t n = 0;
  for (const CcdBEntry& e : head) t[n++] = e;
  for (uint16_t i = 0; n < N - 16; ++i) t[n++] = {uint16_t(0x0580 + i), seed + i};
  for (const CcdBEntry& e : kCcdBGivenTiming) t[n++] = {e.reg, (e.value + seed) & 0x3FFFFFF};
  return t;
}

namespace ccd_b_timing {

// CcdB15 and CcdB16 at indexes 1 and 2: four entries before the timing table.
inline constexpr CcdBEntry kExtraIndex1[] = {
    {0x051B, 0xF807C}, {0x051C, 0xF807C}, {0x0543, 0xD2069}, {0x0544, 0xD2069}};
inline constexpr CcdBEntry kExtraIndex2[] = {
    {0x051B, 0x1700B8}, {0x051C, 0x1700B8}, {0x0543, 0x60030}, {0x0544, 0x60030}};
// CcdB12's and CcdB18's tables begin with these.
inline constexpr CcdBEntry kVariant0Head[] = {{0x001C, 0xFF8000}, {0x0138, 0xA2A03}, {0x04C0, 3}};
inline constexpr CcdBEntry kVariant1Head[] = {
    {0x04E2, 0x5000F}, {0x050A, 0x5000F}, {0x04E3, 0x33C010}};

inline constexpr auto kB01Index1 = CcdBTiming<16>(0x011);
inline constexpr auto kB02Index1 = CcdBTiming<16>(0x021);
inline constexpr auto kB04 = CcdBTiming<16>(0x040);
inline constexpr auto kB05 = CcdBTiming<16>(0x050);
inline constexpr auto kB06 = CcdBTiming<16>(0x060);
inline constexpr auto kB10Index0 = CcdBTiming<16>(0x100);
inline constexpr auto kB10Index1 = CcdBTiming<16>(0x101);
inline constexpr auto kB11Index0 = CcdBTiming<16>(0x110);
inline constexpr auto kB11Index1 = CcdBTiming<16>(0x111);
inline constexpr auto kB12Variant0 = CcdBTiming<55>(0x120, kVariant0Head);
inline constexpr auto kB12Variant1 = CcdBTiming<19>(0x121, kVariant1Head);
inline constexpr auto kB15Index0 = CcdBTiming<16>(0x150);
inline constexpr auto kB15Index1 = CcdBTiming<20>(0x151, kExtraIndex1);
inline constexpr auto kB15Index2 = CcdBTiming<20>(0x152, kExtraIndex2);
inline constexpr auto kB16Index0 = CcdBTiming<16>(0x160);
inline constexpr auto kB16Index1 = CcdBTiming<20>(0x161, kExtraIndex1);
inline constexpr auto kB16Index2 = CcdBTiming<20>(0x162, kExtraIndex2);
inline constexpr auto kB20Index0 = CcdBTiming<16>(0x200);
inline constexpr auto kB20Index1 = CcdBTiming<16>(0x201);
inline constexpr auto kB20Index2 = CcdBTiming<16>(0x202);

inline constexpr std::span<const CcdBEntry> kB01[] = {kCcdBGivenTiming, kB01Index1};
inline constexpr std::span<const CcdBEntry> kB02[] = {kCcdBGivenTiming, kB02Index1};
inline constexpr std::span<const CcdBEntry> kOne04[] = {kB04};
inline constexpr std::span<const CcdBEntry> kOne05[] = {kB05};
inline constexpr std::span<const CcdBEntry> kOne06[] = {kB06};
inline constexpr std::span<const CcdBEntry> kB10[] = {kB10Index0, kB10Index1};
inline constexpr std::span<const CcdBEntry> kB11[] = {kB11Index0, kB11Index1};
inline constexpr std::span<const CcdBEntry> kB12[] = {kB12Variant0, kB12Variant1};
inline constexpr std::span<const CcdBEntry> kB15[] = {kB15Index0, kB15Index1, kB15Index2};
inline constexpr std::span<const CcdBEntry> kB16[] = {kB16Index0, kB16Index1, kB16Index2};
inline constexpr std::span<const CcdBEntry> kB20[] = {kB20Index0, kB20Index1, kB20Index2};

}  // namespace ccd_b_timing

// ---- Window tables (horizontal start, base line, vertical, frame length, width, height) ---

namespace ccd_b_window {

inline constexpr CcdBWindow kFirstFormIndex0 = {436, 3184, 61, 2261, 2748, 2200};
inline constexpr CcdBWindow kB01[] = {kFirstFormIndex0, {436, 3184, 119, 1211, 2748, 1092}};
inline constexpr CcdBWindow kB02[] = {kFirstFormIndex0, {436, 3184, 140, 1301, 2748, 1092}};
inline constexpr CcdBWindow kB15Index0 = {397, 2366, 24, 1521, 1938, 1460};
inline constexpr CcdBWindow kSecondFormIndex2 = {397, 2366, 154, 1267, 1930, 1092};
inline constexpr CcdBWindow kB15[] = {
    kB15Index0, {397, 2366, 105, 1327, 1610, 1212}, kSecondFormIndex2};
inline constexpr CcdBWindow kB16[] = {
    kB15Index0, {397, 2366, 85, 1307, 1610, 1212}, kSecondFormIndex2};
inline constexpr CcdBWindow kB20[] = {
    {397, 2366, 24, 1601, 1938, 1460}, {397, 2366, 85, 1387, 1610, 1212}, kSecondFormIndex2};
inline constexpr CcdBWindow kB12[] = {{430, 1790, 30, 1055, 1360, 1024}};
inline constexpr CcdBWindow kB08[] = {{454, 1830, 140, 1200, 1376, 1040}};
inline constexpr CcdBWindow kB04[] = {{453, 1829, 140, 1181, 1376, 1040}};
inline constexpr CcdBWindow kB05Index0 = {484, 3872, 56, 3139, 3388, 2712};
inline constexpr CcdBWindow kB06Index0 = {452, 4702, 76, 3144, 4248, 2836};
inline constexpr CcdBWindow kB05[] = {kB05Index0};
inline constexpr CcdBWindow kB06[] = {kB06Index0};
inline constexpr CcdBWindow kB10[] = {kB05Index0, kB05Index0};  // indexes 0 and 1, none at 2
inline constexpr CcdBWindow kB11[] = {kB06Index0, kB06Index0};

}  // namespace ccd_b_window

// ---- Clock and mode set-up -------------------------------------------------------------

namespace ccd_b_setup {

// A single write whose failure is ignored, one whose failure is the answer (a set-up
// list's entry or an "each" write), the value chosen by the answer, and the depth word.
constexpr CcdBSetupWrite Single(uint16_t reg, uint32_t value) {
  return {.reg = reg, .value = value};
}
constexpr CcdBSetupWrite Checked(uint16_t reg, uint32_t value) {
  return {.reg = reg, .value = value, .checked = true};
}
constexpr CcdBSetupWrite ByAnswer(uint16_t reg, uint32_t first, uint32_t second) {
  return {.reg = reg, .value = first, .source = CcdBSetupValue::kByAnswer, .second = second};
}
inline constexpr CcdBSetupWrite kMode = Single(0x0000, 0x14);
inline constexpr CcdBSetupWrite kDepth = {.reg = 0x5000, .source = CcdBSetupValue::kDepth};
inline constexpr CcdBSetupWrite kModeChecked = Checked(0x0000, 0x14);
inline constexpr CcdBSetupWrite kDepthChecked = {
    .reg = 0x5000, .checked = true, .source = CcdBSetupValue::kDepth};

inline constexpr CcdBSetupWrite kA2003[] = {kMode, Single(0x0138, 0xA2003), kDepth};
inline constexpr CcdBSetupWrite kA2504[] = {kMode, Single(0x0138, 0xA2504), kDepth};
inline constexpr CcdBSetupWrite kA2F07[] = {kMode, Single(0x0138, 0xA2F07), kDepth};
inline constexpr CcdBSetupWrite kB23[] = {kMode, ByAnswer(0x0138, 0xA2504, 0xA2F07), kDepth};
inline constexpr CcdBSetupWrite kA2505[] = {kMode, Single(0x0138, 0xA2505), kDepth};
inline constexpr CcdBSetupWrite kA2D05[] = {kMode, Single(0x0138, 0xA2D05), kDepth};
inline constexpr CcdBSetupWrite kB12[] = {kModeChecked, kDepthChecked};
inline constexpr CcdBSetupWrite kB08[] = {ByAnswer(0x0138, 0xA3B11, 0xA3614), Single(0x0104, 4),
                                          kMode, kDepth};
inline constexpr CcdBSetupWrite kB09[] = {ByAnswer(0x0138, 0xA3B11, 0xA3614), kMode, kDepth};
inline constexpr CcdBSetupWrite kB13[] = {Single(0x0138, 0xA3B11), kMode, kDepth};
inline constexpr CcdBSetupWrite kB04Usb3[] = {Checked(0x1100, 1),
                                              Checked(0x0138, 0xA3F1D),
                                              Checked(0x0034, 0x11C04),
                                              Checked(0x0036, 0x6666666),
                                              Checked(0x0037, 0x6666666),
                                              kModeChecked,
                                              kDepthChecked};
inline constexpr CcdBSetupWrite kB04Other[] = {Checked(0x1100, 0),
                                               Checked(0x0138, 0xA3310),
                                               Checked(0x0034, 0x11701),
                                               Checked(0x0036, 0x6666666),
                                               Checked(0x0037, 0x6666666),
                                               kModeChecked,
                                               kDepthChecked};
inline constexpr CcdBSetupWrite kHighSpeed[] = {Single(0x1200, 1), kMode,
                                                kDepth};  // rows 5, 10, 11 on USB 3
inline constexpr CcdBSetupWrite kB05Other[] = {Checked(0x0138, 0xA2904), Checked(0x0034, 0x11502),
                                               Checked(0x1100, 0), kMode, kDepth};
inline constexpr CcdBSetupWrite kB06Usb3[] = {Checked(0x1100, 1),
                                              Checked(0x0138, 0xA2808),
                                              Checked(0x0034, 0x11C0D),
                                              Checked(0x0104, 4),
                                              kMode,
                                              kDepth};
inline constexpr CcdBSetupWrite kB06Other[] = {Checked(0x1100, 0),
                                               Checked(0x0138, 0xA2109),
                                               Checked(0x0034, 0x11F11),
                                               Checked(0x0104, 4),
                                               Checked(0x0036, 0x222222),
                                               Checked(0x0037, 0x222222),
                                               kMode,
                                               kDepth};
inline constexpr CcdBSetupWrite kB10Other[] = {Checked(0x1100, 0), Checked(0x0138, 0xA2606),
                                               Checked(0x0034, 0x10D01), kMode, kDepth};
inline constexpr CcdBSetupWrite kB11Other[] = {Checked(0x1100, 0), Checked(0x0138, 0xA2808),
                                               Checked(0x0034, 0x11004), kMode, kDepth};

}  // namespace ccd_b_setup

// ---- The rows --------------------------------------------------------------------------

namespace ccd_b_rows {

constexpr CcdBIdentification Id(uint16_t reg, uint32_t value, uint32_t answer,
                                uint32_t second = 0) {
  return {.reg = reg, .value = value, .answers = {answer, second}};
}
inline constexpr CcdBIdentification k694 = Id(0xFFFB, 0x694, 0x99280694);
inline constexpr CcdBIdentification k694Or695 = Id(0xFFFB, 0x694, 0x99280694, 0x99280695);
inline constexpr CcdBIdentification k674 = Id(0xFFFE, 0x674, 0x99280674);
inline constexpr CcdBIdentification k285 = Id(0xFFFA, 0x285, 0x99281285, 0x99280285);
inline constexpr CcdBIdentification k825 = Id(0xFFF9, 0x825, 0x99280825);
inline constexpr CcdBIdentification k825Or1825 = Id(0xFFF9, 0x825, 0x99280825, 0x99281825);
inline constexpr CcdBIdentification k814 = Id(0xFFFD, 0x814, 0x99280814);
inline constexpr CcdBIdentification k834 = Id(0xFFFC, 0x834, 0x99280834);

// The rows of one set-up for both records.
constexpr CcdBStartRow Row(CcdBForm form, CcdBIdentification id,
                           std::span<const CcdBSetupWrite> setup,
                           std::span<const CcdBWindow> windows,
                           std::span<const std::span<const CcdBEntry>> timing,
                           uint32_t initial_line, uint16_t settle_ms) {
  return {.form = form,
          .identification = id,
          .setup_usb3 = setup,
          .setup_other = setup,
          .windows = windows,
          .timing = timing,
          .initial_line = initial_line,
          .settle_ms = settle_ms};
}
// With its own set-up on the USB 3 record.
constexpr CcdBStartRow Usb3Row(CcdBStartRow row, std::span<const CcdBSetupWrite> usb3) {
  row.setup_usb3 = usb3;
  return row;
}
constexpr CcdBStartRow WithFpgaVersion(CcdBStartRow row) {
  row.reads_fpga_version = true;
  return row;
}
constexpr CcdBStartRow WithChipVariant(CcdBStartRow row) {
  row.keeps_chip_variant = true;
  return row;
}

using F = CcdBForm;
namespace s = ccd_b_setup;
namespace w = ccd_b_window;
namespace t = ccd_b_timing;

inline constexpr CcdBStartRow kB01 = Row(F::kOne, k694, s::kA2003, w::kB01, t::kB01, 3184, 800);
inline constexpr CcdBStartRow kB02 = Row(F::kOne, k694, s::kA2504, w::kB02, t::kB02, 3184, 800);
inline constexpr CcdBStartRow kB06 =
    Usb3Row(Row(F::kFive, k834, s::kB06Other, w::kB06, t::kOne06, 3184, 600), s::kB06Usb3);
inline constexpr CcdBStartRow kB12 =
    WithChipVariant(Row(F::kThree, k285, s::kB12, w::kB12, t::kB12, 1790, 800));
inline constexpr CcdBStartRow kB13 = Row(F::kFour, k825, s::kB13, w::kB08, {}, 2000, 800);

}  // namespace ccd_b_rows

inline constexpr std::array<CcdBStartRow, kCcdBRows> kCcdBStartRows = [] {
  using namespace ccd_b_rows;
  return std::array<CcdBStartRow, kCcdBRows>{
      kB01,
      kB02,
      CcdBStartRow{},  // CcdB03: its own start-up on 16-bit registers
      Usb3Row(Row(F::kFive, k825, s::kB04Other, w::kB04, t::kOne04, 3184, 300), s::kB04Usb3),
      Usb3Row(Row(F::kFive, k814, s::kB05Other, w::kB05, t::kOne05, 3184, 600), s::kHighSpeed),
      kB06,
      kB06,
      Row(F::kFour, k825Or1825, s::kB08, w::kB08, {}, 2000, 800),
      Row(F::kFour, k825Or1825, s::kB09, w::kB08, {}, 2000, 800),
      Usb3Row(Row(F::kSix, k814, s::kB10Other, w::kB10, t::kB10, 3184, 0), s::kHighSpeed),
      Usb3Row(Row(F::kSix, k834, s::kB11Other, w::kB11, t::kB11, 3184, 0), s::kHighSpeed),
      kB12,
      kB13,
      kB13,
      Row(F::kTwo, k674, s::kA2505, w::kB15, t::kB15, 3184, 800),
      Row(F::kTwo, k674, s::kA2505, w::kB16, t::kB16, 3184, 800),
      WithFpgaVersion(kB01),
      kB12,
      WithFpgaVersion(kB02),
      Row(F::kTwo, k674, s::kA2D05, w::kB20, t::kB20, 3184, 800),
      Row(F::kTwo, k674, s::kA2D05, w::kB20, t::kB20, 3184, 800),
      Row(F::kOne, k694Or695, s::kA2F07, w::kB01, t::kB01, 3184, 800),
      Row(F::kOne, k694Or695, s::kB23, w::kB02, t::kB02, 3184, 800),
  };
}();
static_assert(kCcdBStartRows.size() == 23 && kCcdBStartRows[2].form == CcdBForm::kOwn);

}  // namespace ostrel::models::ccd
