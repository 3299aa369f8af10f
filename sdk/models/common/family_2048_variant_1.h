// The 2048 x 2048 cooled cameras of sensor variant 1 on register map 1, CCooledD01 (the
// later model) and CCooledD08 (the earlier one, which also drives FPGA builds below
// version 0x0400): a line of a fixed 534 ticks of 50 MHz; slower readout speeds add whole
// lines to the frame (the timing extension E). The start trains the ADC link, programs
// the window with its ring, the mode registers, the conversion gain and the denoise
// bypass; exposure counts lines and writes the trigger block's times in ticks. One class
// over two rows: the earlier model's differences are its row's.
//
// Not a row of CCooledD02 (family_2048_variant_2.h), the same anatomy: this line is fixed
// and a slower speed adds whole lines to the frame, where variant 2 stretches the line by E
// and writes E to the camera; the denoise bypass and link training follow this sensor.
//
// Threads: as Family2048Model.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/family_2048_model.h"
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
// version 0x0408, else P. The earlier model counts P = (X + 1) x 534 and Q over the
// whole frame whatever the version.
Exposure1 ExposureOf1(uint32_t time_us, double clock, uint32_t extension, uint16_t version, bool earlier = false);
// The 11 exposure pairs: 0x7800, the lines, the ticks, frame timing words 1 and 2.
HwList ExposureList1(const Exposure1& e);
// The earlier model's: the frame extension and lines, then the trigger block's eight
// pairs, or on FPGA builds below 0x0400 only the low 32 bits of the ticks.
HwList LinesList1(const Exposure1& e);
HwList TimesList1(const Exposure1& e, bool old_fpga);
// A sequencer step's seven pairs: P from X, the lines, the low 32 bits of the ticks;
// FPGA builds below 0x0400 take the lines alone.
HwList StepExposureList1(uint32_t step, const Exposure1& e, bool old_fpga = false);
// The frame timing of FPGA builds below 0x0400: ((height + 1) x 28000) / clock.
uint32_t OldFrameTiming1(uint16_t window_height, double clock);
// The window's six pairs; resolution 1 reads twice the rows.
HwList WindowList1(uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned);

// ---- Driver ------------------------------------------------------------------------------

// What the two models of the variant differ in besides the family's columns.
struct Variant1Row : FamilyRow {
  uint16_t adc_104a = 0xA0F5;
  uint16_t adc_1049 = 0x807C;
  bool earlier = false;  // CCooledD08: FPGA builds below 0x0400 supported, its exposure form
};

class CCooledD01 : public Family2048Model<CCooledD01> {
 public:
  static constexpr uint32_t kCaps = 0x30000023;

  CCooledD01(const Variant1Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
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
  HRESULT SetRealtime(uint8_t mode) override;

  // ---- What the family calls ---------------------------------------------------------
  HRESULT InitSensor();
  HRESULT ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  // After a count of frames a trigger: the frames register in a trigger mode (on FPGA
  // builds below 0x0400 the exposure again).
  HRESULT AfterCount(uint16_t count);

  // The earlier model on an FPGA build below 0x0400.
  bool OldFpga() const { return m_v1.earlier && version() < 0x0400; }

 private:
  const Variant1Row& m_v1;
};
// The earlier model is the same class over its own row.
using CCooledD08 = CCooledD01;

extern const Variant1Row kD01;
extern const Variant1Row kD08;

}  // namespace ostrel::models::cooled_d
