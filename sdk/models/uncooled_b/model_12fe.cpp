/*
 * Computes exposure lines and frame blanking for CModel12FE and drives its sensor with them. The
 * line length is fixed, so SetSpeedInternal only stores an extension, and SetExpoTimeInternal
 * later turns it into blanking; a new speed has no effect on the sensor until an exposure is
 * written. SetWindow keeps that order by storing the window, setting the speed and ending with the
 * exposure. InitSensor runs it once the link has trained, and StartSensor arms a frame only in a
 * trigger mode.
 */
#include "models/uncooled_b/model_12fe.h"

#include <algorithm>

#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048_variant_1.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kRows12FE = 2048;  // rows a frame reads before blanking

// Line extensions [level]: USB 3; otherwise high depth full and binned, 8-bit full and
// binned.
constexpr int32_t kExtensionUsb312FE[4] = {5000, 2000, 1000, 0};
// Outer index is the level, inner index is 0 or 2 for depth plus 1 when binned: level 2 at 8-bit
// binned reads [2][3] = 992.
constexpr int32_t kExtension[4][4] = {
    {20000, 7936, 9000, 3968}, {15000, 3968, 7000, 1984}, {12000, 1984, 5200, 992}, {9000, 992, 3600, 16}};

}  // namespace

const SeriesRow kCModel12FE{.frame = onboard_isp::CModelFrameRow("CModel12FE")};

// ---- Arithmetic ---------------------------------------------------------------------------

Exposure12FE ExposureOf12FE(uint32_t time_us, double clock, int32_t extension) {
  Exposure12FE e;
  e.lines = uncooled_a::RoundedLines(time_us, clock, kLineTicks12FE);
  // A negative extension counts as 0. The signed 64-bit type lets x - lines go below zero before
  // the rows are added back.
  const int64_t x = std::max<int32_t>(extension, 0);
  if (e.lines < kRows12FE) {
    e.blanking = uint32_t(x);
    e.lines = std::max<uint32_t>(e.lines, 1);
  } else if (e.lines < x + kRows12FE) {
    // Lines and blanking together stay at E + 2048 here, so a longer exposure uses up the blanking
    // first. With E 16, 24445 us is 2060 lines and leaves 16 - 2060 + 2048 = 4. From 2064 lines
    // on, the blanking keeps its default of 0.
    e.blanking = uint32_t(x - e.lines + kRows12FE);
  }
  return e;
}

HwList ExposureList12FE(const Exposure12FE& e) {
  return HwList().Fpga(0x7800, e.blanking).Fpga(0x7C00, e.lines >> 16).Fpga(0x7600, e.lines & 0xFFFF);
}

HwList StepExposureList12FE(uint32_t step, uint32_t time_us, double clock) {
  const uint32_t lines = uncooled_a::RoundedLines(time_us, clock, kLineTicks12FE);
  return HwList().Fpga(0xEC52, step).Fpga(0xEC41, lines >> 16).Fpga(0xEC42, lines & 0xFFFF);
}

int32_t LineExtension12FE(uint16_t level, bool usb3, bool deep, bool binned) {
  const size_t i = std::min<size_t>(level, 3);
  // On USB 3 depth and binning play no part.
  if (usb3) return kExtensionUsb312FE[i];
  return kExtension[i][(deep ? 0 : 2) + (binned ? 1 : 0)];
}

// ---- Driver -------------------------------------------------------------------------------

CModel12FE::CModel12FE(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CIoSeries(row, model, config, path) {}

CModel12FE::~CModel12FE() = default;

HRESULT CModel12FE::InitSensor() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  (void)WriteRegister(this, 0x104F, 0x7CC7);
  // The training applies (0x7200 = 1) once the link is up.
  const HRESULT trained = TrainLink();
  if (FAILED(trained)) return trained;
  SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  (void)WriteRegister(this, map().resolution, index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, map().conversion_gain, uint16_t(PlbGetCG()));
  (void)bSendInitCmd(Port(), nullptr);
  return WriteRegister(this, 0xEE00, 1);
}

void CModel12FE::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // Stored before SetSpeed, whose SetSpeedInternal reads the size back for the transfer blocks.
  StoreWindow(w, h);
  (void)SendPairs(cooled_d::WindowList1(w, h, x, y, binned()));
  (void)SetSpeed(m_speed, true);
  win::SleepMs(100);
  (void)WriteRegister(this, map().apply, 1);
  (void)CallExpoProcBoth();
}

// Nothing is written: the next exposure carries the extension as blanking.
HRESULT CModel12FE::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks(window_width(), window_height());
  StoreExtension(LineExtension12FE(level, Usb3(), PlbIsHighDepth(), binned()));
  return S_OK;
}

HRESULT CModel12FE::SetExpoTimeInternal(uint32_t time) {
  return SendBulkPairs(ExposureList12FE(ExposureOf12FE(time, io_clock(), extension())));
}

HRESULT CModel12FE::SetExpoGainInternal(uint16_t gain) {
  const bool hdr = PlbGetCG() == 2;
  const HRESULT hr = SendBulkPairs(GainList12FE(gain, hdr));
  // In HDR any success code is answered as plain S_OK, while failures pass through unchanged.
  return hdr && SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT CModel12FE::StartSensor() {
  if (!Trigger()) return S_OK;
  HRESULT hr = FramesAndApply(0);
  if (FAILED(hr)) return hr;
  (void)CallExpoProcBoth();
  // A source that cannot be set ends the start before a frame is armed.
  if (FAILED(hr = SetTriggerSource(kSeriesSoftwareSource))) return hr;
  ArmOneFrame();
  win::SleepMs(5);
  return DdrFlush();
}

void CModel12FE::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(false); }

HRESULT CModel12FE::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  return SendPairs(StepExposureList12FE(step, time, io_clock()));
}

HRESULT CModel12FE::SetSequencerGain(uint32_t step, uint32_t gain) {
  const HRESULT hr = WriteRegister(this, 0xEC52, uint16_t(step));
  // Without its step selected, the gain must not be written, as 0xEC40 carries no step number.
  if (FAILED(hr)) return hr;
  // Gain 200 has code 7 and is written as 8; the clamp keeps large gains from wrapping to small
  // ones.
  return WriteRegister(this, 0xEC40, uint16_t(GainToCodeTable(uint16_t(std::min<uint32_t>(gain, 0xFFFF))) + 1));
}

}  // namespace ostrel::models::uncooled_b
