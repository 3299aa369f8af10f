// The CmosQ cameras' sensor window: the window of each resolution index, the resolution
// switch while open, the region of interest (with the timing that follows the region's
// width on some rows), the region alignment and row 3's moved crop. Each answers the
// writes and the state they leave; the driver keeps that state only when every write
// succeeded, so a failed list leaves width, blanking and line length as they were.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/sensor/cam.h"
#include "models/cmos_b/cmosq_window_steps.h"

namespace ostrel::models::cmos_b {

// How a row programs the window of its resolution index.
enum class CmosQWindowForm : uint8_t {
  kNone,         // no window of its own (row 17: the region write programs it)
  kPaged,        // page 0 registers 1, 3, 4, 0x20, 5 as one list
  kController,   // the frame size through the on-sensor controller's variables
  kSubsampled,   // a fixed window sequence, then the subsampling mode (22, 23)
  kBlanking,     // window and mode sequence, then blanking (5) and vertical blanking (6)
  kMirrored,     // row 7: index 0 one sequence; 1 and 2 the sequence, then mode and blanking
  kCounted,      // the 7-pair list of rows 8, 9, 18 from the resolution list
  kBlock,        // the 0x0344 window block (rows 10-16)
};

// How a row switches resolution while open (SetResolutionInternal).
enum class CmosQSwitchForm : uint8_t {
  kNone,       // not overridden: the base's answer, not implemented
  kWindow,     // the window, then the exposure push
  kMode,       // only mode and blanking (22, 23, 5), blanking stored, exposure push
  kStandby,    // the window between the streaming and hold bits, exposure push
  kDeferred,   // the region-pending byte only; the region write brings the window
  kStreamOff,  // streaming off, 10 ms, window, forced speed, streaming on, 10 ms, push
};

// How a row writes a region of interest (ApplyRoi).
enum class CmosQRoiForm : uint8_t {
  kNone,       // the base's: nothing reaches the sensor
  kBlanking,   // row 5: window, then the speed's read mode, blanking, vertical blanking
  kMirrored,   // row 7: columns counted from the right edge, nothing stored
  kCounted,    // rows 8, 9, 18
  kLine,       // rows 11, 13, 14: line length from region width and speed
  kClocked,    // row 17: stream off, clock set, window, stream on
};

struct CmosQSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The 0x0344 window block of rows 10-16: an ordered layout of pairs whose values come
// from the index's numbers; kBreak starts the next list.
enum class CmosQBlockSrc : uint8_t { kConst, kXs, kXe, kYs, kYe, kMode, kSkipMode, kXo, kYo, kFrame, kLine, kBreak };

struct CmosQBlockPair {
  uint16_t reg = 0;
  CmosQBlockSrc src = CmosQBlockSrc::kConst;
  uint16_t value = 0;
};

struct CmosQBlockIndex {
  uint16_t xs = 0, xe = 0, ys = 0, ye = 0;
  uint16_t xo = 0, yo = 0;  // output size
  uint16_t frame = 0;       // F (0x300A)
  uint16_t line_bin = 0;    // L (0x300C) when binning
  uint16_t line_skip = 0;   // L otherwise
  uint16_t mode = 0;        // read mode (0x3040) before the binning term
};

struct CmosQBlock {
  std::span<const CmosQBlockPair> layout;
  std::array<CmosQBlockIndex, 3> at;
  uint16_t mode_bin_add = 0;    // added to the read mode when binning
  uint16_t skip_mode_bin = 0;   // 0x3016 when binning
  uint16_t skip_mode_skip = 0;  // 0x3016 otherwise
  bool stores_line = false;     // the exposure divides by L
  bool mode_request = false;    // request 0x2F with the index first
  bool writes_line = true;      // false: the layout's line-length pair is left out
  bool writes_skip_mode = true; // false: the layout's 0x3016 pair is left out
};

// The fixed window sequence and subsampling modes of rows 3, 4, 6.
struct CmosQSubsampled {
  std::array<CmosWrite, 4> sequence;
  std::array<int32_t, 3> mode;  // (22, 23) by index; -1: none
  bool crop = false;            // row 3: index 1 may read a moved 800 x 600 crop
};

// Rows 11, 13, 14: the region offsets and index 2's line terms.
struct CmosQLineRoi {
  std::array<uint16_t, 3> a;      // column offsets by index
  std::array<uint16_t, 3> b;      // row offsets by index
  std::array<uint16_t, 6> c2;     // index 2: L = 2 (w + c) by speed
};

struct CmosQWindowRow {
  CmosQWindowForm window = CmosQWindowForm::kNone;
  CmosQSwitchForm resolution_switch = CmosQSwitchForm::kNone;
  CmosQRoiForm roi = CmosQRoiForm::kNone;
  std::array<uint8_t, 3> align_step{};  // column steps of the own alignment; 0: CUsb's
  std::array<CmosQSize, 3> sizes{};     // the resolution list, where the window reads it
  std::array<uint8_t, 3> factor{};      // subsampling factor k by index
  const CmosQSubsampled* subsampled = nullptr;
  const CmosQBlock* block = nullptr;
  const CmosQBlock* block_flag = nullptr;  // used while the device flag is set
  const CmosQLineRoi* line_roi = nullptr;
};

// ---- Per-form data -----------------------------------------------------------------

inline constexpr CmosQSubsampled kCmosQ03Window{
    .sequence = {Reg(0x01, 188), Reg(0x02, 256), Reg(0x03, 1199), Reg(0x04, 1599)}, .mode = {0, 0x11, -1}, .crop = true};
inline constexpr CmosQSubsampled kCmosQ04Window{
    .sequence = {Reg(0x01, 188), Reg(0x02, 256), Reg(0x03, 1199), Reg(0x04, 1599)}, .mode = {0, 0x11, 0x03}, .crop = false};
inline constexpr CmosQSubsampled kCmosQ06Window{
    .sequence = {Reg(0x01, 20), Reg(0x02, 32), Reg(0x04, 2047), Reg(0x03, 1535)}, .mode = {0, 0x11, 0x03}, .crop = false};

// Row 3's crop: offsets inside the 1600 x 1200 area.
inline constexpr int32_t kCmosQ03CropMaxX = 800;
inline constexpr int32_t kCmosQ03CropMaxY = 600;

namespace cmosq_block {
using S = CmosQBlockSrc;
inline constexpr CmosQBlockPair kBreak{.reg = 0, .src = S::kBreak, .value = 0};
constexpr CmosQBlockPair C(uint16_t reg, uint16_t value) { return {.reg = reg, .src = S::kConst, .value = value}; }
constexpr CmosQBlockPair V(uint16_t reg, S src) { return {.reg = reg, .src = src, .value = 0}; }

inline constexpr CmosQBlockPair kQ10Layout[] = {
    C(0x0104, 0x100), V(0x0344, S::kXs), V(0x0348, S::kXe), V(0x0346, S::kYs), V(0x034A, S::kYe),
    V(0x3040, S::kMode), C(0x0400, 0), C(0x0404, 16), V(0x034C, S::kXo), V(0x034E, S::kYo),
    V(0x300A, S::kFrame), V(0x300C, S::kLine), C(0x0104, 0)};
inline constexpr CmosQBlockPair kQ11Layout[] = {
    C(0x0104, 0x100), V(0x0344, S::kXs), V(0x0348, S::kXe), V(0x0346, S::kYs), V(0x034A, S::kYe),
    V(0x3040, S::kMode), kBreak, V(0x3016, S::kSkipMode), kBreak, C(0x0400, 0), C(0x0404, 16),
    V(0x034C, S::kXo), V(0x034E, S::kYo), V(0x300C, S::kLine), V(0x300A, S::kFrame), C(0x0104, 0)};
inline constexpr CmosQBlockPair kQ12Layout[] = {
    C(0x0104, 0x100), V(0x0344, S::kXs), V(0x0348, S::kXe), V(0x0346, S::kYs), V(0x034A, S::kYe),
    V(0x3040, S::kMode), C(0x0400, 0), C(0x0404, 16), V(0x034C, S::kXo), V(0x034E, S::kYo),
    C(0x301A, 0x94D0), V(0x300A, S::kFrame), V(0x300C, S::kLine), C(0x0104, 0)};
inline constexpr CmosQBlockPair kQ15Layout[] = {
    C(0x0100, 0), C(0x0104, 0x100), V(0x0344, S::kXs), V(0x0348, S::kXe), V(0x0346, S::kYs), V(0x034A, S::kYe),
    kBreak, V(0x3040, S::kMode), kBreak, V(0x3016, S::kSkipMode), kBreak, C(0x0400, 0), C(0x0404, 16),
    V(0x034C, S::kXo), V(0x034E, S::kYo), V(0x300A, S::kFrame), C(0x0104, 0)};
// Index 0 never bins: its line length is the same in both columns.
inline constexpr CmosQBlock kQ10{.layout = kQ10Layout,
                                 .at = {{{0, 3263, 8, 2455, 3264, 2448, 2560, 4500, 4500, 548},
                                         {32, 3229, 32, 2429, 1600, 1200, 1536, 4096, 3500, 620},
                                         {32, 3225, 32, 2425, 800, 600, 700, 3072, 2560, 764}}},
                                 .mode_bin_add = 1024, .skip_mode_bin = 0, .skip_mode_skip = 0,
                                 .stores_line = true, .mode_request = false};
// Rows 11, 13, 14, 16: one layout, read mode 0x3016 by bin/skip mode; row 16 writes and
// keeps no line length.
constexpr CmosQBlock SplitBlock(const std::array<CmosQBlockIndex, 3>& at, bool line) {
  return {.layout = kQ11Layout, .at = at, .mode_bin_add = 1024, .skip_mode_bin = 0x222, .skip_mode_skip = 0x121,
          .stores_line = line, .mode_request = false, .writes_line = line};
}
inline constexpr CmosQBlock kQ11 = SplitBlock({{{232, 3495, 158, 2605, 3264, 2448, 2891, 9528, 9528, 65},
                                                {156, 3353, 104, 2501, 1600, 1200, 1600, 5200, 5200, 195},
                                                {96, 3289, 54, 2447, 800, 600, 900, 2800, 2800, 455}}},
                                              true);
inline constexpr CmosQBlock kQ12{.layout = kQ12Layout,
                                 .at = {{{0, 3487, 0, 2615, 3488, 2616, 2800, 9000, 9000, 65 + 512},
                                         {0, 3485, 0, 2613, 1744, 1308, 1480, 4500, 3600, 195 + 512},
                                         {0, 3481, 0, 2609, 872, 654, 900, 3000, 2000, 455 + 512}}},
                                 .mode_bin_add = 1024, .skip_mode_bin = 0, .skip_mode_skip = 0,
                                 .stores_line = false, .mode_request = false};
inline constexpr CmosQBlock kQ13 = SplitBlock({{{120, 3607, 74, 2689, 3488, 2616, 2891, 9976, 9976, 65},
                                                {84, 3569, 48, 2661, 1744, 1308, 1600, 5488, 5488, 195},
                                                {60, 3541, 28, 2637, 872, 654, 900, 2944, 2944, 455}}},
                                              true);
inline constexpr std::array<CmosQBlockIndex, 3> kQ14Q16Window{{
    {72, 3655, 8, 2755, 3584, 2748, 2891, 10168, 10168, 65},
    {80, 3661, 16, 2761, 1792, 1374, 1600, 5584, 5584, 195},
    {80, 3657, 12, 2741, 896, 684, 900, 2992, 2992, 455},
}};
inline constexpr CmosQBlock kQ14 = SplitBlock(kQ14Q16Window, true);
inline constexpr CmosQBlock kQ16 = SplitBlock(kQ14Q16Window, false);
// Row 15 plain (start column 288) and with the device flag (286, four columns wider,
// after the mode request).
inline constexpr CmosQBlock kQ15{.layout = kQ15Layout,
                                 .at = {{{288, 288 + 4095, 32, 3319, 4096, 3288, 3434, 0, 0, 65},
                                         {288, 288 + 4093, 32, 3317, 2048, 1644, 1800, 0, 0, 195},
                                         {288, 288 + 4089, 32, 3313, 1024, 822, 980, 0, 0, 455}}},
                                 .mode_bin_add = 2048, .skip_mode_bin = 0x212, .skip_mode_skip = 0x111,
                                 .stores_line = false, .mode_request = false};
inline constexpr CmosQBlock kQ15Flag{.layout = kQ15Layout,
                                     .at = {{{286, 286 + 4095 + 4, 32, 3319, 4096 + 4, 3288, 3434, 0, 0, 65 + 512},
                                             {286, 286 + 4093 + 4, 32, 3317, 2048 + 4, 1644, 1800, 0, 0, 195 + 512},
                                             {286, 286 + 4089 + 4, 32, 3313, 1024 + 4, 822, 980, 0, 0, 455 + 512}}},
                                     .mode_bin_add = 1024, .skip_mode_bin = 0, .skip_mode_skip = 0,
                                     .stores_line = false, .mode_request = true, .writes_line = true,
                                     .writes_skip_mode = false};
}  // namespace cmosq_block

inline constexpr CmosQLineRoi kCmosQ11Roi{.a = {232, 78, 24}, .b = {158, 52, 54}, .c2 = {600, 500, 400, 350, 300, 225}};
inline constexpr CmosQLineRoi kCmosQ13Roi{.a = {120, 42, 15}, .b = {74, 24, 28}, .c2 = {600, 500, 400, 300, 250, 200}};
inline constexpr CmosQLineRoi kCmosQ14Roi{.a = {72, 40, 20}, .b = {8, 8, 12}, .c2 = {600, 500, 400, 300, 200, 104}};

// ---- The rows ------------------------------------------------------------------------

namespace cmosq_window_rows {
using W = CmosQWindowForm;
using Sw = CmosQSwitchForm;
using R = CmosQRoiForm;
inline constexpr std::array<CmosQSize, 3> kSizes5{{{2048, 1536}, {1024, 768}, {680, 510}}};
inline constexpr std::array<CmosQSize, 3> kSizes7{{{2592, 1944}, {1280, 960}, {640, 480}}};
inline constexpr std::array<CmosQSize, 3> kSizes10{{{3264, 2448}, {1600, 1200}, {800, 600}}};
inline constexpr std::array<CmosQSize, 3> kSizes12{{{3488, 2616}, {1744, 1308}, {872, 654}}};
inline constexpr std::array<CmosQSize, 3> kSizes14{{{3584, 2748}, {1792, 1374}, {896, 684}}};
inline constexpr std::array<CmosQSize, 3> kSizes15{{{4096, 3288}, {2048, 1644}, {1024, 822}}};
inline constexpr std::array<CmosQSize, 3> kSizes17{{{1280, 960}, {640, 480}, {0, 0}}};
inline constexpr std::array<uint8_t, 3> kAlign5{1, 2, 6};
inline constexpr std::array<uint8_t, 3> kAlign7{2, 4, 8};
inline constexpr std::array<uint8_t, 3> kFactor5{1, 2, 3};
inline constexpr std::array<uint8_t, 3> kFactor7{1, 2, 4};
inline constexpr CmosQWindowRow kCounted{.window = W::kCounted, .resolution_switch = Sw::kMode, .roi = R::kCounted,
                                         .align_step = kAlign7, .sizes = kSizes7, .factor = kFactor7};
}  // namespace cmosq_window_rows

inline constexpr std::array<CmosQWindowRow, 18> kCmosQWindowRows = [] {
  using namespace cmosq_window_rows;
  using namespace cmosq_block;
  return std::array<CmosQWindowRow, 18>{{
      {.window = W::kPaged},
      {.window = W::kController},
      {.window = W::kSubsampled, .subsampled = &kCmosQ03Window},
      {.window = W::kSubsampled, .subsampled = &kCmosQ04Window},
      {.window = W::kBlanking, .resolution_switch = Sw::kNone, .roi = R::kBlanking, .align_step = kAlign5,
       .sizes = kSizes5, .factor = kFactor5},
      {.window = W::kSubsampled, .subsampled = &kCmosQ06Window},
      {.window = W::kMirrored, .resolution_switch = Sw::kWindow, .roi = R::kMirrored, .align_step = kAlign7,
       .sizes = kSizes7, .factor = kFactor7},
      kCounted,
      kCounted,
      {.window = W::kBlock, .resolution_switch = Sw::kStandby, .sizes = kSizes10, .block = &kQ10},
      {.window = W::kBlock, .resolution_switch = Sw::kDeferred, .roi = R::kLine, .sizes = kSizes10, .block = &kQ11,
       .line_roi = &kCmosQ11Roi},
      {.window = W::kBlock, .resolution_switch = Sw::kStandby, .sizes = kSizes12, .block = &kQ12},
      {.window = W::kBlock, .resolution_switch = Sw::kDeferred, .roi = R::kLine, .sizes = kSizes12, .block = &kQ13,
       .line_roi = &kCmosQ13Roi},
      {.window = W::kBlock, .resolution_switch = Sw::kDeferred, .roi = R::kLine, .sizes = kSizes14, .block = &kQ14,
       .line_roi = &kCmosQ14Roi},
      {.window = W::kBlock, .resolution_switch = Sw::kStreamOff, .sizes = kSizes15, .block = &kQ15,
       .block_flag = &kQ15Flag},
      {.window = W::kBlock, .resolution_switch = Sw::kStandby, .sizes = kSizes14, .block = &kQ16},
      {.window = W::kNone, .resolution_switch = Sw::kNone, .roi = R::kClocked, .sizes = kSizes17},
      kCounted,
  }};
}();
static_assert(kCmosQWindowRows.size() == kCmosQRows);

const CmosQWindowRow& CmosQWindowRowOf(uint8_t row);  // rows 1..18; others read row 1's

// ---- Operations ----------------------------------------------------------------------

// The resolution window of the state's row and index (run by start-up, still switch and
// resolution switch). Only row 1 passes its failure on; the driver stores `after` only
// when the steps succeeded either way.
CmosQWindow ResolutionWindow(const CmosQState& state);

// SetResolutionInternal's steps for rows whose switch is not kNone; for kDeferred only
// `region_pending`.
CmosQWindow ResolutionSwitch(const CmosQState& state);

// ApplyRoi: `region` in output pixels of the current index (all zero, empty or outside
// the frame: the whole frame). `exposure_us` is the current real exposure time (row 17's
// clock set). Nothing for rows without their own or an index without a resolution.
CmosQWindow ApplyRoiWrites(const CmosQState& state, const RoiRect& region, uint32_t exposure_us);

// AlignRoi of the rows with their own (rows 5, 7, 8, 9, 18); nullopt where CUsb's serves.
std::optional<RoiRect> CmosQAlignRoi(const CmosQState& state, const RoiRect& requested);

// Row 3's crop: SetCropOffsetInternal's new state (x to 0..800, y to 0..600) and the
// reading of GetCropOffsetInternal into the pointers given.
CmosQState SetCropOffset(const CmosQState& state, int32_t enable, int32_t x, int32_t y);
void GetCropOffset(const CmosQState& state, int32_t* enable, int32_t* x, int32_t* y);

// A write of the on-sensor controller's variable `address` (row 2): page 1, address,
// value as one list.
CmosWrites ControllerVariableWrite(uint16_t address, uint16_t value);

}  // namespace ostrel::models::cmos_b
