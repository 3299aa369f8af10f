// The high-dynamic-range 2048 x 2048 cooled camera CCooledD07: sensor variant 2 on
// register map 2 with an ADC that converts in an 11-bit or a 12-bit class (RAW8, RAW11
// and HDR11HL are the 11-bit class, every other format the 12-bit one), HDR formats with
// the HDR conversion gain, HDR k/b coefficients and a separate HDR gain pair, a low-noise
// mode, a global-reset shutter and ADC calibration read from the camera's EEPROM at the
// start. A line lasts 330 ticks (11-bit class) or 560 ticks of 50 MHz plus the timing
// extension E. Its lists go as bulk triple requests; the ring counts 16-bit words.
// Changing the format between the classes retrains the ADC link with the stream paused.
//
// Not a row of CCooledD02 (family_2048_variant_2.h), the same sensor variant and map: the
// ADC class by format with its own line (330 or 560 ticks), the HDR gain and k / b, low
// noise, global reset and the EEPROM calibration are its own. uncooled_f's CPid149F runs
// these bodies without the cooler.
//
// Threads: as Family2048Model.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/family_2048_model.h"
#include "models/common/family_2048_variant_2.h"
#include "models/frame/hw_list.h"

namespace ostrel::models::cooled_d {

enum class AdcClass : uint8_t { k11 = 11, k12 = 12 };

inline constexpr uint8_t kFormatRaw8 = 0, kFormatRaw12 = 2, kFormatRaw11 = 13;
inline constexpr uint8_t kFormatHdr11 = 16, kFormatHdr12 = 17;
inline constexpr uint32_t kEepromSignatureAt = 72;  // 0x4B 0x4B 0x4A: the calibration follows
inline constexpr uint32_t kEepromCalibrationAt = 75;
inline constexpr uint16_t kCalibrationRegisters = 0x1F30;  // 16 of them

// ---- Arithmetic -------------------------------------------------------------------------

// The ADC class of a pixel-format index.
AdcClass ClassOf(uint8_t format);
// The HDR formats "HDR8HL" to "HDR14HL" (14 to 18).
bool IsHdrFormat(uint8_t format);
// The line base of a class: 330 ticks (11-bit) or 560.
uint16_t LineBaseOf(AdcClass c);
// E of a speed index by the record's bus, the resolution, the depth and the class;
// speeds above 3 are 3.
uint32_t ExtensionOf7(uint16_t speed, bool usb3, uint8_t resolution, bool deep, AdcClass c);
// The twelve ADC set-up words of a class (0x1008 of the 11-bit class by HDR), 0x1F10
// last.
HwList AdcSetupList7(AdcClass c, bool hdr);

struct GainState7 {
  AdcClass adc = AdcClass::k12;
  bool hdr = false;
  bool low_noise = false;
  bool global_reset = false;
};
// The four gain words 0x100B, 0x100A, 0x1009, 0x1007 by the steps of variant 2's
// sequencer gain (gains below 100 % as 100 %): fixed in an HDR format unless low noise
// is on without the global reset in the 12-bit class; coarse held at 34 with low noise.
HwList GainList7(uint16_t gain_percent, const GainState7& s);
// The HDR gain pair's four words.
HwList HdrGainList7(uint16_t first, uint16_t second, AdcClass c);
// 0x1F0C = k x 1.28, 0x1F0D = b x 3.33 in the 11-bit class, else b.
HwList HdrKbList7(uint16_t k, uint16_t b, AdcClass c);
// The low-noise words of a class: the 11-bit class only the conversion gain and 0x0F00;
// the 12-bit class with the ADC words of low noise (on and no global reset) or of the
// global-reset switch.
HwList LowNoiseList7(AdcClass c, bool low_noise, bool global_reset, uint8_t conversion_gain);
// The global-reset words of the 12-bit class.
HwList GlobalResetList7(bool on);

// The HDR board's settings beside its cooler: map 2 with its lists as bulk triples and
// the ring in words, 50 MHz, the speed's first extension 16, regions on 16 columns and at
// least 128 x 16. A camera on the same board without the cooler takes them alone.
void HdrBoardSettings(FamilyRow& row);

// ---- Driver ------------------------------------------------------------------------------

class CCooledD07 : public Family2048Model<CCooledD07> {
 public:
  CCooledD07(const FamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CCooledD07() override;

  // ---- What PlUsb takes from the sensor class ----------------------------------------
  // The open; the HDR11HL and HDR12HL formats join the record's.
  HRESULT OpenDevice();

  // ---- Cam slots ---------------------------------------------------------------------
  uint32_t GetCaps() override;
  HRESULT SetExpoTimeInternal(uint32_t time) override;
  HRESULT SetExpoGainInternal(uint16_t gain) override;
  HRESULT SetSpeedInternal(uint16_t level, bool force) override;
  HRESULT SetConversionGain(int32_t gain) override;
  HRESULT StartSensor() override;
  void SetPixelFormat(uint8_t previous) override;
  void SetTriggerMode(uint8_t previous) override;
  HRESULT SoftwareTrigger(uint16_t count) override;
  HRESULT SetSequencerExpoTime(uint32_t step, uint32_t time) override;
  HRESULT SetSequencerGain(uint32_t step, uint32_t gain) override;
  HRESULT SetLowNoiseInternal(int32_t on) override;
  HRESULT SetGlobalReset(int32_t on) override;
  HRESULT SetHdrKb(uint16_t k, uint16_t b) override;
  HRESULT SetHdrGain(uint16_t first, uint16_t second) override;
  HRESULT SetTecEnable(int32_t on) override;

  // ---- What the family calls ---------------------------------------------------------
  HRESULT InitSensor();
  HRESULT ApplyWindow(uint16_t w, uint16_t h, uint16_t x, uint16_t y);
  HRESULT AfterCount(uint16_t count) { return FramesThenExposure(count); }

  // The ADC set-up of the format's class and the link trained on it, then applied.
  HRESULT InitAdcTrainingState();
  // Retrains the ADC for a class and applies the resolution and speed again.
  void SetAdcBitMode(AdcClass c);

  AdcClass adc_class() const { return ClassOf(m_pixel_format); }
  uint16_t line_base() const { return m_line_base; }
  uint32_t line_ticks() const { return extension() + m_line_base; }

 protected:
  // The EEPROM's records the start-up reads first: the ADC calibration block. A camera
  // on the same board with further records reads them after it.
  virtual void ReadEepromRecords() { WriteCalibration(); }

 private:
  GainState7 GainState() const;
  // The priming list: one frame a trigger, fired by the software pulse.
  HwList PrimingList() const;
  // Writes the calibration block when the EEPROM carries its signature.
  void WriteCalibration();

  uint16_t m_line_base = 560;
};

extern const FamilyRow kD07;

}  // namespace ostrel::models::cooled_d
