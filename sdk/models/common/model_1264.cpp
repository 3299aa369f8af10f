/*
 * Runs an 800 x 620 USB camera by turning each setting into register and value pairs, some for the
 * image sensor behind the FPGA's bridge and some for the FPGA itself. The free functions hold the
 * data and checks particular to this sensor, while the class methods mostly pass rows such as
 * kTiming1266 to shared bodies. Opening fetches the FPGA version that decides the feature word;
 * the start then sends tables, window and run sequence in a fixed order. Line length, height and
 * minimum frame live in m_window, so depth and region changes go through SetBandwidth, which
 * re-applies the frame rate because exposure is counted in lines.
 */
#include "models/common/model_1264.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_temperature.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "models/frame/open_form.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

namespace {

using step::Pair;
using step::Sleep;

// Two register and value writes come first, then the addresses of the reading's low and high
// bytes. A raw 600 gives (246.312 - 182.4) x 10 = 639 tenths.
constexpr SensorTemperatureTable kThermometer1264 = {0x1007, 0x8831, 0x1007, 0x8830, 0x428A, 0x428B};
constexpr int16_t kAbsoluteZero1264 = -2730;

constexpr ListTriple kListA1264[] = {Pair(0x1004, 0x2050), Pair(0x1004, 0x2116), Pair(0x1004, 0x2450),
                                     Pair(0x1004, 0x2516), Sleep(10)};
// The unit test pins the length of 111 and checks rows 47 and 83 by index, so adding or removing a
// row means changing it too.
constexpr ListTriple kListB1264[] = {
    Pair(0x1002, 0x0555), Pair(0x1002, 0x1081), Pair(0x1002, 0x110E), Pair(0x1002, 0x1220),
    Pair(0x1002, 0x1307), Pair(0x1002, 0x1449), Pair(0x1002, 0x153B), Pair(0x1002, 0x3C08),
    Pair(0x1002, 0xD030), Pair(0x1002, 0xD103), Pair(0x1002, 0xD228), Pair(0x1002, 0xD303),
    Pair(0x1002, 0xE508), Pair(0x1004, 0x0025), Pair(0x1004, 0x3031), Pair(0x1004, 0x4408),
    Pair(0x1004, 0x4808), Pair(0x1004, 0x4C08), Pair(0x1005, 0x104E), Pair(0x1005, 0x204E),
    Pair(0x1005, 0x904D), Pair(0x1005, 0xA04D), Pair(0x1006, 0x0CB0), Pair(0x1006, 0x0D02),
    Pair(0x1006, 0x14B0), Pair(0x1006, 0x1502), Pair(0x1006, 0x3001), Pair(0x1006, 0x4403),
    Pair(0x1006, 0x4504), Pair(0x1007, 0x21D1), Pair(0x1007, 0x2210), Pair(0x1007, 0x4433),
    Pair(0x1007, 0x4613), Pair(0x1007, 0x7C02), Pair(0x1007, 0x7D04), Pair(0x1007, 0x7E18),
    Pair(0x1007, 0x8228), Pair(0x1007, 0xC200), Pair(0x1007, 0xE660), Pair(0x1007, 0xE706),
    Pair(0x1008, 0x0840), Pair(0x1008, 0x0C41), Pair(0x1008, 0x2A0C), Pair(0x1008, 0x3441),
    Pair(0x1008, 0x5840), Pair(0x1008, 0x5C41), Pair(0x1008, 0xA140), Pair(0x1010, 0x924F),
    Pair(0x1010, 0x9300), Pair(0x1010, 0x9467), Pair(0x1010, 0x9500), Pair(0x1010, 0xF24F),
    Pair(0x1010, 0xF300), Pair(0x1010, 0xF45D), Pair(0x1010, 0xF500), Pair(0x1011, 0x5601),
    Pair(0x1011, 0x5849), Pair(0x1011, 0x9632), Pair(0x1011, 0x982E), Pair(0x1011, 0x9900),
    Pair(0x1011, 0xD632), Pair(0x1011, 0xD82E), Pair(0x1011, 0xD900), Pair(0x1012, 0x0A01),
    Pair(0x1012, 0x1A01), Pair(0x1012, 0x3C30), Pair(0x1012, 0x7C30), Pair(0x1012, 0x8A01),
    Pair(0x1012, 0x9A01), Pair(0x1013, 0x664E), Pair(0x1013, 0x6700), Pair(0x1013, 0x6868),
    Pair(0x1013, 0x6900), Pair(0x1013, 0x864E), Pair(0x1013, 0x8700), Pair(0x1013, 0x885E),
    Pair(0x1013, 0x8900), Pair(0x1013, 0xA600), Pair(0x1013, 0xA84A), Pair(0x1013, 0xF600),
    Pair(0x1014, 0x0A00), Pair(0x1014, 0x2A00), Pair(0x1014, 0x3A00), Pair(0x1016, 0x6837),
    Pair(0x1016, 0x6C42), Pair(0x1016, 0x7042), Pair(0x1016, 0x7C42), Pair(0x1016, 0x8837),
    Pair(0x1016, 0x8C42), Pair(0x1016, 0x9042), Pair(0x1016, 0x9C42), Pair(0x1016, 0xA63B),
    Pair(0x1016, 0xC63B), Pair(0x1016, 0xE87E), Pair(0x1016, 0xEA6F), Pair(0x1018, 0x006F),
    Pair(0x1018, 0x1674), Pair(0x1018, 0x186F), Pair(0x1018, 0x2605), Pair(0x1018, 0x2709),
    Pair(0x1018, 0x2B06), Pair(0x1018, 0x2C06), Pair(0x1018, 0x2D66), Pair(0x1018, 0x301B),
    Pair(0x1018, 0x3103), Pair(0x1018, 0x466F), Pair(0x1018, 0x645F), Pair(0x1018, 0xDAF0),
    Pair(0x1018, 0xDCC5), Pair(0x1018, 0xDD00), Pair(0x1019, 0x2800),
};

// Page 6 address 0x00 = 0 and page 4 address 0x30 = 0x31 are the values the trigger switch writes
// for off, so every start begins free-running. 0x2000 lies outside the sensor's pages and is a
// register of the FPGA.
constexpr ListTriple kListC1264[] = {
    Pair(0x1006, 0x0000), Pair(0x1002, 0x3C08), Pair(0x1002, 0xDC00), Pair(0x1002, 0xE208),
    Pair(0x1002, 0xE308), Pair(0x1004, 0x0401), Pair(0x1004, 0x2693), Pair(0x1004, 0x3031),
    Pair(0x1004, 0x3100), Pair(0x1006, 0x3CC0), Pair(0x1007, 0xC010), Pair(0x1007, 0xC100),
    Pair(0x1007, 0x0208), Pair(0x1007, 0x1001), Pair(0x2000, 0x0000), Pair(0x1003, 0x0403),
};

// The first row takes back the standby InitSensor set. The pause has to stay between it and the
// readout start at address 0x0C; the FPGA's 0xEE00 comes last.
constexpr ListTriple kListD1264[] = {Pair(0x1002, 0x0000), Sleep(30), Pair(0x1002, 0x0C00),
                                     Pair(0xEE00, 0x0001)};

}  // namespace

const Row1264 kCModel1264{.frame = RequireFrameRow("CModel1264")};

// 14D5's design on the older FPGA's clock (constant-initialised there, so read safely here).
const uncooled_a::IoLineRow kIoLine1264 = [] {
  // A copy with one field changed: any other edit to kIoLine14D5 reaches this camera as well.
  uncooled_a::IoLineRow row = kIoLine14D5;
  // The same clock also sits in m_clock_factor, taken from the frame row. Sequencer exposure uses
  // that one with this row's registers, so the two must agree.
  row.ticks_per_us = 48.001;
  return row;
}();

// ---- Shared bodies ------------------------------------------------------------------------

HRESULT OpenUsb1264(CUsb& usb, const FrameRow& row, uint16_t* version) {
  OpenOutcome out;
  const HRESULT hr = RunOpen(usb, *row.open, row.chip_id, out);
  // A failed open leaves the caller's word as it was, and a null pointer just skips it.
  if (SUCCEEDED(hr) && version != nullptr) *version = out.version;
  return hr;
}

HRESULT TemperatureAboveAbsoluteZero(HRESULT read, int16_t tenths, int16_t* out) {
  if (FAILED(read)) return read;
  // The limit itself passes. Raw 1708 gives -2729 and is accepted; raw 1709 gives -2732 and is
  // refused.
  if (tenths < kAbsoluteZero1264) {
    OSTREL_TRACE_ERROR("%s: sensor thermometer reads %d tenths, below absolute zero", "GetTemperature", int(tenths));
    return E_FAIL;
  }
  *out = tenths;
  return S_OK;
}

HRESULT GetTemperature1264(RegisterPort& port, int16_t* out) {
  // Checked before any transfer, so a null call sends nothing to the camera.
  if (out == nullptr) return E_POINTER;
  // Read into a local, so neither a failed request nor a refused reading can reach the caller's
  // value.
  int16_t tenths = 0;
  const HRESULT hr = ReadSensorTemperature(port, &tenths, kThermometer1264);
  return TemperatureAboveAbsoluteZero(hr, tenths, out);
}

uint32_t MinPrecise1264(uint32_t base_line) {
  // The numerator fits in 32 bits, but the product does not: 648 x 16,777,214 is about 10.9
  // billion. The quotient is then 0 and the added 1 makes the bound 1.
  return MinPreciseOf(uint32_t(kFrameNumerator1264), base_line, kLargestFrame1264);
}

// ---- Window and start-up ---------------------------------------------------------------------

HwList WindowList1264(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  uncooled_a::SensorWindowBytes(l, 3, 0x20, w, h, x, y);
  // The FPGA gets the plain size, the sensor a padded one: for 800 x 620 that is 400 and 620 here
  // against 816 and 628 on page 3. The halving drops a remainder, so the width has to be even.
  return l.Fpga(0xA200, w / 2).Fpga(0xA400, h).Fpga(0xA600, 2).Fpga(0xA800, 32);
}

// These spans view constant arrays with static lifetime, so a caller may keep them.
std::span<const ListTriple> StartListA1264() { return kListA1264; }
std::span<const ListTriple> StartListB1264() { return kListB1264; }
std::span<const ListTriple> StartListC1264() { return kListC1264; }
std::span<const ListTriple> StartListD1264() { return kListD1264; }

// ---- Driver ------------------------------------------------------------------------------------

CModel1264::CModel1264(const Row1264& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel1264>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  m_trigger_source = kIoLine1264.software_source;
  // Starting values for the full frame, so the exposure and frame-rate sums have usable inputs
  // before the first SetBandwidth.
  m_window.line_length = 648;
  m_window.height = kHeight1264;
  // 620 rows plus a margin of 68 make 688 lines.
  m_window.min_frame = kHeight1264 + kWindow1266.band.margin;
  // 648 is the USB 3 base in both depths. On USB 2 it is 1541, or 3082 in high depth, and holds
  // only once SetBandwidth has run.
  m_window.base_line = 648;
}

CModel1264::~CModel1264() = default;

HRESULT CModel1264::OpenDevice() { return OpenUsb1264(*this, m_frame, &m_version); }

// Needs the version word OpenDevice stores: 0x0210 adds the trigger and sequencer bits, 0x01FF
// leaves the base word alone.
uint32_t CModel1264::GetCaps() { return Caps1264(CUsb::GetCaps(), m_version); }

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CModel1264::InitSensor() {
  win::SleepMs(50);
  // The sensor goes into standby before its tables are loaded and stays there until list D.
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  NoStepHooks none;
  // The first refused row ends the start, so a half-loaded sensor gets neither window nor run
  // sequence.
  for (const std::span<const ListTriple> list : {StartListA1264(), StartListB1264(), StartListC1264()}) {
    if (FAILED(hr = SendHostPairs(*this, none, list))) return hr;
  }
  // Sent after the tables and before list D, so the sensor leaves standby with its window already
  // written.
  WriteSensorWindow(kWidth1264, kHeight1264, 0, 0);
  if (FAILED(hr = SendHostPairs(*this, none, StartListD1264()))) return hr;
  // Video mode needs nothing here, since list C has left the trigger off.
  if (Trigger()) {
    // This list enters standby again, changes the mode inside the hold and repeats the run
    // sequence. If it is refused, neither the source is written nor the stream reset.
    if (FAILED(hr = IoLineTriggerWriter(true))) return hr;
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
    if (FAILED(hr = ostrel::StreamReset(*this))) return hr;
    win::SleepMs(30);
  }
  return S_OK;
}

// The roster's stop form (sensor standby); its results are not looked at.
void CModel1264::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

void CModel1264::WriteSensorWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  // The height is masked before it is stored, so the frame arithmetic uses the same number as the
  // window registers.
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  // Relaxed order keeps this one value whole for other threads but does not order it against the
  // other fields of m_window.
  m_window.height.store(h, std::memory_order_relaxed);
  (void)SendPairs(WindowList1264(w, h, x, y));
}

// ---- Bandwidth, depth, region ---------------------------------------------------------------------

Link12 CModel1264::link() const { return {.index = 0, .deep = PlbIsHighDepth(), .usb3 = Usb3(), .new_fpga = false}; }

HRESULT CModel1264::SetBandwidth(uint8_t percent, bool apply) {
  const HRESULT hr = SetBandwidth12(Port(), m_window, link(), kWindow1266.band, percent);
  // Leaves before the re-apply, so a refused line length does not trigger a new exposure.
  if (FAILED(hr)) return hr;
  // The same time is another number of lines once the line length changes: 10 ms is 1145 lines at
  // 648 but 120 at 6164. Callers that set the exposure themselves pass false.
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CModel1264::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CModel1264::AlignRoi(const RoiRect& rect) { return AlignRoi120B(kWindow1266, rect, 0); }

// All zero: the whole frame. The sensor counts rows from the bottom edge.
void CModel1264::WriteRoiRegisters(const RoiRect& rect) {
  const WindowPlace120B w = WindowOfRegion120B(kWindow1266, rect, 0, kWidth1264, kHeight1264);
  // Has to come before SetBandwidth, so that the frame rate and exposure re-applied there fit the
  // new height. For the top 100 rows y is 620 - 100 = 520 and the minimum frame becomes 168.
  WriteSensorWindow(w.width, w.height, w.x, w.y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds, thermometer ------------------------------------------------

HRESULT CModel1264::SetExpoTimeInternal(uint32_t time) {
  // Each is read once, so the exposure and the trace below work from the same numbers.
  const uint32_t l = line_length(), min = min_frame();
  const Exposure14D5 e = ExposureOf120B(
      kTiming1266, {.time_us = time, .line_length = l, .precise = m_precise, .min_frame = min, .io_clock = m_clock_factor});
  // The frame length the frame rate asks, before the exposure may lengthen it.
  const uint32_t asked =
      std::max(FrameLines({.numerator = kFrameNumerator1264, .line_length = l, .precise = m_precise, .min_frame = min}), min);
  // At line length 648 and precise 100 this logs 742,500,000 / 64,800 = 11458 lines. 10 ms keeps
  // that frame, with the shutter at 11458 - 1145 = 10313; 2 s logs the same 11458 although the
  // frame sent is 229166 + 15 = 229181.
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", asked, m_precise, l);
  return SendBulkPairs(ExposureList120B(kTiming1266, e));
}

// The code is logarithmic: 100 gives 0, 200 gives 60, and 5000 gives 339, split into bytes 0x53
// and 0x01. A gain of 0 also gives code 0.
HRESULT CModel1264::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList120B(kTiming1266, gain)); }

uint32_t CModel1264::GetMaxFrameRate() {
  // In tenths of a frame per second: 742,500,000 / (688 x 648) = 1665, or 166.5. A line length of
  // 0 answers 0 instead of dividing.
  return MaxPreciseOf(uint32_t(kFrameNumerator1264), min_frame(), line_length());
}

// Takes the base and not the stretched line length, so the bandwidth percentage does not move this
// bound.
uint32_t CModel1264::GetMinFrameRate() { return MinPrecise1264(base_line()); }

HRESULT CModel1264::GetTemperature(int16_t* temperature) { return GetTemperature1264(Port(), temperature); }

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CModel1264::IoLineTriggerWriter(bool on) { return SendPairs(TriggerSyncList120B(kTiming1266, on)); }

HRESULT CModel1264::IoLineRearm() { return RearmTriggerLegacy(*this, false); }

// The new mode must already be in m_trigger_mode; the argument is the mode being left and is not
// used.
void CModel1264::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerModeLegacy(*this, kIoLine1264, false); }

HRESULT CModel1264::SoftwareTrigger(uint16_t count) { return TriggerFramesIoLine(*this, kIoLine1264, count); }

HRESULT CModel1264::SetSequencerMode(uint8_t mode) { return SetSequencerIoLine(*this, kIoLine1264, mode); }

HRESULT CModel1264::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  // Ticks cover the time less the 5 us offset: 10000 us gives 9995 x 48.001 = 479769, truncated. A
  // time below the offset gives 0 rather than a wrapped count.
  return SendPairs(
      uncooled_a::SequencerExposureList(kIoLine1264, step, SequencerTicks120B(kTiming1266, time, m_clock_factor)));
}

HRESULT CModel1264::SetSequencerGain(uint32_t step, uint32_t gain) {
  // The step holds the gain code plus one, so a gain of 200 is written as 61.
  return SendPairs(uncooled_a::SequencerGainList(kIoLine1264, step, gain));
}

}  // namespace ostrel::models::uncooled_c
