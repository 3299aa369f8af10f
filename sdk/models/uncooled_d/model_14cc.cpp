#include "models/uncooled_d/model_14cc.h"

#include <algorithm>
#include <array>

#include "base/sensor/isp_registers.h"
#include "models/common/io_family_timing.h"
#include "models/common/io_line_isp.h"
#include "models/common/onboard_isp.h"
#include "models/common/uncooled_c_frame_rows.h"
#include "models/common/model_150f.h"
#include "models/common/model_1359.h"

namespace ostrel::models::uncooled_d {

namespace {

// The colour camera's processor codes and its ISP state record (six entries, four set).
constexpr onboard_isp::IspCodes kCodes14ce{4, 2};
constexpr onboard_isp::IspStateRow kIspState14ce{.count = 6, .set_words = 4};

uncooled_c::Row1522 Compose14cc(std::string_view label) {
  uncooled_c::Row1522 r;
  r.frame = uncooled_c::RequireFrameRow(label);
  r.frame.caps = uncooled_c::kCaps1522;
  return r;
}

}  // namespace

// ---- Rows ----------------------------------------------------------------------------------

// Built on first use: the frame rows and start groups live in another folder.
const uncooled_c::Row1522& RowCPid14CC() {
  static const uncooled_c::Row1522 row = Compose14cc("CPid14CC");
  return row;
}

// 1522's timing group with page 2 0x36 = 0xC0 last; its run group with 0xEC32 = 1 added.
const uncooled_c::Row1522& RowCPid14CE() {
  static const auto timing = [] {
    const std::span<const HwTriple> t = uncooled_c::StartTiming1522();
    std::array<HwTriple, 7> a{};
    std::copy(t.begin(), t.end(), a.begin());
    a.back() = uncooled_c::BridgeTriple(2, 0x36, 0xC0);
    return a;
  }();
  static const auto run = [] {
    const std::span<const HwTriple> t = uncooled_c::StartRun1522();
    std::array<HwTriple, 5> a{};
    std::copy(t.begin(), t.end(), a.begin());
    a.back() = {kTargetFpga, 0xEC32, 1};
    return a;
  }();
  static const uncooled_c::Row1522 row = [] {
    uncooled_c::Row1522 r = Compose14cc("CPid14CE");
    r.timing = timing;
    r.run = run;
    return r;
  }();
  return row;
}

// ---- Arithmetic ----------------------------------------------------------------------------

HwList ReadoutMode14ce(uint8_t resolution) {
  if (resolution < 2) return uncooled_c::ReadoutModeList1522(resolution);
  HwList l;
  uncooled_a::Page(l, 2, 0x0D, 0x11);
  uncooled_a::Page(l, 5, 0x00, 0x00);
  return l.Fpga(0x0400, 3).Fpga(0x0D00, 1).Fpga(0x0E00, 1);
}

// Full frame: the sensor window and the FPGA's start (2, 11). Binned: the sensor reads the
// resolution's whole image and the FPGA crops; at 4 x 4 it is given the 2 x 2 window
// (width / 2, twice the height and offsets), which the camera halves while 0x0E00 = 1.
HwList Window14ce(uint8_t resolution, uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  HwList l;
  if (resolution == 0) {
    uncooled_a::SensorWindow5(l, w, h, x, y);
    return l.Fpga(0x0800, w >> 2).Fpga(0x0900, h).Fpga(0x0A00, 2).Fpga(0x0B00, 11);
  }
  const uint32_t s = resolution == 1 ? 2 : 1;
  const uint32_t f = resolution == 1 ? 1 : 2;
  return l.Fpga(0x0800, w >> s).Fpga(0x0900, h * f).Fpga(0x0A00, (x >> s) + 1).Fpga(0x0B00, y * f + 11);
}

uint32_t LineLengthBase14ce(bool usb3, uint8_t resolution, bool deep) {
  using P = uncooled_c::Packing1522;
  return uncooled_c::LineLengthBase1522(usb3, resolution, deep ? P::kTwoBytes : P::kOneByte, deep);
}

HwList ExposureList14ce(const uncooled_c::Exposure1522& e) {
  HwList l = uncooled_c::ExposureList1522(e);
  return l.Fpga(0xEC30, e.shutter_line >> 16).Fpga(0xEC31, e.shutter_line & 0xFFFF);
}

// ---- Driver --------------------------------------------------------------------------------

CPid14CE::CPid14CE(const uncooled_c::Row1522& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CModel1522(row, model, config, path) {}

CPid14CE::~CPid14CE() = default;

HwList CPid14CE::ReadoutModeList() const { return ReadoutMode14ce(Resolution()); }

HwList CPid14CE::WindowList(uint32_t w, uint32_t h, uint32_t x, uint32_t y) const {
  return Window14ce(Resolution(), w, h, x, y);
}

uint32_t CPid14CE::LineLengthBase() const { return LineLengthBase14ce(Usb3(), Resolution(), PlbIsHighDepth()); }

// The ring rows in one list, then the line blocks one by one; the last write answers.
HRESULT CPid14CE::ConfigDdrFrames(uint32_t w, uint32_t h) {
  const Ring ring = ComputeRing(RingForm::kB, {.width = w, .height = h, .deep = PlbIsHighDepth(), .realtime = Realtime()});
  m_ring_count = ring.count;
  (void)Send(ring.bulk);
  HRESULT hr = S_OK;
  for (const auto& pair : ring.packing) {
    if (pair) hr = WriteRegister(this, (*pair)[0], (*pair)[1]);
  }
  return hr;
}

HRESULT CPid14CE::SendExposure(const uncooled_c::Exposure1522& e) {
  m_shs.store(e.shutter_line, std::memory_order_relaxed);
  m_vmax.store(e.frame_lines, std::memory_order_relaxed);
  return Send(ExposureList14ce(e));
}

HRESULT CPid14CE::AfterRun() {
  return IspInit(Port(), onboard_isp::IspEnableDecision(Cam::m_config), kCodes14ce.bayer, kCodes14ce.demosaic);
}

// The processor off while a raw still is taken.
void CPid14CE::StillEnd(uint8_t still, uint8_t flag) { (void)ostrel::IspEn(Port(), still == 0 || flag == 0); }

IspStateList CPid14CE::GetIspState() { return onboard_isp::IspStateOf(kIspState14ce); }

// High half, then low; a refused high half is answered without the low one.
HRESULT CPid14CE::WriteTicks14ce(uint16_t high, uint32_t ticks) {
  const HRESULT hr = WriteRegister(this, high, ticks >> 16);
  return FAILED(hr) ? hr : WriteRegister(this, uint16_t(high + 1), ticks & 0xFFFF);
}

HRESULT CPid14CE::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_delay.store(us, std::memory_order_relaxed);
  return WriteTicks14ce(0xEC1C, StrobeDelayTicks1359(Trigger(), shutter_line(), line_length(), us));
}

HRESULT CPid14CE::SetStrobeDuration(int32_t microseconds) {
  const uint32_t us = uint32_t(std::max(microseconds, 0));
  m_strobe_duration.store(us, std::memory_order_relaxed);
  return WriteTicks14ce(0xEC20, StrobeDurationTicks1359(Trigger(), frame_lines(), line_length(), us));
}

}  // namespace ostrel::models::uncooled_d
