#include "models/common/model_1359.h"

#include <algorithm>

#include "base/sensor/isp_registers.h"
#include "models/frame/frame_math.h"
#include "models/common/uncooled_c_frame_rows.h"

namespace ostrel::models::uncooled_d {

uint32_t TriggerFrameLines1359(uint8_t index, uint32_t window_h) {
  ExposureInputs in;
  in.window_height = window_h;
  in.resolution = index;
  return ReadoutBase(kExposure1359, in);
}

uint32_t StrobeDelayTicks1359(bool trigger, uint32_t shutter, uint32_t line_length, uint32_t us) {
  return StrobeDelay0Ticks(uncooled_a::kSensorClock541a, uncooled_a::kIoLine541a.ticks_per_us, trigger, shutter,
                           line_length, us);
}

uint32_t StrobeDurationTicks1359(bool trigger, uint32_t frame_lines, uint32_t line_length, uint32_t us) {
  return StrobeDelay1Ticks(uncooled_a::kSensorClock541a, uncooled_a::kIoLine541a.ticks_per_us, trigger, frame_lines,
                           line_length, us);
}

HwList ReadoutModeList1359(const Row1359& row, uint8_t index, bool skipping) {
  if (index < 2 || row.mode_index2.empty()) return uncooled_a::ReadoutModeList541a(row, index, skipping);
  uncooled_a::Row541a own = row;
  own.mode_reduced = row.mode_index2;
  return uncooled_a::ReadoutModeList541a(own, index, skipping);
}

// ---- Rows ----------------------------------------------------------------------------------

namespace {

// The design's row under this model's frame row (open O2 on 0x541A, trailer F1, stop S1),
// with this family's exposure rule.
Row1359 Compose1359(const uncooled_a::Row541a& design, std::string_view label) {
  Row1359 r;
  static_cast<uncooled_a::Row541a&>(r) = design;
  r.frame = uncooled_c::RequireFrameRow(label);
  r.frame.caps = uncooled_a::kCaps541a;
  r.exposure = kExposure1359;
  return r;
}

}  // namespace

const Row1359& RowCPid1359() {
  static const Row1359 row = Compose1359(uncooled_a::kUa22, "CPid1359");
  return row;
}

const Row1359& RowCPid135B() {
  static const onboard_isp::RowIoLineIsp from_0300 = [] {
    onboard_isp::RowIoLineIsp r = onboard_isp::kOc25;
    for (onboard_isp::ReducedWindowIsp541a& w : r.window.reduced) w.yadd = kCropRowFrom0300;
    return r;
  }();
  static const Row1359 row = [] {
    Row1359 r = Compose1359(onboard_isp::kOc25, "CPid135B");
    r.ring_from_0300 = RingForm::kB;
    r.colour = &onboard_isp::kOc25;
    r.colour_0300 = &from_0300;
    return r;
  }();
  return row;
}

// ---- Driver --------------------------------------------------------------------------------

CPid1359::CPid1359(const Row1359& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CUa541a(row, model, config, path), m_row1359(row) {}

CPid1359::~CPid1359() = default;

const onboard_isp::RowIoLineIsp& CPid1359::Colour() const {
  return version() >= 0x0300 ? *m_row1359.colour_0300 : *m_row1359.colour;
}

uncooled_a::Exposure541aInputs CPid1359::Inputs(uint32_t time) const {
  uncooled_a::Exposure541aInputs in = CUa541a::Inputs(time);
  in.strobe_delay_us = strobe_delay();
  in.strobe_duration_us = strobe_duration();
  return in;
}

// High half, then low; a failed high half is answered without the low one.
HRESULT CPid1359::WriteTicks(uint16_t high, uint32_t ticks) {
  const HRESULT hr = WriteRegister(this, high, ticks >> 16);
  return FAILED(hr) ? hr : WriteRegister(this, uint16_t(high + 1), ticks & 0xFFFF);
}

HRESULT CPid1359::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_delay.store(us, std::memory_order_relaxed);
  return WriteTicks(0xEC1C, StrobeDelayTicks1359(Trigger(), start_line(), line_length(), us));
}

HRESULT CPid1359::SetStrobeDuration(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_duration.store(us, std::memory_order_relaxed);
  return WriteTicks(0xEC20, StrobeDurationTicks1359(Trigger(), frame_length(), line_length(), us));
}

IspStateList CPid1359::GetIspState() {
  return colour() ? onboard_isp::IspStateOf(m_row1359.colour->isp_state) : CUa541a::GetIspState();
}

HRESULT CPid1359::SetBinSkipMode(int32_t mode) {
  return colour() ? Cam::SetBinSkipMode(mode) : CUa541a::SetBinSkipMode(mode);
}

HwList CPid1359::ReadoutModeList() const {
  return colour() ? onboard_isp::ReadoutModeListIsp541a(Colour(), index())
                  : ReadoutModeList1359(m_row1359, index(), skipping());
}

// Colour: the sensor reads the whole width and crops rows, the FPGA crops the columns;
// the page words written one by one before the binned list.
void CPid1359::SendWindow(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (!colour()) return CUa541a::SendWindow(w, h, x, y);
  const onboard_isp::WindowListsIsp541a lists = onboard_isp::SensorWindowIsp541a(Colour(), index(), w, h, x, y);
  for (const HwTriple& t : lists.apart.triples()) (void)WriteRegister(this, t.reg, t.value);
  (void)Send(lists.list);
}

HRESULT CPid1359::SendTableD(std::span<const HwTriple> table_d) {
  const HRESULT hr = CUa541a::SendTableD(table_d);
  if (FAILED(hr) || !colour()) return hr;
  const onboard_isp::IspCodes codes = onboard_isp::kCodesIoLineIsp;
  return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), codes.bayer, codes.demosaic);
}

void CPid1359::StillExposure(uint32_t time) {
  if (!colour()) return CUa541a::StillExposure(time);
  (void)CallExpoProcBoth();
}

void CPid1359::StillEnd(uint8_t still, uint8_t raw) {
  if (colour()) (void)ostrel::IspEn(Port(), still == 0 || raw == 0);
}

}  // namespace ostrel::models::uncooled_d
