/*
 * Turns the kept frequency and duty ratio of a PWM line into register ticks and programs both
 * registers on every set, while a get only reads the kept value.
 */
#include "models/ccd/ccd_b_pwm.h"

#include <algorithm>

namespace ostrel::models::ccd {

namespace {

constexpr int32_t kPwmTicksPerSecond = 100000000;  // 10 ns ticks
constexpr int32_t kPwmMaxFrequency = 100000;
constexpr int32_t kPwmFullDuty = 1000;
constexpr uint16_t kPwmPeriodReg = 0x2A01;
constexpr uint16_t kPwmHighReg = 0x2B01;

}  // namespace

PwmTicks PwmTicksOf(const PwmLine& line) {
  // The lower bound of 1 also keeps the division below from dividing by zero.
  const int32_t frequency = std::clamp(line.frequency, 1, kPwmMaxFrequency);
  // A negative duty ratio would give a negative high time: it counts as 0.
  const int32_t duty = std::clamp(line.duty, 0, kPwmFullDuty);
  const int32_t period = kPwmTicksPerSecond / frequency;
  // In double precision 250 / 1000 stays 0.25, where integer division would give 0: 1000 Hz at
  // duty 250 has a period of 100,000 and a high time of 25,000 ticks.
  const auto high = int32_t(double(duty) / 1000.0 * period);
  return {uint32_t(period), uint32_t(high)};
}

CcdWrites PwmLineWrites(uint32_t line, const PwmLine& settings) {
  const PwmTicks ticks = PwmTicksOf(settings);
  return {Reg32(uint16_t(kPwmPeriodReg + line), ticks.period), Reg32(uint16_t(kPwmHighReg + line), ticks.high)};
}

HRESULT PwmIoControl(CUsb& usb, PwmLines& lines, uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  if (type < uint32_t(PwmControl::kFrequencyGet) || type > uint32_t(PwmControl::kDutySet)) return E_NOTIMPL;
  if (line >= kPwmLineCount) return E_INVALIDARG;
  PwmLine& settings = lines[line];
  const auto control = PwmControl(type);
  const bool frequency = control == PwmControl::kFrequencyGet || control == PwmControl::kFrequencySet;
  int32_t& field = frequency ? settings.frequency : settings.duty;
  if (control == PwmControl::kFrequencyGet || control == PwmControl::kDutyGet) {
    if (out == nullptr) return E_POINTER;
    *out = field;
    return S_OK;
  }
  // Stored without limits: after setting 200000 Hz a get answers 200000, though the line is
  // programmed for 100000 Hz.
  field = value;
  return SendCcdWrites(usb, PwmLineWrites(line, settings));
}

}  // namespace ostrel::models::ccd
