/*
 * Drives the cameras 12FA and 12F4: free functions turn resolution index, speed, depth and link
 * into register words, and the class methods write them. Both cameras share the capability word
 * and the link training plan. A start writes the depth first, then trains the link, and a failed
 * training ends it before any window is sent. 12FA then sets up window, output mode and conversion
 * gain itself, while 12F4 leaves the rest to StartTrained. Many writes are cast to void, so a
 * refusal there does not stop the start.
 */
#include "models/uncooled_b/model_12fa.h"

#include <algorithm>

#include "base/sensor/sensor_service.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/uncooled_b/model_12fe.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint32_t kSeriesCaps560 = 0x30000003;
constexpr int32_t kMinSide12FA = 32;

// Ten attempts of 100 ms with the confirm word; the link restarted for 2 ms between the
// second and the ninth.
constexpr cooled_d::TrainingPlan kTraining560{.ack = 0x1041, .start_wait_ms = 100};

FrameRow Member560(std::string_view label) {
  FrameRow row = onboard_isp::CModelFrameRow(label);
  row.caps = kSeriesCaps560;
  return row;
}

struct Resolution12FA {
  uint16_t side;
  uint8_t k;
};
// Side times k is 2048, except for index 3, where 680 x 3 = 2040. The position in the table is the
// resolution index.
constexpr Resolution12FA kResolutions12FA[] = {{2048, 1}, {1024, 2}, {680, 3}, {512, 4}, {256, 8}};

// Line extensions [level]: USB 3; otherwise [index 0, 1, 2, 3 and 4] deep / 8-bit.
constexpr uint32_t kExtensionUsb3Of12FA[4] = {1048, 406, 130, 0};
// The last index is 0 for deep and 1 for 8 bits. Speed 1 at index 2 and 8 bits, off USB 3, gives
// 406.
constexpr uint32_t kExtension12FA[4][4][2] = {{{11504, 7482}, {3462, 1048}, {1852, 1048}, {1048, 1048}},
                                              {{7482, 4800}, {2456, 646}, {646, 406}, {406, 406}},
                                              {{6244, 3462}, {1852, 406}, {406, 130}, {130, 130}},
                                              {{5708, 2574}, {1450, 232}, {134, 0}, {0, 0}}};

}  // namespace

const SeriesRow kCModel12FA{.frame = Member560("CModel12FA"), .training = kTraining560};
const SeriesRow kCModel12F4{.frame = Member560("CModel12F4"), .training = kTraining560};

// ---- Arithmetic ---------------------------------------------------------------------------

uint16_t Side12FA(uint8_t index) { return kResolutions12FA[index < 5 ? index : 0].side; }
uint8_t BinFactor12FA(uint8_t index) { return index < 5 ? kResolutions12FA[index].k : 1; }
// Valid for index 1 to 4 only: skipping gives 0 to 3, binning 4 to 7. Index 0 with skip would wrap
// to 255, so the callers check the range first.
uint8_t OutputMode12FA(uint8_t index, bool skip) { return uint8_t(skip ? index - 1 : index + 3); }

uint32_t LineExtension12FA(uint16_t level, bool usb3, uint8_t index, bool deep) {
  // Levels past 3 count as 3. On USB 3 neither the resolution nor the depth changes the extension.
  const size_t i = std::min<size_t>(level, 3);
  if (usb3) return kExtensionUsb3Of12FA[i];
  return kExtension12FA[i][std::min<size_t>(index, 3)][deep ? 0 : 1];
}

// 12D6's line extensions: on USB 3 12AF's, off it the series' blanking camera's.
uint32_t LineExtension12F4(uint16_t level, bool usb3, bool deep, bool binned) {
  if (usb3) return uint32_t(LineExtension12AF(level, true, deep, binned));
  return uint32_t(LineExtension12FE(level, false, deep, binned));
}

HwList TransferBlocks12FA(uint32_t w, uint32_t h, bool deep, uint16_t version) {
  if (version < kBlockVersion12FA) return TransferBlocksSeries(w, h, deep);
  // Counted in pixels, in 64 bits: a block is 256 deep or 512 8-bit pixels. For 2048 x 2048 at 8
  // bits the total is 4194368, which is 8192 blocks and a rest of 64, written as 64 / 8 = 8. The
  // block count is split into low and high 16 bits.
  const uint64_t total = uint64_t(w) * h + (deep ? 32 : 64);
  const uint64_t block = deep ? 256 : 512;
  const uint64_t blocks = total / block;
  return HwList()
      .Fpga(0x5A00, uint32_t((total % block) / (deep ? 4 : 8)))
      .Fpga(0x5C00, uint32_t(blocks & 0xFFFF))
      .Fpga(0x5E00, uint32_t(blocks >> 16));
}

// Height, x and width go out in output pixels, while the row count and y are multiplied by the
// factor. At side 680 with factor 3 a full window reads 2040 rows, and 0x6200 gets 2052.
HwList WindowList12FA(uint16_t w, uint16_t h, uint16_t x, uint16_t y, uint8_t bin_factor) {
  const uint32_t rows = uint32_t(h) * bin_factor;
  return HwList()
      .Fpga(0xA800, h)
      .Fpga(0xA400, rows)
      .Fpga(0xA600, x)
      .Fpga(0xA200, w)
      .Fpga(0x8000, uint32_t(y) * bin_factor)
      .Fpga(0x6200, rows + 12);
}

RoiRect AlignRoi12FA(const RoiRect& rect, uint16_t side) {
  return cooled_d::AlignRoi2048(rect, side, side, 8, kMinSide12FA, kMinSide12FA);
}

// ---- Shared bodies of both members ----------------------------------------------------------

uint32_t CIoSeries560::GetCaps() { return CIoSeries::GetCaps(); }

// ---- CModel12FA -------------------------------------------------------------------------------

HRESULT CModel12FA::SetTransferBlocks12FA(uint16_t w, uint16_t h) {
  HRESULT hr = S_OK;
  const HwList blocks = TransferBlocks12FA(w, h, PlbIsHighDepth(), m_version);
  for (const HwTriple& t : blocks.triples()) hr = WriteRegister(this, t.reg, t.value);
  return hr;
}

// The extension is kept before the write: the exposure that follows uses it even when
// the write fails.
HRESULT CModel12FA::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks12FA(window_width(), window_height());
  const uint32_t e = LineExtension12FA(level, Usb3(), index(), PlbIsHighDepth());
  // The value fits the 16-bit register: the largest extension in the tables is 11504.
  StoreExtension(int32_t(e));
  return WriteRegister(this, 0x8800, uint16_t(e));
}

HRESULT CModel12FA::SetBinSkipMode(int32_t /*mode*/) {
  const uint8_t i = index();
  // The full resolution and unknown indices have no bin or skip choice, so nothing is written and
  // the call succeeds. The choice comes from m_skip, not from the argument.
  if (i < 1 || i > 4) return S_OK;
  return WriteRegister(this, map().mode, OutputMode12FA(i, m_skip.load() != 0));
}

RoiRect CModel12FA::AlignRoi(const RoiRect& rect) { return AlignRoi12FA(rect, Side12FA(index())); }

void CModel12FA::WriteRoiRegisters(const RoiRect& rect) {
  const uint16_t side = Side12FA(index());
  const RoiRect r = RegionOrFrame(rect, side, side);
  SetWindow(uint16_t(r.right - r.left), uint16_t(r.bottom - r.top), uint16_t(r.left), uint16_t(r.top));
}

void CModel12FA::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  WriteWindow(w, h, WindowList12FA(w, h, x, y, BinFactor12FA(index())));
}

HRESULT CModel12FA::InitSensor() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteRegister(this, 0x104D, 0xE2BF);
  // The training applies (0x7200 = 1) once the link is up.
  const HRESULT trained = TrainLink();
  if (FAILED(trained)) return trained;
  const uint8_t i = index();
  // A start opens the whole window of the current resolution, so a region set earlier has to be
  // written again afterwards.
  SetWindow(Side12FA(i), Side12FA(i), 0, 0);
  const bool reduced = i >= 1 && i <= 4;
  (void)WriteRegister(this, map().resolution, reduced ? 1 : 0);
  (void)WriteRegister(this, map().mode, reduced ? OutputMode12FA(i, m_skip.load() != 0) : 0);
  (void)WriteRegister(this, 0xF800, 0);
  (void)WriteRegister(this, map().conversion_gain, uint16_t(PlbGetCG()));
  (void)bSendInitCmd(Port(), nullptr);
  // In a trigger mode one frame is run with a short exposure, given 50 ms, and then flushed from
  // the memory. A refusal of the frame request or of the flush ends the start before 0xEE00 is
  // set.
  if (Trigger()) {
    HRESULT hr = FramesAndApply(1);
    if (FAILED(hr)) return hr;
    (void)SetExpoTimeInternal(100);
    win::SleepMs(50);
    if (FAILED(hr = DdrFlush())) return hr;
  }
  return WriteRegister(this, 0xEE00, 1);
}

// ---- CModel12F4 -------------------------------------------------------------------------------

HRESULT CModel12F4::OpenUSB(const char* device) {
  const HRESULT hr = CIoSeries560::OpenUSB(device);
  // The version is compared only after a successful open. From kBlockVersion12FA on, the clock
  // factor becomes 50; below it, the factor is left as it was.
  if (SUCCEEDED(hr) && m_version >= kBlockVersion12FA) m_clock_factor = 50.0;
  return hr;
}

HRESULT CModel12F4::SetSpeedInternal(uint16_t level, bool /*force*/) {
  // Unlike 12FA, the extension depends on whether the camera is binned and not on the resolution
  // index.
  return WriteExtension(int32_t(LineExtension12F4(level, Usb3(), PlbIsHighDepth(), binned())));
}

HRESULT CModel12F4::InitSensor() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  const HRESULT trained = TrainLink();
  if (FAILED(trained)) return trained;
  return StartTrained();
}

}  // namespace ostrel::models::uncooled_b
