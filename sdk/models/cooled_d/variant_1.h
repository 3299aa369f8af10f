// The 2048 x 2048 cooled cameras of sensor variant 1, CCooledD01 (the later model) on
// register map 1: a line of a fixed 534 ticks of 50 MHz; slower readout speeds add whole
// lines to the frame (the timing extension E). The start trains the ADC link, programs
// the window with its ring, the mode registers, the conversion gain and the denoise
// bypass; exposure counts lines and writes the trigger block's times in ticks.
//
// Threads: as Family2048Model.
#pragma once

#include <cstdint>
#include <string>

#include "models/cooled_d/family_2048_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr uint32_t kLine1 = 534;  // ticks a line

// ---- Arithmetic -------------------------------------------------------------------------

// The timing extension of a speed index: lines added to the frame, by the record's bus
// and the resolution (doubled at high depth without USB 3); speeds above 3 are 3.
uint32_t ExtensionOf1(uint16_t speed, bool usb3, uint8_t resolution, bool deep);

struct Exposure1 {
  uint64_t ticks = 0;  // t x clock, truncated
  uint32_t lines = 0;  // L, at least 1
  uint32_t frame_extension = 0;  // X
  uint32_t rest = 0;             // R
  uint32_t p = 0, q = 0;
};
// L = (t x 50 + 267) / 534; below 2048 lines X = E and R = 2048 - L, else X = R =
// E + 2048 - L (0 from E + 2048 lines on); P = (R + 1) x 534; Q = (E + 2048) x 534 below
// version 0x0408, else P.
Exposure1 ExposureOf1(uint32_t time_us, double clock, uint32_t extension, uint16_t version);
// The 11 exposure pairs: 0x7800, the lines, the ticks, frame timing words 1 and 2.
HwList ExposureList1(const Exposure1& e);
// A sequencer step's seven pairs: P from X, the lines, the low 32 bits of the ticks.
HwList StepExposureList1(uint32_t step, const Exposure1& e);
// The window's six pairs; resolution 1 reads twice the rows.
HwList WindowList1(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned);

// ---- Driver ------------------------------------------------------------------------------

class CCooledD01 : public Family2048Model<CCooledD01> {
 public:
  static constexpr uint32_t kCaps = 0x30000023;

  CCooledD01(const FamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD01() override;

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT StartSensor() override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;

  // ---- What the family calls ---------------------------------------------------------
  HRESULT InitSensor();
  HRESULT ResolutionRoutine();
  HRESULT ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  // After a count of frames a trigger: the frames register in a trigger mode.
  HRESULT AfterCount(uint16_t count);
};

extern const FamilyRow kD01;

}  // namespace ostrel::models::cooled_d
