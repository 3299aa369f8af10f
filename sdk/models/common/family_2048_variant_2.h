// The 2048 x 2048 cooled cameras of sensor variant 2: CCooledD02 (the later model, on
// register map 2) and CCooledD09 (the earlier one, on map 1). A line lasts 560 ticks of
// 50 MHz plus the timing extension E in ticks that the readout speed selects, and E is
// written to the camera too. The start trains the ADC link (acknowledged with 0x3B32;
// the earlier model polls ten times without restarting it), programs the window with its
// ring, the mode registers, the denoise control and the conversion gain. One class over
// two rows: the models' differences are their rows'.
//
// Not a row of CCooledD01 (family_2048_variant_1.h): the speed's extension E lengthens the
// line and is written to the camera, and the link training is acknowledged with 0x3B32.
// CCooledD07 (hdr_2048.h) is this variant with the ADC classes and HDR paths.
//
// Threads: as Family2048Model.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "models/common/family_2048_model.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

inline constexpr uint32_t kLineBase2 = 560;  // ticks a line before the extension

// ---- Arithmetic -------------------------------------------------------------------------

// E of a speed index by the record's bus, the resolution and the depth; speeds above 3
// are 3.
uint32_t ExtensionOf2(uint16_t speed, bool usb3, uint8_t resolution, bool deep);

struct Exposure2 {
  uint64_t ticks = 0;
  uint32_t lines = 0;  // L = t x clock / Lt rounded, at least 1 (0 from 2^32 lines on)
  uint32_t p = 0;      // Lt x (h + 12 - L), or Lt from h + 12 lines on
  uint64_t v = 0;      // Lt x (h + 1), the earlier model's frame timing word
};
Exposure2 ExposureOf2(uint32_t time_us, double clock, uint32_t line_ticks, uint16_t window_height);

// The ten exposure pairs on `map`'s line registers: the lines, the ticks (48 bits),
// frame timing word 1 (0 and P, or the earlier models' V) and word 2 (P).
HwList ExposureList2(const RegisterMap& map, const Exposure2& e, bool earlier);
// A sequencer step's seven pairs: the step index, then period `p`, the lines and the
// ticks' low 32 bits on `regs` (period hi, lo; lines hi, lo; ticks hi, lo).
HwList StepExposureList2(uint32_t step, std::span<const uint16_t> regs, uint32_t p, const Exposure2& e);

// The window's six pairs on `map`: the first row counted from 1, the readout 12 rows
// longer; resolution 1 reads twice the rows.
HwList WindowList2(const RegisterMap& map, uint16_t w, uint16_t h, uint16_t x, uint16_t y, bool binned);
// The later model's sequencer gain: the step index (its failure answered), 0xEC42 =
// fine + 1, 1 ms, 0xEC43 = coarse.
HRESULT WriteStepGain2(CUsb& usb, uint32_t step, uint32_t gain_percent);

// The gain words: 0x100B, 0x100A, 0x1009, 0x1007 by k = (gain - 100) / 50 (gains below
// 100 % as 100 %); the HDR conversion gain keeps the first three fixed.
HwList GainList2(uint32_t gain_percent, bool hdr);
struct StepGain2 {
  uint16_t fine = 0, coarse = 0;
  friend bool operator==(const StepGain2&, const StepGain2&) = default;
};
// A sequencer step's gain: fine + 1 and coarse by the same k.
StepGain2 StepGainOf2(uint32_t gain_percent);

// What the two models differ in besides the family's columns.
struct Variant2Row : FamilyRow {
  uint32_t caps = 0;
  uint16_t extension_register = 0;  // E as written: 0x1F0B or 0x8800
  uint16_t training_ack = 0;        // 0x1001 or 0x1041
  bool training_restarts = true;
  uint16_t denoise_at_start = 8;
  // Sequencer: period hi, lo; lines hi, lo; ticks hi, lo; gain fine, coarse.
  std::array<uint16_t, 8> sequencer{};
  bool earlier = false;  // CCooledD09: the V frame word, the gain step as one register list
};

class CCooledD02 : public Family2048Model<CCooledD02> {
 public:
  CCooledD02(const Variant2Row& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD02() override;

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
  HRESULT ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  // The frames register in a trigger mode, then the exposure again.
  HRESULT AfterCount(uint16_t count);

  uint32_t line_ticks() const { return extension() + kLineBase2; }

 private:
  const Variant2Row& m_v2;
};
using CCooledD09 = CCooledD02;

extern const Variant2Row kD02;
extern const Variant2Row kD09;

}  // namespace ostrel::models::cooled_d
