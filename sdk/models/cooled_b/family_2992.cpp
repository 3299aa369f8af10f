/*
 * Builds register lists for the TB22 camera's start, window and exposure and sends them through
 * the driver class CTb2992. A mode change runs from WriteModeTable2992 through SetWindow2992 to
 * SetSpeed, so packing, window and line length are rewritten together. The window size and line
 * length live in relaxed atomics that the exposure calculation reads, so they have to be stored
 * before an exposure is computed. Many writes in that chain drop their result, while InitSensor
 * stops at the first failure among the writes it checks.
 */
#include "models/cooled_b/family_2992.h"

#include <algorithm>

#include "base/usb/usb_requests.h"
#include "base/usb/vendor_request.h"
#include "models/common/cooled_model.h"
#include "models/common/family_a10.h"
#include "models/common/group_b_frame_rows.h"
#include "models/common/sensor_2992.h"
#include "models/cooled_b/family_6224.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {

namespace {

using cooled_c::FullFrame2992;

constexpr uint16_t kFrames2992 = 0x0A00;  // frames to stream: 0xFFFF free running, 0 none, n frames

HwList& Pair2992(HwList& l, uint16_t reg, uint32_t data) { return cooled_a::SensorByte(l, reg, data); }

// The start's first pairs: 256 ms, black level cleared, sensor set-up, the camera's 0xBF00.
HwList PreparePairs2992() {
  HwList l;
  l.Wait(256);
  for (const uint16_t reg : {uint16_t(0x0040), uint16_t(0x0041), uint16_t(0x0042), uint16_t(0x0043)})
    Pair2992(l, reg, 0);
  Pair2992(l, 0x019E, 0x01);
  Pair2992(l, 0x0000, 0x04);
  Pair2992(l, 0x0002, 0x10);
  Pair2992(l, 0x0005, 0x01);
  Pair2992(l, 0x00AE, 0x01);
  Pair2992(l, 0x0113, 0x00);
  return l.Fpga(0xBF00, 0x009E);
}

}  // namespace

const Sensor2992Row kTB22{.frame = *FrameRowOf("TB22"), .board = BoardControlRowOf("TB22")};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure2992NoIo ExposureOf2992NoIo(uint32_t time_us, uint32_t line_length, uint32_t window_height, uint8_t index,
                                    bool low_noise) {
  const cooled_c::Lines2992 n = cooled_c::LinesOf2992(
      time_us, {.line_length = line_length, .window_height = window_height, .index = index, .low_noise = low_noise});
  Exposure2992NoIo x;
  x.lines = n.lines;
  x.frame = n.frame;
  x.shutter = n.shutter;
  // FramePairs1291 appends the sensor pairs to x.list, the one part SetExpoTimeInternal sends, and
  // its return value is kept as long_count.
  x.long_count = FramePairs1291(x.list, 0x0016, n.shutter, n.frame, line_length);
  return x;
}

HwList WindowList2992NoIo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint8_t index, bool low_noise) {
  w &= 0xFFFF;
  h &= 0xFFFF;
  x &= 0xFFFF;
  y &= 0xFFFF;
  // Any index above 2 is handled as mode 2.
  const uint8_t m = std::min<uint8_t>(index, 2);
  // The start row scales with the mode: y = 100 gives 115, 215 or 315 in modes 0, 1 and 2. The
  // last is 0x13B, sent as 0x3B to 0x0006 and 0x01 to 0x0007.
  const uint32_t top = (m + 1) * y + 15;
  const uint32_t rows = h + (m == 2 ? 25 : 11);
  HwList l;
  Pair2992(l, 0x0005, 0x01);
  Pair2992(l, 0x00A5, m == 0 ? 0x01 : 0x00);
  Pair2992(l, 0x0187, m == 0 ? 0x04 : 0x00);
  if (m == 0) {
    // The full readout crops its columns in the sensor: start x / 16, width + 40.
    Pair2992(l, 0x00A6, (x >> 4) & 0xFF);
    // This is bit 8 of x / 16: x = 4160 gives 260, so 0x00A6 takes 0x04 and this register 0x01.
    Pair2992(l, 0x00A7, (x >> 12) & 0x01);
    Pair2992(l, 0x018C, (w + 40) & 0xFF);
    Pair2992(l, 0x018D, ((w + 40) >> 8) & 0x7F);
  }
  Pair2992(l, 0x0006, top & 0xFF);
  Pair2992(l, 0x0007, (top >> 8) & 0x3F);
  Pair2992(l, 0x0008, rows & 0xFF);
  Pair2992(l, 0x0009, (rows >> 8) & 0x3F);
  // In mode 0 the sensor has already cropped the columns, so the camera's start is fixed at 3. In
  // the other modes the camera crops them: x = 96 gives 25.
  const uint16_t column = m == 0 ? 3 : uint16_t((x + 4) / 4);
  const uint16_t constant = m == 0 ? (low_noise ? 17 : 19) : m == 1 ? 11 : 13;
  return l.Fpga(0xA200, w / 4).Fpga(0xA400, h).Fpga(0xA600, column).Fpga(0xA800, constant);
}

// ---- Driver -------------------------------------------------------------------------------

CTb2992::CTb2992(const Sensor2992Row& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CooledBModel(row.frame, *row.board, cooled_c::kIoClock2992, model, config, path), m_row(row) {}

CTb2992::~CTb2992() = default;

// ---- Start, stop, still ------------------------------------------------------------------

HRESULT CTb2992::InitSensor() {
  HRESULT hr = SendPairs(PreparePairs2992());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  // A failure inside the table goes unreported, so the start carries on to the checked writes
  // below.
  WriteModeTable2992();
  if (FAILED(hr = WriteSensor2992(0x004E, 0x00))) return hr;
  if (FAILED(hr = WriteSensor2992(0x00A4, 0x00))) return hr;
  if (FAILED(hr = InitIspOfConfig(4, 4))) return hr;
  win::SleepMs(10);
  // In a trigger mode the frame count is left alone here, so free running does not begin with the
  // start.
  if (!Trigger()) (void)WriteRegister(this, kFrames2992, 0xFFFF);
  return WriteRegister(this, 0xEE00, 1);
}

void CTb2992::ShutdownCamera() {
  (void)WriteRegister(this, kFrames2992, 0);
  (void)WriteSensor2992(0x0000, 0x01);  // standby
  (void)SetFanSpeed(0);
}

HRESULT CTb2992::SwitchStill(uint8_t resolution, uint8_t /*still*/, uint8_t /*raw*/) {
  // The resolution is stored first because the table and exposure below are programmed for the
  // current mode.
  m_resolution = resolution;
  m_resolution_link = resolution;
  HwList hold;
  hold.Fpga(kFrames2992, 0).Wait(10);
  (void)SendPairs(Pair2992(hold, 0x0000, 0x01));
  WriteModeTable2992();
  (void)CallExpoProcGain();
  HwList run;
  // The sensor leaves standby only after the new table and exposure are in, and gets 50 ms before
  // frames are let out.
  Pair2992(run, 0x0000, 0x00).Wait(50).Fpga(kFrames2992, 0xFFFF);
  (void)SendPairs(run);
  return S_OK;
}

// ---- Mode, window, packing, speed, depth, low noise ------------------------------------------

// Its lists report nothing: a refused pair ends the list and leaves the rest unsent.
void CTb2992::WriteModeTable2992() {
  const uint8_t index = Index();
  const bool deep = PlbIsHighDepth();
  (void)WriteRegister(this, 0x2000, index);
  if (index == 0) (void)WriteRegister(this, 0x0300, deep ? 2 : 1);
  (void)SendPairs(cooled_c::ModeListNoIo2992(cooled_c::ModeTableOf2992(index, deep, PlbIsLowNoise())));
  // Every table write ends with the full frame, so a region set earlier is replaced.
  const cooled_c::Size2992 full = FullFrame2992(index);
  (void)SetWindow2992(full.width, full.height, 0, 0);
}

HRESULT CTb2992::SetPacking2992(uint32_t w, uint32_t h) {
  // The total is split over two 16-bit registers: 100000 (0x186A0) goes out as 0x86A0, then 1.
  // Only the result of the high half is answered.
  const Packing6224 p = PackingOf6224(w & 0xFFFF, h & 0xFFFF, PlbIsHighDepth());
  (void)WriteRegister(this, 0x5A00, p.word);
  (void)WriteRegister(this, 0x5C00, uint16_t(p.total & 0xFFFF));
  return WriteRegister(this, 0x5E00, uint16_t(p.total >> 16));
}

HRESULT CTb2992::SetWindow2992(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF;
  (void)SetPacking2992(w, h);
  // Stored before SetSpeed, since SetSpeedInternal takes its packing from these members and the
  // exposure reads the height.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowList2992NoIo(w, h, x, y, Index(), PlbIsLowNoise()));
  // The line length and the exposure follow the new window.
  return SetSpeed(m_speed, true);
}

HRESULT CTb2992::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetPacking2992(window_width(), window_height());
  const bool deep = PlbIsHighDepth();
  const uint32_t l = cooled_c::LineLength2992(level, Index(), deep, PlbIsLowNoise(), Usb3(), false);
  // SetExpoTimeInternal computes its rows from this value, so an exposure set earlier matches the
  // old line length until it is written again.
  m_line_length.store(l, std::memory_order_relaxed);
  (void)WriteRegister(this, 0x8000, uint16_t(l));
  return WriteRegister(this, 0x1D00, deep ? 2048 : 1024);
}

// The depth comes from PlbIsHighDepth(), not the argument, so that state must be up to date before
// the call.
void CTb2992::SetHighBitDepth(bool /*deep*/) {
  if (Index() == 0) WriteModeTable2992();  // the full readout's lists depend on the depth
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetPacking2992(window_width(), window_height());
  (void)SetSpeed(m_speed, true);
}

HRESULT CTb2992::SetLowNoiseInternal(int32_t /*on*/) {
  // Low noise changes registers in mode 0 alone; other modes succeed without a write.
  if (Index() != 0) return S_OK;
  const bool low_noise = PlbIsLowNoise();
  (void)SendPairs(cooled_c::ModeListNoIo2992(cooled_c::ModeTableOf2992(0, PlbIsHighDepth(), low_noise)));
  (void)WriteRegister(this, 0xA800, low_noise ? 17 : 19);
  (void)SetSpeed(m_speed, true);
  return S_OK;
}

// ---- Exposure, gain ---------------------------------------------------------------------

HRESULT CTb2992::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureOf2992NoIo(time, line_length(), window_height(), Index(), PlbIsLowNoise()).list);
}

HRESULT CTb2992::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(cooled_c::GainList2992(gain)); }

HRESULT CTb2992::SetConversionGain(int32_t gain) {
  // Packed by hand in the layout WriteSensor2992 uses: any gain but 0 sends 0x2D01, and 0 sends
  // 0x2D00.
  return WriteRegister(this, 0x1000, uint16_t(0x2D00 | (gain != 0 ? 1 : 0)));  // sensor 0x2D
}

HRESULT CTb2992::ReadFpgaVersion(uint16_t* version) { return cooled_a::ReadFpgaVersionNow(*this, version); }

// ---- Region -------------------------------------------------------------------------------

RoiRect CTb2992::AlignRoi(const RoiRect& rect) { return cooled_c::AlignRoi2992(rect, Index()); }

// All zero, or a region outside the readout: the full frame.
void CTb2992::WriteRoiRegisters(const RoiRect& rect) {
  const cooled_c::Size2992 full = FullFrame2992(Index());
  // The edges become a size and an origin: {96, 8, 352, 40} is 256 x 32 at x 96, y 8.
  const RoiRect r = RegionOrFrame(rect, full.width, full.height);
  (void)SetWindow2992(uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), uint32_t(r.left), uint32_t(r.top));
}

// ---- Trigger -------------------------------------------------------------------------------

HRESULT CTb2992::WriteSensor2992(uint16_t reg, uint8_t data) {
  // The register's high byte selects the camera address and its low byte shares the word with the
  // data: 0x01 to sensor 0x0113 is 0x1301 written to 0x1001.
  return WriteRegister(this, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data));
}

void CTb2992::SetTriggerMode(uint8_t /*previous*/) {
  (void)SoftwareTrigger(Trigger() ? 0 : 0xFFFF);
  win::SleepMs(20);
  (void)ostrel::StreamReset(*this);
  win::SleepMs(30);
}

HRESULT CTb2992::SoftwareTrigger(uint16_t count) {
  // The restart register is the one PreparePairs2992 sets to 1 at the start.
  return TriggerOrLongSingle(count, {.control = 0x0002, .restart = 0x019E});
}

}  // namespace ostrel::models::cooled_b
