// The 2048 x 2048 cooled cameras of sensor variant 3: CCooledD03 (the later model, on
// register map 2) and CCooledD10 (the earlier one, on map 1). The FPGA times the sensor
// from 25 MHz; a line lasts 518 ticks plus the timing extension E that the readout speed
// selects, and E + 518 is written to the camera. The gain is one of seven analogue
// steps. The start trains the ADC link (no acknowledge word, longer waits than the
// other variants), programs the window with its ring, the mode registers and the
// conversion gain; a trigger mode is primed with one short software-triggered frame
// unless the camera reports it primed already. One class over two rows: the models'
// differences are their rows'.
//
// Not a row of CCooledD02 (family_2048_variant_2.h): the sensor timed from 25 MHz with the
// sum 518 + E written, a gain of seven analogue steps, a link training without acknowledge,
// and a trigger mode primed by one short software-triggered frame.
//
// Threads: as Family2048Model.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "models/common/family_2048_model.h"
#include "models/common/family_2048_variant_2.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr uint32_t kLineBase3 = 518;      // ticks a line before the extension
inline constexpr uint32_t kStepLineBase3 = 560;  // the sequencer's period counts 560
// The trigger block read back: the engine's switch (non-zero: no priming frame) and the
// frames per trigger in force.
inline constexpr uint16_t kPrimedRegister = 0xEA00;
inline constexpr uint16_t kCountReadBack = 0xEA03;

// ---- Arithmetic -------------------------------------------------------------------------

// E of a speed index by the record's bus, the resolution and the depth; speeds above 3
// are 3.
uint32_t ExtensionOf3(uint16_t speed, bool usb3, uint8_t resolution, bool deep);

// The later model's exposure: L = (t x clock - 237) / Lt rounded (negative or 2^32 and
// more as 0), at least 1; P = 2 x Lt x (h + 72 - L) below h + 12 lines, else 2 x Lt x 61.
// The earlier model's is ExposureOf2 over its own line.
Exposure2 ExposureOf3(uint32_t time_us, double clock, uint32_t line_ticks, uint16_t window_height);
// A sequencer step's period: (E + 560) x (h + 12 - L), or E + 560 from h + 12 lines on.
uint32_t StepPeriodOf3(uint32_t extension, uint32_t lines, uint16_t window_height);

// The analogue gain step of a gain: 1 below 249 %, 2 below 368, 3 below 370, 5 up to
// 494, 6 up to 724, 7 above.
uint8_t GainToStep(uint16_t gain_percent);
// The later model's: 4 for gains up to 128 %, else GainToStep.
uint8_t GainToStepC(uint16_t gain_percent);
// The later model's gain words 0x100C / 0x100D (fixed in the HDR conversion gain).
HwList GainList3(uint16_t gain_percent, bool hdr);
// The earlier model's, over the base of its conversion gain (0x24C0 low, else 0x2000).
HwList GainList3Earlier(uint16_t gain_percent, bool low_cg);
// The window's six pairs. The later model counts rows from 0 with the readout three
// rows lower and 13 longer, doubled binned; the earlier one reads half the rows plus 7
// unbinned and the rows plus 7 binned, four rows lower.
HwList WindowList3(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned, bool earlier);

// ---- Driver ------------------------------------------------------------------------------

// What the two models differ in besides the family's columns.
struct Variant3Row : FamilyRow {
  uint32_t caps = 0;
  uint16_t extension_register = 0;  // E + 518 as written: 0x1F0B or 0x8800
  // Sequencer: period hi, lo; lines hi, lo; ticks hi, lo; gain.
  std::array<uint16_t, 7> sequencer{};
  uint32_t priming_us = 50;  // the priming frame's exposure
  bool earlier = false;      // CCooledD10: its ADC set-up, window, exposure, gain and pulse
};

class CCooledD03 : public Family2048Model<CCooledD03> {
 public:
  CCooledD03(const Variant3Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD03() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the family calls ---------------------------------------------------------
  HRESULT InitSensor();
  HRESULT ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT AfterCount(uint16_t count) { return FramesThenExposure(count); }

  uint32_t line_ticks() const { return extension() + kLineBase3; }

 private:
  Exposure2 ExposureOf(uint32_t time) const;
  // The software pulse 0, 1, 0 (the earlier model's one write at a time, to the first
  // failure).
  HRESULT Pulse();
  // The priming frame on its short exposure: one frame a trigger, fired by the software
  // pulse (the software source written first where `software_source`, unstored).
  void Prime(bool software_source);

  const Variant3Row& m_v3;
};
using CCooledD10 = CCooledD03;

extern const Variant3Row kD03;
extern const Variant3Row kD10;

}  // namespace ostrel::models::cooled_d
