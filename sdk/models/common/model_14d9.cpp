/*
 * Runs camera 14D9 on top of camera 150F's driver: free functions turn plain numbers into register
 * lists, and CModel14D9 keeps the state and sends them. A window write stores the size first,
 * because the frame memory, the minimum frame and the exposure are computed from it. SetBandwidth
 * then derives the minimum frame and the line length, which SetExpoTimeInternal and
 * GetMaxFrameRate read, so a region change goes through it. At index 0 the sensor crops the
 * window; at other indexes the FPGA does.
 */
#include "models/common/model_14d9.h"

#include <algorithm>
#include <array>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Hold;
using uncooled_a::Page;

namespace {

// As a triple's target this marks a host sleep, with the length in the value, instead of a
// register write.
constexpr uint32_t kWaitTarget = 0xFFFF;

// The start table: its first two rows and its last sensor row are the camera's; the
// rows between are placeholders at addresses 0xF0-0xFF, which no write of this driver
// touches (BridgeSetUpTable).
constexpr std::array<HwTriple, 2> kStartHead = {BridgeTriple(2, 0x10, 0x81), BridgeTriple(2, 0x11, 0x0E)};
constexpr std::array<HwTriple, 2> kStartTail14D9 = {BridgeTriple(0x19, 0x28, 0x01), HwTriple{kWaitTarget, kWaitTarget, 5}};
constexpr auto kStartTable14D9 = BridgeSetUpTable<88>(kStartHead, kStartTail14D9, 0x02, 0x19);
// Pins the packing and the ends of the table: page 2, address 0x10, value 0x81 becomes register
// 0x1002 with value 0x1081. Row 86 is the last sensor row and row 87 the sleep, so a change of the
// table's size has to move these indexes too.
static_assert(kStartTable14D9[0].value == 0x1081 && kStartTable14D9[86].reg == 0x1019 && kStartTable14D9[87].target == 0xFFFF);

// The sensor's fixed rows after the clocks, behind the depth word.
constexpr HwTriple kStartFixed[] = {BridgeTriple(2, 0xDC, 0x00), BridgeTriple(7, 0x02, 0x08), BridgeTriple(6, 0x3C, 0xC0),
                                    BridgeTriple(4, 0x04, 0x01), BridgeTriple(6, 0x44, 0x01), BridgeTriple(6, 0x45, 0x01),
                                    BridgeTriple(4, 0x26, 0x93), BridgeTriple(7, 0xC0, 0x10), BridgeTriple(7, 0xC1, 0x00),
                                    BridgeTriple(7, 0x10, 0x01)};

constexpr HwTriple kStartRun[] = {BridgeTriple(2, 0x00, 0), {kWaitTarget, kWaitTarget, 25}, BridgeTriple(2, 0x0C, 0x00),
                                  {kTargetFpga, 0xEC32, 1}};


}  // namespace

// Takes the frame row found by name and replaces only its caps with camera 150F's.
const Row150F kCModel14D9{.frame = [] {
  FrameRow f = RequireFrameRow("CModel14D9");
  f.caps = kCaps150F;
  return f;
}()};

// ---- Window and frame memory -------------------------------------------------------------------

HwList SensorWindow2List(uint8_t index, uint32_t w, uint32_t h, uint32_t x, uint32_t y,
                         const Window2Offsets& offsets) {
  HwList l;
  // Binned, the sensor's own window is cleared and the FPGA cuts the region out. Widths and
  // columns go in units of 4 pixels, the column with 2 units added: x 64 gives 64 / 4 + 2 = 18.
  // The divisions drop any rest, so x and w should be multiples of 4.
  if (index != 0) {
    Page(l, 3, 0x04, 0x00);
    Page(l, 3, 0x05, 0x00);
    return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, x / 4 + 2).Fpga(0x0B00, y + offsets.binned_y);
  }
  Page(l, 3, 0x04, 0x03);
  uncooled_a::SensorWindowBytes(l, 3, 0x20, w, h, x, y);
  // The sensor has already cut the region here, so the FPGA's start is a fixed offset that does
  // not depend on x and y.
  return l.Fpga(0x0800, w / 4).Fpga(0x0900, h).Fpga(0x0A00, offsets.full_x).Fpga(0x0B00, offsets.full_y);
}

DdrFrames5 DdrFrames5Of(uint32_t w, uint32_t h, bool deep, bool realtime) {
  DdrFrames5 d;
  const Ring ring = ComputeRing(RingForm::kA, {.width = w, .height = h, .deep = deep, .realtime = realtime});
  d.count = ring.count;
  d.ring = ring.bulk;
  // A line is counted in words of 16 pixels (8 when deep), 64 words to a block; e is the rest and
  // f the full blocks. 1920 pixels at 8 bits are 120 words: f = 1, e = 56, and a line takes 2
  // blocks. At 1024 pixels e is 0 and f alone counts.
  const uint32_t e = (deep ? w >> 3 : w >> 4) & 0x3F;
  const uint32_t f = deep ? w >> 9 : w >> 10;
  d.packing.Fpga(0x5A00, e * 256 + f).Fpga(0x5C00, h * (e != 0 ? f + 1 : f));
  return d;
}

HRESULT ConfigDdrFrames5(RegisterPort& port, const DdrFrames5& frames) {
  (void)WriteTriples(port, frames.ring);
  HRESULT hr = S_OK;
  for (const HwTriple& t : frames.packing.triples()) hr = port.WriteRegister(t.reg, t.value);
  return hr;
}

// ---- Exposure and line length ---------------------------------------------------------------------

Exposure150F ExposureOf14D9(const ExposureInputs150F& in, uint8_t index) {
  ExposureInputs150F with = in;
  // The margin depends on the index, so whatever the caller put in this field is overwritten.
  with.margin = index == 0 ? 12 : 16;
  Exposure150F e = ExposureOf150F(with);
  // Binned, a long exposure is tested with the margin of 16 but stretches the frame by 12: 2000
  // lines against a rate_frame of 2010 give a vmax of 2012. The 64-bit sums keep a huge line count
  // from wrapping before the cap.
  if (index != 0 && uint64_t(e.lines) + with.margin >= e.rate_frame) {
    e.vmax = uint32_t(std::min<uint64_t>(uint64_t(e.lines) + 12, kMaxFrameLines150F));
  }
  return e;
}

HwList ExposureList14D9(const Exposure150F& e, uint64_t delay_ticks, uint64_t duration_ticks) {
  HwList l = ShutterList150F(e.shs, e.vmax);
  uncooled_a::AppendEngineTiming(l, kIoLine14D9,
                                 {.exposure_ticks = e.expo_ticks,
                                  .offset_ticks = e.offset_ticks,
                                  .readout_ticks = e.frame_ticks,
                                  .period_ticks = e.period_ticks,
                                  .start_line = e.shs});
  // The strobe's ticks travel with every exposure because the caller derives them from the same
  // shs and vmax.
  uncooled_a::AppendTicks(l, {{0xEC1C, 0xEC1D, 0}}, delay_ticks);
  return uncooled_a::AppendTicks(l, {{0xEC20, 0xEC21, 0}}, duration_ticks);
}

uint32_t BaseLine14D9(bool usb3, uint8_t index, bool deep) {
  // On USB 3 each depth has its own length; on USB 2 a deep line is exactly twice the 8-bit one,
  // 8512 against 4256 at index 0.
  if (usb3) return index == 0 ? (deep ? 716 : 401) : (deep ? 362 : 220);
  const uint32_t base = index == 0 ? 4256 : 2078;
  return deep ? base * 2 : base;
}

// At index 0 the frame follows the window, so 1000 rows need 1060 lines. Binned, it is constant
// whatever height the FPGA crops.
uint32_t MinFrame14D9(uint8_t index, uint32_t height) { return index == 0 ? height + 60 : kBinnedFrame14D9; }

HwList TriggerSyncList14D9(bool on) {
  const uint32_t v = on ? 1 : 0;
  HwList l;
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0C, 0x01);
  Hold(l, true, kHold150F);
  Page(l, 6, 0x00, v);
  // 0x33 when on, 0x31 when off. It changes together with page 6 inside one hold.
  Page(l, 4, 0x30, 0x31 + 2 * v);
  Hold(l, false, kHold150F);
  Page(l, 2, 0x00, 0);
  // The FPGA learns the mode only after the sensor's registers are written, and address 0x0C of
  // page 2 returns to 0 only after the wait.
  l.Fpga(0xEC00, v).Wait(10);
  return Page(l, 2, 0x0C, 0x00);
}

HwList ReadoutModeList14D9(uint8_t index) {
  const bool binned = index != 0;
  HwList l;
  Hold(l, true, kHold150F);
  Page(l, 2, 0x3C, binned ? 0x11 : 0x00);
  Page(l, 2, 0xE2, binned ? 0x10 : 0x08);
  Page(l, 2, 0xE3, binned ? 0x0C : 0x08);
  Hold(l, false, kHold150F);
  return l.Fpga(0x0400, binned ? 1 : 0);
}

// ---- Start-up ---------------------------------------------------------------------------------------

std::span<const HwTriple> StartTable14D9() { return kStartTable14D9; }

HwList StartFixedList14D9(bool deep) { return HwList().Fpga(0x0200, deep ? 1 : 0).Append(kStartFixed); }

std::span<const HwTriple> StartRun14D9() { return kStartRun; }

// ---- Driver -------------------------------------------------------------------------------------------

CModel14D9::CModel14D9(const Row150F& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CModel150F(row, model, config, path) {
  // Values in force until SetBandwidth computes its own; 401 is the USB 3 line at index 0 and 8
  // bits.
  m_line_length = 401;
  m_window_w = kWidth14D9;
  m_window_h = kHeight14D9;
  m_vmax_min = 1524;
  m_trigger_frame_lines = kHeight14D9 + 100;
}

const OstrelResolution& CModel14D9::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  // An index beyond the resolution array falls back to entry 0 instead of reading past its end.
  return res[index() < std::size(res) ? index() : 0];
}

HRESULT CModel14D9::InitSensor() {
  // A failure in the table, the clocks or the fixed rows returns at once, so the run rows are
  // never sent after it.
  HRESULT hr = Send(HwList().Append(kStartTable14D9));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = Send(HwList().Append(StartClocks150F())))) return hr;
  if (FAILED(hr = Send(StartFixedList14D9(PlbIsHighDepth())))) return hr;
  (void)Send(ReadoutModeList14D9(index()));
  const OstrelResolution& r = IndexSize();
  // Also sets up the frame memory for the full size, which has to happen before the run rows
  // below.
  WriteSensorWindow(r.width, r.height, 0, 0);
  return Send(HwList().Append(kStartRun));
}

HRESULT CModel14D9::SetTriggerSync(bool on) { return Send(TriggerSyncList14D9(on)); }

HRESULT CModel14D9::IoLineRearm() {
  // The trigger mode is switched off and on again while the stream is paused, and the flush comes
  // before the stream resumes.
  StepChain c;
  c.Then([&] { return Pause(1); })
      .Wait(10)
      .Then([&] { return SetTriggerSync(false); })
      .Wait(1)
      .Then([&] { return SetTriggerSync(true); })
      .Wait(1)
      .Then([&] { return DdrFlush(); })
      .Then([&] { return Pause(0); })
      .Wait(10);
  // The stream is never left paused, whichever step failed.
  if (FAILED(c.result())) (void)Pause(0);
  return c.result();
}

// ---- Window, frame memory, bandwidth, depth -------------------------------------------------------------

void CModel14D9::WriteDdrFrames5() {
  // Reads the stored window, depth and realtime flag, so a caller changing one of them must store
  // it before this call.
  const DdrFrames5 frames = DdrFrames5Of(window_width(), window_height(), PlbIsHighDepth(),
                                         m_realtime_on.load(std::memory_order_relaxed) != 0);
  m_ring_count = frames.count;
  (void)ConfigDdrFrames5(Port(), frames);
}

void CModel14D9::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Stored before the lists go out, since WriteDdrFrames5 below sizes the ring and packing from
  // these members.
  m_window_w.store(w, std::memory_order_relaxed);
  m_window_h.store(h, std::memory_order_relaxed);
  (void)Send(SensorWindow2List(index(), w, h, x, y));
  WriteDdrFrames5();
  (void)DdrFlush();
}

// A refused line-length list is answered, as on camera 150F.
HRESULT CModel14D9::SetBandwidth(uint8_t percent, bool apply) {
  // The minimum frame depends on the window's height, so it is renewed here on every call, even if
  // only the percentage changed.
  m_vmax_min.store(MinFrame14D9(index(), window_height()), std::memory_order_relaxed);
  WriteDdrFrames5();
  const uint32_t l = LineLengthFor(BaseLine14D9(Usb3(), index(), PlbIsHighDepth()), percent);
  m_line_length.store(l, std::memory_order_relaxed);
  const HRESULT hr = Send(LineLengthList150F(l));
  if (FAILED(hr)) return hr;
  // Runs after the new minimum frame and line length are stored, as the frame-rate bounds depend
  // on both.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The stream held (no pause) while the depth word and the line length change.
void CModel14D9::SetHighBitDepth(bool /*deep*/) { (void)HoldAndSetDepth(PlbIsHighDepth()); }

RoiRect CModel14D9::AlignRoi(const RoiRect& rect) {
  // The limits are those of the current index, so a rectangle has to be aligned again after a
  // resolution change. Steps of 16 columns also keep the divisions by 4 in the window list exact.
  const OstrelResolution& r = IndexSize();
  return AlignRegion(rect, {.column_step = 16, .row_step = 4, .min_width = 256, .min_height = 32}, int32_t(r.width),
                     int32_t(r.height));
}

// All zero: the whole frame of the index. At index 0 the rows count from the bottom edge.
void CModel14D9::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  // A region touching the bottom edge at index 0 gives y = 0. Binned, the FPGA counts from the
  // top, so the top row is used as it is.
  const uint32_t y = index() == 0 ? kHeight14D9 - uint32_t(g.bottom) : uint32_t(g.top);
  WriteSensorWindow(uint32_t(g.right - g.left), uint32_t(g.bottom - g.top), uint32_t(g.left), y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, frame-rate bounds ------------------------------------------------------------------------

HRESULT CModel14D9::SetExpoTimeInternal(uint32_t time) {
  const uint32_t l = line_length();
  // This trigger frame is the window plus 64 lines, separate from the minimum frame's 60 and the
  // 100 used in GetMaxFrameRate.
  const uint32_t frame_lines = index() == 0 ? window_height() + 64 : kBinnedFrame14D9;
  const Exposure150F e = ExposureOf14D9({.time_us = time,
                                         .line_length = l,
                                         .precise = m_precise,
                                         .vmax_min = vmax_min(),
                                         .trigger_frame_lines = frame_lines,
                                         .io_clock = m_clock_factor},
                                        index());
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u, timeclk2fpga = %u, loopperiod = %u",
               "SetExpoTimeInternal", e.vmax, m_precise, l, uint32_t(std::min<uint64_t>(e.expo_ticks, 0xFFFFFFFFu)),
               uint32_t(std::min<uint64_t>(e.period_ticks, 0xFFFFFFFFu)));
  m_vmax.store(e.vmax, std::memory_order_relaxed);
  m_shs.store(e.shs, std::memory_order_relaxed);
  // Uses the shutter line and line length just computed; an older pair would place the strobe
  // against the previous exposure.
  const uint64_t delay = StrobeDelayTicks150F(Trigger(), strobe_delay(), e.shs, l, m_clock_factor);
  const uint64_t duration = StrobeDurationTicks150F(Trigger(), strobe_duration(), e.vmax, l, m_clock_factor);
  return Send(ExposureList14D9(e, delay, duration));
}

uint32_t CModel14D9::GetMaxFrameRate() {
  // With this cap and a trigger mode on, the bound comes from the window plus 100 lines. Otherwise
  // it is the numerator divided by minimum frame times line length, and 0 for a line length of 0.
  if ((GetCaps() & 0x40) != 0 && Trigger()) {
    return uncooled_a::TriggerPreciseMax(kPixelClock150F, window_height() + 100, line_length());
  }
  return MaxPreciseOf(kFrameNumerator150F, vmax_min(), line_length());
}

}  // namespace ostrel::models::uncooled_c
