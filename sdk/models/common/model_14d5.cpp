#include "models/common/model_14d5.h"

#include <algorithm>
#include <cmath>

#include "base/log/trace_log.h"
#include "base/usb/usb_requests.h"
#include "models/frame/frame_math.h"
#include "models/frame/gain_codes.h"
#include "models/frame/open_form.h"
#include "models/frame/roi_align.h"
#include "models/common/io_family_timing.h"
#include "models/common/step_chain.h"
#include "models/common/chip_250a.h"
#include "models/common/chip_264a.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/sensor_port_timing.h"
#include "models/common/uncooled_c_stop_still_forms.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_c {

using uncooled_a::Page;

namespace {

// The list's rows by single writes; results are not looked at.
void WriteEach(RegisterPort& port, const HwList& list) {
  for (const HwTriple& t : list.triples()) (void)port.WriteRegister(t.reg, t.value);
}

}  // namespace

const Row14D5 kCModel14D5{.frame = RequireFrameRow("CModel14D5")};

const uncooled_a::IoLineRow kIoLine14D5{.ticks_per_us = 50.0,
                                        .form = uncooled_a::IoListForm::kPairs,
                                        .continuous = uncooled_a::ContinuousRule::kLeaveTriggerMode,
                                        .count_pulse = uncooled_a::PulseForm::kRegisterByRegister,
                                        .step_exposure = {{0xEC41, 0xEC42, 0}},
                                        .step_gain = 0xEC40,
                                        .readout = {{0xEC24, 0xEC25, 0}},
                                        .period = {{0, 0, 0}},
                                        .start_line = {{0, 0, 0}}};

const Band12 kBand14D5{.usb3_full = {500, 1000},
                       .usb3_binned = {396, 510},
                       .usb2_full = {5470, 10940},
                       .usb2_binned = {2780, 5560},
                       .margin = 46,
                       .binned_min = 1070};

// ---- Window and bandwidth -------------------------------------------------------------------

uint32_t BaseLine12(const Band12& band, const Link12& link) {
  const std::array<uint32_t, 2>& pair = link.usb3 ? (link.index == 0 ? band.usb3_full : band.usb3_binned)
                                                  : (link.index == 0 ? band.usb2_full : band.usb2_binned);
  return pair[link.deep ? 1 : 0];
}

uint32_t MinFrame12(const Band12& band, const Link12& link, uint32_t height) {
  return link.index == 0 ? height + band.margin : band.binned_min;
}

HwList Window12List(const Link12& link, uint32_t w, uint32_t h, uint32_t x, uint32_t y, const WindowForm12& form) {
  const bool fours = link.new_fpga || form.unit_always_4;
  const uint32_t unit = fours ? 4 : 8;
  const bool fine = link.fpga_version >= kFineCropVersion14D5;
  HwList l;
  if (link.index == 0) {
    uncooled_a::SensorWindowBytes(l, form.page, form.first, w, h, x, y);
    return l.Fpga(0xA200, w / unit).Fpga(0xA400, h).Fpga(0xA600, 8 / unit).Fpga(0xA800, form.full_row[fine ? 1 : 0]);
  }
  const bool ten = form.binned_row == BinnedRow12::kFromVersion0402 ? fine
                   : form.binned_row == BinnedRow12::kFromNewFpga   ? link.new_fpga
                                                                    : false;
  return l.Fpga(0xA200, w / unit)
      .Fpga(0xA400, h)
      .Fpga(0xA600, (x + (form.binned_from_8 ? 8 : unit)) >> (fours ? 2 : 3))
      .Fpga(0xA800, y + (ten ? 10 : 12));
}

HwList LinePacking12List(uint32_t w, uint32_t h, bool deep) {
  const uint32_t e = (deep ? w >> 2 : w >> 3) & 0x3F;
  const uint32_t f = deep ? w >> 8 : w >> 9;
  return HwList().Fpga(0x5C00, e * 256 + f).Fpga(0x5E00, h * (e != 0 ? f + 1 : f));
}

void SetSensorWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h, uint32_t x,
                       uint32_t y, const WindowForm12& form) {
  w &= 0xFFFF, h &= 0xFFFF, x &= 0xFFFF, y &= 0xFFFF;
  SendWindow12(port, s, link, w, h, Window12List(link, w, h, x, y, form));
}

void SendWindow12(RegisterPort& port, Window12State& s, const Link12& link, uint32_t w, uint32_t h,
                  const HwList& window) {
  w &= 0xFFFF, h &= 0xFFFF;
  s.height.store(h, std::memory_order_relaxed);
  s.width.store(w, std::memory_order_relaxed);
  if (link.index == 0) {
    const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(window);
    (void)port.WriteRegisterList(pairs.data(), uint32_t(pairs.size()));
  } else {
    WriteEach(port, window);
  }
  if (link.new_fpga && !link.own_blocks) {
    WriteEach(port, LinePacking12List(w, h, link.deep));
  }
}

HwList Bandwidth12List(uint32_t line_length, bool usb3, const Band12& band) {
  HwList l;
  Page(l, 2, band.hold, 1);
  Page(l, 2, band.line_first, line_length & 0xFF);
  Page(l, 2, uint8_t(band.line_first + 1), (line_length >> 8) & 0xFF);
  Page(l, 2, band.hold, 0);
  return l.Fpga(0xEC28, band.ec28[usb3 ? 0 : 1]);
}

HRESULT SetBandwidth12(RegisterPort& port, Window12State& s, const Link12& link, const Band12& band, uint8_t percent) {
  const uint32_t w = s.width.load(std::memory_order_relaxed), h = s.height.load(std::memory_order_relaxed);
  s.min_frame.store(MinFrame12(band, link, h), std::memory_order_relaxed);
  if (link.new_fpga && !link.own_blocks) {
    WriteEach(port, LinePacking12List(w, h, link.deep));
  }
  const uint32_t base = BaseLine12(band, link);
  s.base_line.store(base, std::memory_order_relaxed);
  const uint32_t l = LineLengthFor(base, percent);
  s.line_length.store(l, std::memory_order_relaxed);
  const std::vector<uint16_t> pairs = cooled_a::HostPairsOf(Bandwidth12List(l, link.usb3, band));
  return port.WriteRegisterList(pairs.data(), uint32_t(pairs.size()));
}

// ---- Exposure, gain, sequencer ---------------------------------------------------------------

// The sensor-port cameras' exposure and gain bodies over this camera's row (2110 / 1082
// readout lines, offset 14, shutter 15, 20-bit frame).
Exposure14D5 ExposureOf14D5(const Exposure14D5Inputs& in) {
  return ExposureOf120B(kTiming10CA, {.time_us = in.time_us,
                                      .line_length = in.line_length,
                                      .precise = in.precise,
                                      .min_frame = in.min_frame,
                                      .index = in.index,
                                      .io_clock = in.io_clock});
}

HwList ExposureList14D5(const Exposure14D5& e) { return ExposureList120B(kTiming10CA, e); }

HwList GainList14D5(uint32_t gain_percent) { return GainList120B(kTiming10CA, gain_percent); }

HwList ReadoutMode14D5(uint8_t index) {
  const bool binned = index != 0;
  HwList l;
  l.Fpga(0x2000, binned ? 1 : 0);
  Page(l, 5, 0x00, binned ? 0x00 : 0x03);
  return Page(l, 2, 0x0D, binned ? 0x11 : 0x00);
}

HwList TriggerSync14D5(bool on) {
  const uint32_t v = on ? 1 : 0;
  HwList l;
  Page(l, 2, 0x0A, 0x01);
  Page(l, 2, 0x00, 1);
  Page(l, 2, 0x0B, v);
  Page(l, 2, 0xAE, v);
  Page(l, 2, 0x00, 0);
  l.Wait(5);
  Page(l, 2, 0x0A, 0x00);
  return l.Fpga(0xEC00, v);
}

HwList StartPairs14D5() {
  HwList l;
  Page(l, 2, 0x89, 0x16);
  Page(l, 2, 0x8A, 0x00);
  Page(l, 2, 0x8B, 0x16);
  Page(l, 2, 0x8C, 0x00);
  l.Wait(10);
  for (const ListTriple& p : uncooled_a::kMain13) l.Fpga(p.reg, p.value);
  constexpr std::pair<uint8_t, uint8_t> kPage2[] = {{0x05, 0x10}, {0x0B, 0x00}, {0x0D, 0x00}, {0x0C, 0x01},
                                                    {0x16, 0x01}, {0x0E, 0x01}, {0x19, 0x00}, {0x1B, 0x00},
                                                    {0x22, 0xF0}, {0x1C, 0x10}, {0x9E, 0x0A}, {0xA0, 0x08}};
  for (const auto& [address, data] : kPage2) Page(l, 2, address, data);
  Page(l, 4, 0x54, 0x10);
  Page(l, 4, 0x55, 0x00);
  Page(l, 4, 0x12, 0x08);
  Page(l, 2, 0x36, 0xC0);
  return Page(l, 2, 0xAF, 0x0E);
}

HwList RunPairs14D5() {
  HwList l;
  Page(l, 2, 0x00, 0);
  l.Wait(5);
  Page(l, 2, 0x0A, 0x00);
  Page(l, 7, 0x20, 0x1F);
  Page(l, 7, 0x40, 0x00);
  return l.Fpga(0xEE00, 1);
}

// ---- Driver ------------------------------------------------------------------------------------

CModel14D5::CModel14D5(const Row14D5& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : uncooled_a::UncooledModel<CModel14D5>(row.frame, model, config, path), m_row(row) {
  m_device = &Port();
  m_clock_factor = row.frame.io_clock;
  m_trigger_source = kIoLine14D5.software_source;
  m_window.line_length = 510;
  m_window.width = 2448;
  m_window.height = 2048;
  m_window.min_frame = 2094;
  m_window.base_line = 396;
}

CModel14D5::~CModel14D5() = default;

HRESULT CModel14D5::OpenDevice() {
  OpenOutcome out;
  const HRESULT hr = RunOpen(*this, *m_frame.open, m_frame.chip_id, out);
  if (FAILED(hr)) return hr;
  m_version = out.version;
  if (out.io_clock != 0) m_clock_factor = out.io_clock;
  m_new_fpga = !out.old_fpga;
  return hr;
}

const OstrelResolution& CModel14D5::IndexSize() const {
  const auto& res = Cam::m_model->info.res;
  return res[index() < std::size(res) ? index() : 0];
}

Link12 CModel14D5::link() const {
  return {.index = index(), .deep = PlbIsHighDepth(), .usb3 = Usb3(), .new_fpga = m_new_fpga, .fpga_version = m_version};
}

uint32_t CModel14D5::GetCaps() {
  return CUsb::GetCaps() | (m_version >= kCapsVersion14D5 ? kCaps14D5 : 0);
}

// ---- Start and stop ----------------------------------------------------------------------------

HRESULT CModel14D5::InitSensor() {
  win::SleepMs(50);
  HRESULT hr = WriteRegister(this, 0x1002, 0x0001);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0))) return hr;
  if (FAILED(hr = SendPairs(StartPairs14D5()))) return hr;
  (void)SendPairs(ReadoutMode14D5(index()));
  const OstrelResolution& r = IndexSize();
  SetSensorWindow12(Port(), m_window, link(), r.width, r.height, 0, 0);
  if (FAILED(hr = SendPairs(RunPairs14D5()))) return hr;
  if (Trigger()) {
    (void)IoLineTriggerWriter(true);
    (void)CIoUsb::SetTriggerSource(m_trigger_source);
    win::SleepMs(5);
    (void)ostrel::StreamReset(*this);
    win::SleepMs(30);
  }
  return S_OK;
}

// The roster's stop form (sensor standby); its results are not looked at.
void CModel14D5::ShutdownCamera() {
  NoStepHooks none;
  (void)RunSteps(*this, none, StopForm(m_frame.stop_form));
}

// ---- Window, bandwidth, depth, region -----------------------------------------------------------

HRESULT CModel14D5::SetBandwidth(uint8_t percent, bool apply) {
  const HRESULT hr = SetBandwidth12(Port(), m_window, link(), kBand14D5, percent);
  if (FAILED(hr)) return hr;
  if (apply) (void)SetPrecise(m_precise);
  return S_OK;
}

// The deep flag is not looked at: the pipeline has switched the format already.
void CModel14D5::SetHighBitDepth(bool /*deep*/) {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)SetBandwidth(m_bandwidth, true);
}

RoiRect CModel14D5::AlignRoi(const RoiRect& rect) {
  const OstrelResolution& r = IndexSize();
  return AlignRegion(rect, {.column_step = 8, .row_step = 4, .min_width = 256, .min_height = 32, .snap_only = index() != 0},
                     int32_t(r.width), int32_t(r.height));
}

// All zero: the whole frame of the index. At index 0 the sensor counts rows from the
// bottom edge.
void CModel14D5::WriteRoiRegisters(const RoiRect& rect) {
  const OstrelResolution& full = IndexSize();
  const RoiRect g = RegionOrFrame(rect, full.width, full.height);
  const uint32_t y = index() == 0 ? full.height - uint32_t(g.bottom) : uint32_t(g.top);
  SetSensorWindow12(Port(), m_window, link(), uint32_t(g.right - g.left), uint32_t(g.bottom - g.top),
                    uint32_t(g.left), y);
  (void)SetBandwidth(m_bandwidth, true);
}

// ---- Exposure, gain, frame-rate bounds ------------------------------------------------------------

HRESULT CModel14D5::SetExpoTimeInternal(uint32_t time) {
  const Exposure14D5 e = ExposureOf14D5({.time_us = time,
                                         .line_length = line_length(),
                                         .precise = m_precise,
                                         .min_frame = min_frame(),
                                         .index = index(),
                                         .io_clock = m_clock_factor});
  OSTREL_TRACE("%s: vmax = %u, precise = %u, initlength = %u", "SetExpoTimeInternal", e.vmax, m_precise,
               line_length());
  return SendBulkPairs(ExposureList14D5(e));
}

HRESULT CModel14D5::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList14D5(gain)); }

uint32_t CModel14D5::GetMaxFrameRate() {
  return MaxPreciseOf(uint32_t(kFrameNumerator14D5), min_frame(), line_length());
}

uint32_t CModel14D5::GetMinFrameRate() { return MinPreciseOf(uint32_t(kFrameNumerator14D5), base_line(), 1048574); }

HRESULT CModel14D5::GetTemperature(int16_t* temperature) {
  return uncooled_a::GetTemperature121E(Port(), temperature);
}

// ---- Trigger, sequencer ------------------------------------------------------------------------------

HRESULT CModel14D5::IoLineTriggerWriter(bool on) { return SendPairs(TriggerSync14D5(on)); }

HRESULT CModel14D5::IoLineRearm() { return RearmTriggerLegacy(*this, m_new_fpga); }

void CModel14D5::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerModeLegacy(*this, kIoLine14D5, m_new_fpga); }

HRESULT CModel14D5::SoftwareTrigger(uint16_t count) { return TriggerFramesIoLine(*this, kIoLine14D5, count); }

HRESULT CModel14D5::SetSequencerMode(uint8_t mode) { return SetSequencerIoLine(*this, kIoLine14D5, mode); }

HRESULT CModel14D5::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const double t = time > kOffset14D5 ? double(time - kOffset14D5) : 0.0;
  return SendPairs(uncooled_a::SequencerExposureList(kIoLine14D5, step, ostrel::TicksOf(t, m_clock_factor)));
}

// The step, then (once selected) its gain code + 1.
HRESULT CModel14D5::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, kIoLine14D5.sequencer_step, uint16_t(step));
  if (FAILED(hr)) return hr;
  return WriteRegister(this, kIoLine14D5.step_gain, uint16_t(GainSteps(double(gain), kSteps01dB) + 1));
}

}  // namespace ostrel::models::uncooled_c
