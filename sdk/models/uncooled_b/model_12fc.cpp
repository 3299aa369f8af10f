/*
 * Turns exposure time, gain, speed, conversion gain and window into register lists for CModel12FC
 * and sends them. InitSensor trains the link and then calls SetWindow, which stores the window,
 * reapplies the speed and ends with the exposure. The speed step stores the line extension, and
 * both exposure and sequencer lines are counted from that stored value, so a speed change has to
 * come before the exposure it affects. StartSensor and SetTriggerMode cover stream starts and
 * trigger modes.
 */
#include "models/uncooled_b/model_12fc.h"

#include <algorithm>

#include "base/sensor/sensor_service.h"
#include "base/usb/vendor_request.h"
#include "models/common/cm2804_driver.h"
#include "models/common/cmodel_isp_bodies.h"
#include "models/common/family_2048_variant_3.h"
#include "win/clock.h"

namespace ostrel::models::uncooled_b {

// Ten attempts of 30 ms each, the link restarted for 10 ms between them; no confirm word.
const SeriesRow kCModel12FC{.frame = onboard_isp::CModelFrameRow("CModel12FC"),
                            .training = {.start_wait_ms = 30, .restart_wait_ms = 10},
                            .initial_extension = 0};

// ---- Arithmetic ---------------------------------------------------------------------------

uint8_t GainToStep(uint16_t gain_percent) { return cooled_d::GainToStep(gain_percent); }

HwList GainList12FC(uint16_t gain_percent, bool low_cg) { return cooled_d::GainList3Earlier(gain_percent, low_cg); }

uint32_t LineExtension12FC(uint16_t level, bool usb3, bool deep, bool binned) {
  return cooled_d::ExtensionOf3(level, usb3, binned ? 1 : 0, deep);
}

uint32_t LinesOf12FC(uint32_t time_us, double clock, uint32_t extension) {
  return uncooled_a::RoundedLines(time_us, clock, extension + kLineBase12FC);
}

HwList ExposureList12FC(uint32_t lines) { return HwList().Fpga(0x7C00, lines >> 16).Fpga(0x7600, lines & 0xFFFF); }

HwList WindowList12FC(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned) {
  return cooled_d::WindowList3(w, h, x, y, binned, true);
}

// SetConversionGain reads this list by position, 0x104F first and 0x1048 second, so a new word may
// only go after these two.
HwList ConversionGainWords12FC(bool low_cg) {
  return HwList().Fpga(0x104F, low_cg ? 0x0715 : 0x0705).Fpga(0x1048, low_cg ? 0x2A : 0);
}

// ---- Driver -------------------------------------------------------------------------------

CModel12FC::CModel12FC(const SeriesRow& row, const ModelRecord* model, Implcfg* config, const std::string& path)
    : CIoSeries(row, model, config, path) {}

CModel12FC::~CModel12FC() = default;

HRESULT CModel12FC::InitSensor() {
  (void)WriteRegister(this, 0x0200, PlbIsHighDepth() ? 1 : 0);
  const uint8_t c = PlbGetCG();
  (void)SendPairs(ConversionGainWords12FC(c == 0).Fpga(0x1049, 0x2A00).Fpga(0x104C, 0x2A69));
  // The training applies (0x7200 = 1) once the link is up.
  const HRESULT trained = TrainLink();
  // A link that does not train ends the start here, before any window, resolution or mode is
  // written.
  if (FAILED(trained)) return trained;
  SetWindow(ResolutionSide(), ResolutionSide(), 0, 0);
  (void)WriteRegister(this, map().resolution, index());
  (void)WriteRegister(this, map().mode, 0);
  (void)WriteRegister(this, map().conversion_gain, c);
  (void)bSendInitCmd(Port(), nullptr);
  (void)DdrFlush();
  return WriteRegister(this, 0xEE00, 1);
}

void CModel12FC::SetWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y) {
  // The size is stored first because SetSpeedInternal, reached through SetSpeed below, computes
  // the transfer blocks from it.
  StoreWindow(w, h);
  (void)SendBulkPairs(WindowList12FC(w, h, x, y, binned()));
  (void)SetSpeed(m_speed, true);
  win::SleepMs(100);
  (void)WriteRegister(this, map().apply, 1);
  (void)CallExpoProcBoth();
}

// The extension is kept before the write: the exposure that follows uses it even when
// the write fails.
HRESULT CModel12FC::SetSpeedInternal(uint16_t level, bool /*force*/) {
  (void)SetTransferBlocks(window_width(), window_height());
  const uint32_t e = LineExtension12FC(level, Usb3(), PlbIsHighDepth(), binned());
  StoreExtension(int32_t(e));
  return WriteRegister(this, 0x8800, uint16_t(e + kLineBase12FC));
}

HRESULT CModel12FC::SetExpoTimeInternal(uint32_t time) {
  const uint32_t lines = LinesOf12FC(time, io_clock(), uint32_t(extension()));
  // Less than half a line rounds to 0 lines and is sent as 1: at extension 1040 a line is 1558
  // ticks, so that covers times up to about 37 us.
  return SendBulkPairs(ExposureList12FC(lines == 0 ? 1 : lines));
}

HRESULT CModel12FC::SetExpoGainInternal(uint16_t gain) { return SendBulkPairs(GainList12FC(gain, PlbGetCG() == 0)); }

HRESULT CModel12FC::SetConversionGain(int32_t gain) {
  (void)WriteRegister(this, map().conversion_gain, uint8_t(gain));
  // Only the low eight bits count: 0 selects the low conversion gain words, anything else the high
  // ones.
  const HwList words = ConversionGainWords12FC(uint8_t(gain) == 0);
  (void)WriteRegister(this, 0x1048, words.triples()[1].value);
  (void)WriteRegister(this, 0x104F, words.triples()[0].value);
  (void)CallExpoProcGain();
  return CallExpoProcBoth();
}

HRESULT CModel12FC::StartSensor() {
  if (!Trigger()) {
    (void)SetExpoTimeInternal(100);
    win::SleepMs(5);
    (void)CallExpoProcBoth();
    return S_OK;
  }
  // Frames are stopped before the source is chosen and one frame is armed. Of these steps only
  // this one and the final flush have their failure answered.
  const HRESULT hr = FramesAndApply(0);
  if (FAILED(hr)) return hr;
  (void)CallExpoProcBoth();
  (void)SetTriggerSource(kSeriesSoftwareSource);
  ArmOneFrame();
  win::SleepMs(5);
  return DdrFlush();
}

// With true, external trigger is armed as well; CModel12FE passes false and leaves it stopped.
void CModel12FC::SetTriggerMode(uint8_t /*previous*/) { SwitchTriggerMode(true); }

HRESULT CModel12FC::SetSequencerExpoTime(uint32_t step, uint32_t time) {
  const uint32_t lines = LinesOf12FC(time, io_clock(), uint32_t(extension()));
  return SendBulkPairs(HwList().Fpga(0xEC52, step).Fpga(0xEC41, lines >> 16).Fpga(0xEC42, lines & 0xFFFF));
}

HRESULT CModel12FC::SetSequencerGain(uint32_t step, uint32_t gain) {
  // Clamped before narrowing, since 65636 would otherwise wrap to 100 and select step 1 instead of
  // 7.
  const uint16_t g = uint16_t(std::min<uint32_t>(gain, 0xFFFF));
  return SendBulkPairs(HwList().Fpga(0xEC52, step).Fpga(0xEC40, GainToStep(g) + 1u));
}

}  // namespace ostrel::models::uncooled_b
