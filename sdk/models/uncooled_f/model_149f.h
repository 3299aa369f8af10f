// Camera 149F (CPid149F, product ids 0x149F and its USB 2 twin 0x14A0): the 2048 x 2048
// sensor of camera 133B behind the later FPGA (register map 2: lists as bulk triple
// requests, the ring in 16-bit words, window at 0x0800-0x0B00, link training at
// 0x1F01 / 0x1F02) with an ADC that converts in an 11-bit (RAW8, RAW11, HDR11HL) or a
// 12-bit mode, HDR formats, low noise, global reset and an EEPROM calibration block.
// These are the bodies of the cooled HDR camera on the same board (cooled_d::CCooledD07:
// ADC set-up and training, the exposure in lines of 330 or 560 ticks plus the speed's
// extra, the start, the trigger-mode switch, the burst count, the pixel-format switch
// across the ADC modes). What this camera sets apart: no cooler, its capability word,
// the thermometer at 0x1110 with the EEPROM's second record (slope and offset at 96 where
// 'K','K','J' stands at 92), and a trigger stop that resumes the stream on every way out.
//
// Device data are outside input: a thermometer read that fails is answered and the
// caller's value kept (a reading of 0 would show minus the offset); an EEPROM without a
// marker keeps the built-in slope 3704 and offset 3392; a link that never trains ends the
// start with 0x8007001F.
//
// Threads: as the cooled family's model; the slope and offset are written by the start-up
// and read by property calls, which the camera object serialises.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/hdr_2048.h"

namespace ostrel::models::uncooled_f {

inline constexpr uint32_t kCaps149F = 0x3000442B;
inline constexpr uint16_t kThermometer149F = 0x1110;

const cooled_d::FamilyRow& RowCPid149F();  // records 813-814

class CPid149F : public cooled_d::CCooledD07 {
 public:
  CPid149F(const cooled_d::FamilyRow& row, const ModelRecord* model, Implcfg* config, const std::string& path);
  ~CPid149F() override;

  uint32_t GetCaps() override;
  HRESULT GetTemperature(int16_t* temperature) override;
  // No cooler, fan or heater on this camera: the sensor base's answers.
  HRESULT SetTecEnable(int32_t on) override { return CSonyCmos::SetTecEnable(on); }
  HRESULT SetTECTarget(int16_t target) override { return CSonyCmos::SetTECTarget(target); }
  HRESULT SetFanSpeed(int32_t speed) override { return CSonyCmos::SetFanSpeed(speed); }
  HRESULT SetHeat(int32_t level) override { return CSonyCmos::SetHeat(level); }
  int32_t GetTecVoltage() override { return CSonyCmos::GetTecVoltage(); }

  uint16_t slope() const { return m_slope; }
  uint16_t offset() const { return m_offset; }

 protected:
  // The calibration block, then the thermometer record.
  void ReadEepromRecords() override;

 private:
  uint16_t m_slope = 3704;
  uint16_t m_offset = 3392;
};

}  // namespace ostrel::models::uncooled_f
