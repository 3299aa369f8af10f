/*
 * Drives a 3200-wide sensor on the later board by turning mode, speed, window, exposure and gain
 * into lists of register writes. Free functions do the arithmetic and build the lists, and the
 * driver methods send them. Readout mode, line length and frame height are shared state: the
 * exposure is counted in lines and its frame length depends on mode and height, so each must be
 * stored before the exposure is computed. A window change therefore runs on into speed, and speed
 * into exposure. Per-board differences sit in the two row tables.
 */
#include "models/cooled_b/family_3200.h"

#include <algorithm>

#include "models/common/family_1600_first.h"
#include "models/common/family_3200_io.h"
#include "models/common/family_a1.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/group_c_bodies.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

// The output window of this board: 0xA200-0xA800, mode 0 y offset 20, binned x / 4 + 2
// and y + 18.
constexpr cooled_c::Window3200Board kWindow3200NoIo{
    .width_reg = 0xA200, .height_reg = 0xA400, .x_reg = 0xA600, .y_reg = 0xA800, .crop_y = 20, .bin_x = 2, .bin_y = 18};

// Used both for the full binned window and as the region limit, so the two stay in agreement.
constexpr uint32_t kBinWidth3200Later = 1600;

}  // namespace

// The line-length tables are indexed by speed level first, then by mode (0 full, 1 binned). On
// this row deep pixels take longer lines than 8-bit ones over USB 3.
const Sensor3200LaterRow kTB31{.frame = *FrameRowOf("TB31"),
                               .board = BoardControlRowOf("TB31"),
                               .binned_readout = 0x02,
                               .page4_mode = true,
                               .usb3_deep = {{{688, 360}, {480, 270}, {344, 180}}},
                               .usb3 = {{{344, 260}, {240, 180}, {172, 130}}},
                               .still_scales_exposure = true};
// Deep and 8-bit tables are equal here, so over USB 3 the depth does not change the line length.
const Sensor3200LaterRow kTB33{.frame = *FrameRowOf("TB33"),
                               .board = BoardControlRowOf("TB33"),
                               .binned_readout = 0x11,
                               .page4_mode = false,
                               .usb3_deep = {{{1376, 1040}, {960, 720}, {688, 520}}},
                               .usb3 = {{{1376, 1040}, {960, 720}, {688, 520}}},
                               .still_scales_exposure = false};

// ---- Arithmetic ---------------------------------------------------------------------------

std::vector<uint16_t> StartupPairs3200Later() {
  HwList l;
  for (const Write3200& w : StartupWrites3200()) Sensor3200(l, w.page_address, w.data);
  l.Wait(5);
  Sensor3200(l, 0x0430, 0x21);
  return cooled_a::HostPairsOf(l);  // the pause is a sleep pair
}

// Speed levels above 2 or modes above 1 get 2000 instead of reading outside the tables.
uint32_t LineLength3200Later(const Sensor3200LaterRow& row, uint16_t level, uint8_t mode, bool usb3, bool deep) {
  constexpr SpeedLines3200 kUsb2 = {{{3096, 1560}, {2160, 1080}, {1548, 780}}};
  uint32_t l = 2000;
  if (level <= 2 && mode <= 1) l = usb3 ? (deep ? row.usb3_deep : row.usb3)[level][mode] : kUsb2[level][mode];
  // Only USB 2 doubles for deep pixels, as the USB 3 rows have their own deep table: level 0, mode
  // 0 gives 2 * 3096 = 6192.
  return !usb3 && deep ? 2 * l : l;
}

// Splits an exposure into a frame length and a shutter position, both in lines, such that frame -
// shutter is the exposure. Short exposures keep the minimum frame and move the shutter; long ones
// fix the shutter and stretch the frame.
Exposure3200Later ExposureOf3200Later(uint32_t time_us, uint32_t line_length, uint32_t height, uint8_t mode) {
  Exposure3200Later x;
  // Times of 5 us or less become 0 rather than wrapping, and the clamp below still gives them one
  // line.
  const uint32_t e = time_us > 5 ? time_us - 5 : 0;
  x.ticks = uint32_t(SplitTicks(TicksOf(e, kTicks3200Later)).value);
  // Rounds to the nearest line: 1000 ticks at line length 344 give 1172 / 344 = 3. A zero line
  // length yields one line instead of a division by zero.
  const uint64_t lines = line_length == 0 ? 1 : (uint64_t(x.ticks) + line_length / 2) / line_length;
  // The upper bound leaves room for the 12 or 14 lines added below, so the frame length still fits
  // 32 bits.
  x.lines = uint32_t(std::clamp<uint64_t>(lines, 1, 0xFFFFFFF0u));
  uint64_t v = 0;
  if (mode == 0) {
    // With height 120 the minimum frame is 176: 100 lines give shutter 76, and from 164 lines on
    // the shutter stays at 12 and the frame grows. Both branches give 176 and 12 at 164, so there
    // is no jump.
    const uint32_t v0 = height + 56;
    if (x.lines < v0 - 12) {
      v = v0, x.shutter = v0 - x.lines;
    } else {
      v = uint64_t(x.lines) + 12, x.shutter = 12;
    }
  } else if (x.lines < 1142) {
    // Binned modes use a fixed minimum of 1156 lines whatever the window height; the branches meet
    // at 1142 lines with shutter 14.
    v = 1156, x.shutter = 1156 - x.lines;
  } else {
    v = uint64_t(x.lines) + 14, x.shutter = 14;
  }
  x.frame = uint32_t(v);
  HwList& l = x.list;
  Sensor3200(l, 0x0234, 0x01);
  Sensor3200(l, 0x0440, uint8_t(x.shutter));
  Sensor3200(l, 0x0441, uint8_t(x.shutter >> 8));
  Sensor3200(l, 0x0442, uint8_t(x.shutter >> 16));
  Sensor3200(l, 0x0234, 0x00);
  // Frame length and tick count each go out as two 16-bit halves, high half first.
  l.Fpga(0x4000, x.frame >> 16).Fpga(0x5000, x.frame & 0xFFFF).Fpga(0xEC05, x.ticks >> 16).Fpga(0xEC06, x.ticks & 0xFFFF);
  return x;
}

// The mode writes sit between 0x0234 = 1 and 0x0234 = 0, as the shutter bytes do in the exposure
// list.
HwList ModeList3200Later(const Sensor3200LaterRow& row, uint8_t mode) {
  const bool binned = mode != 0;
  HwList l;
  Sensor3200(l, 0x0234, 0x01);
  Sensor3200(l, 0x023C, binned ? row.binned_readout : 0x00);
  if (row.page4_mode) Sensor3200(l, 0x0400, binned ? 0x0D : 0x05);
  Sensor3200(l, 0x02E2, binned ? 0x0E : 0x0C);
  Sensor3200(l, 0x02E3, binned ? 0x0A : 0x08);
  return Sensor3200(l, 0x0234, 0x00);
}

// Every nonzero mode is limited to the same binned size, and there the region is only snapped.
RoiRect AlignRoi3200Later(const RoiRect& rect, uint8_t mode) {
  const bool binned = mode != 0;
  return AlignRegion(rect, {.column_step = 8, .row_step = 4, .min_width = 64, .min_height = 64, .snap_only = binned},
                     int32_t(binned ? kBinWidth3200Later : kWidth3200), int32_t(binned ? kBinHeight3200 : kHeight3200));
}

// Binned modes take a quarter of the full-readout exposure: 1000 becomes 250 going to binned and
// 4000 coming back. Between two binned modes it is unchanged, because the multiplication comes
// first. The 64-bit product is capped at UINT32_MAX.
uint32_t StillExposure3200(uint32_t exposure, uint8_t from_mode, uint8_t to_mode) {
  uint64_t e = uint64_t(exposure) * (from_mode != 0 ? 4 : 1);
  if (to_mode != 0) e /= 4;
  return uint32_t(std::min<uint64_t>(e, UINT32_MAX));
}

// ---- Driver -------------------------------------------------------------------------------

CTb3200Later::CTb3200Later(const Sensor3200LaterRow& row, const ModelRecord* model, Implcfg* config,
                           const std::string& path)
    : LaterBoardModel(row.frame, *row.board, 0, model, config, path), m_row(row) {}

CTb3200Later::~CTb3200Later() = default;

uint32_t CTb3200Later::ModeWidth(uint8_t mode) const { return mode == 0 ? kWidth3200 : kBinWidth3200Later; }
uint32_t CTb3200Later::ModeHeight(uint8_t mode) const { return mode == 0 ? kHeight3200 : kBinHeight3200; }

HRESULT CTb3200Later::ReadFpgaVersion(uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return ReadRegister(this, 0xFEFF, version);
}

HRESULT CTb3200Later::InitSensor() {
  const uint8_t mode = uint8_t(m_resolution);
  // Stored first because the window, line length and exposure steps below all read it.
  m_mode.store(mode, std::memory_order_relaxed);
  const std::vector<uint16_t> startup = StartupPairs3200Later();
  HRESULT hr = WriteRegisterList(this, startup.data(), uint32_t(startup.size()));
  if (FAILED(hr)) return hr;
  HwList second;
  Sensor3200(second, 0x0420, 0x50);
  Sensor3200(second, 0x0421, 0x16);
  Sensor3200(second, 0x0424, 0x50);
  Sensor3200(second, 0x0425, 0x16);
  if (FAILED(hr = SendPairs(second.Wait(10)))) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  HwList fourth;
  for (const auto& [pa, data] : {std::pair<uint16_t, uint8_t>{0x02DC, 0x00}, {0x0702, 0x09}, {0x063C, 0xF0},
                                 {0x0404, 0x00}, {0x0644, 0x01}, {0x0645, 0x01}, {0x0600, 0x00}, {0x0426, 0x93},
                                 {0x07C0, 0x00}, {0x07C1, 0x00}}) {
    Sensor3200(fourth, pa, data);
  }
  if (FAILED(hr = SendPairs(fourth))) return hr;
  // The value carries the register's low address byte on top and the conversion gain below, so the
  // gain has to fit in 8 bits.
  if (FAILED(hr = WriteRegister(this, 0x1007, uint16_t(0x1000 | PlbGetCG())))) return hr;  // sensor 07:10
  if (FAILED(hr = WriteModeTable3200(mode))) return hr;
  HwList run;
  Sensor3200(run, 0x0720, 0x1F);
  Sensor3200(run, 0x0740, 0x00);
  Sensor3200(run, 0x0798, 0x3F);
  // This 0x0200 is a sensor address, unlike the FPGA register 0x0200 that takes the depth above.
  Sensor3200(run, 0x0200, 0x00).Wait(10);
  if (FAILED(hr = SendPairs(run))) return hr;
  (void)WriteRegister(this, 0x2000, mode);
  (void)SetExpoTimeInternal(1000);
  if (!Trigger()) (void)SoftwareTrigger(0xFFFF);
  win::SleepMs(10);
  return WriteRegister(this, 0xEE00, 1);
}

// Only a failure of the mode list is reported; results of the window and speed steps are dropped.
HRESULT CTb3200Later::WriteModeTable3200(uint8_t mode) {
  const HRESULT hr = SendPairs(ModeList3200Later(m_row, mode));
  if (FAILED(hr)) return hr;
  (void)SetWindow3200(ModeWidth(mode), ModeHeight(mode), 0, 0);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

HRESULT CTb3200Later::SetWindow3200(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  m_window_w = w, m_window_h = h, m_window_x = x, m_window_y = y;
  (void)SendPairs(cooled_c::Window3200List(m_mode.load(std::memory_order_relaxed), w, h, x, y, kWindow3200NoIo));
  // Must precede the speed call, since in mode 0 the minimum frame length is this height plus 56.
  m_frame_height.store(h, std::memory_order_relaxed);
  (void)SetSpeed(m_speed, true);
  (void)WriteRegister(this, 0xB200, 1);
  // The packing depends on window size and depth, so it is recomputed on every window change, and
  // both words are written while 0xB200 is 1.
  const cooled_a::A1LinePacking packing = cooled_a::A1LinePackingOf(w, h, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5C00, packing.word);
  (void)WriteRegister(this, 0x5E00, packing.rows);
  return WriteRegister(this, 0xB200, 0);
}

HRESULT CTb3200Later::SetSpeedInternal(uint16_t level, bool /*force*/) {
  const uint32_t l = LineLength3200Later(m_row, level, m_mode.load(std::memory_order_relaxed), Usb3(), PlbIsHighDepth());
  // Stored before the exposure is sent again, because the same time is a different number of lines
  // at a new line length.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return SetExpoTimeInternal(PlbGetExpoTime());
}

HRESULT CTb3200Later::SetExpoTimeInternal(uint32_t time) {
  const Exposure3200Later x =
      ExposureOf3200Later(time, m_line_length.load(std::memory_order_relaxed),
                          m_frame_height.load(std::memory_order_relaxed), m_mode.load(std::memory_order_relaxed));
  return SendPairs(x.list);
}

HRESULT CTb3200Later::SetExpoGainInternal(uint16_t gain) { return SendPairs(GainList1600(gain)); }

RoiRect CTb3200Later::AlignRoi(const RoiRect& rect) { return AlignRoi3200Later(rect, m_mode.load(std::memory_order_relaxed)); }

// Right and bottom are exclusive. They must not lie below left and top, as the differences are
// passed on unsigned.
void CTb3200Later::WriteRoiRegisters(const RoiRect& rect) {
  const uint8_t mode = m_mode.load(std::memory_order_relaxed);
  RoiRect r = rect;
  // An all-zero rectangle selects the full frame of the current mode.
  if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) r = {0, 0, int32_t(ModeWidth(mode)), int32_t(ModeHeight(mode))};
  (void)SetWindow3200(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// Stops the output, reprograms the mode and restarts. Write failures along the way are ignored and
// S_OK is returned.
HRESULT CTb3200Later::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  const uint8_t from = m_mode.load(std::memory_order_relaxed);
  // Needs the old mode, so it is worked out before m_mode changes.
  const uint32_t exposure = StillExposure3200(PlbGetExpoTime(), from, resolution);
  m_mode.store(resolution, std::memory_order_relaxed);
  HwList stop;
  Sensor3200(stop.Fpga(0x0A00, 0), 0x0200, 0x01).Wait(20);
  (void)SendPairs(stop);
  (void)WriteModeTable3200(resolution);
  (void)SetSpeedInternal(m_speed, false);
  win::SleepMs(5);
  // Has to follow SetSpeedInternal, which sends the unscaled exposure again and would overwrite
  // this one.
  if (m_row.still_scales_exposure) (void)SetExpoTimeInternal(exposure);
  HwList run;
  // The reverse of the stop order: the sensor is started and given its wait before 0x0A00 is
  // opened again.
  Sensor3200(run, 0x0200, 0x00).Wait(20).Fpga(0x0A00, 0xFFFF);
  (void)SendPairs(run);
  if (!Usb3()) win::SleepMs(500);
  return S_OK;
}

}  // namespace ostrel::models::cooled_b
