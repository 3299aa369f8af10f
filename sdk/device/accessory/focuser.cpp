#include "device/accessory/focuser.h"

#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"
#include "device/accessory/focuser_temperature.h"
#include "win/clock.h"

namespace ostrel::accessory {
namespace {

// The settings a request pair reaches: set code, read code, range and default. Reverse
// and motion flags answer 0 for every range request.
struct SettingRow {
  uint32_t set_code;
  int32_t FocuserSettings::*field;
  int32_t max;
  int32_t def;
};
constexpr std::array<SettingRow, 5> kSettings{{{7, &FocuserSettings::setting7, 0, 0},
                                               {9, &FocuserSettings::setting9, 1000, 100},
                                               {11, &FocuserSettings::setting11, 5000, 1000},
                                               {15, &FocuserSettings::setting15, 255, 0},
                                               {27, &FocuserSettings::max_position, 65000, 60000}}};
constexpr uint64_t kTemperatureCacheMs = 2000;
constexpr uint32_t kNoThermistorConverter = 4075;

const SettingRow* RowOf(uint32_t code) {
  for (const SettingRow& r : kSettings)
    if (code == r.set_code || code == r.set_code + 1) return &r;
  return nullptr;
}

void Put32(uint8_t* p, int32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8_t(uint32_t(v) >> (8 * k));
}
int32_t Get32(const uint8_t* p) { return int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

}  // namespace

std::array<uint8_t, 32> FocuserSettings::Pack() const {
  std::array<uint8_t, 32> b{};
  const int32_t words[] = {setting7, max_position, setting11, setting9, setting15, reserved, last_position};
  for (size_t k = 0; k < 7; ++k) Put32(b.data() + 4 * k, words[k]);
  b[28] = reverse;
  b[29] = motion;
  return b;
}

FocuserSettings FocuserSettings::Unpack(std::span<const uint8_t, 32> b) {
  FocuserSettings s;
  int32_t* words[] = {&s.setting7, &s.max_position, &s.setting11, &s.setting9, &s.setting15, &s.reserved,
                      &s.last_position};
  for (size_t k = 0; k < 7; ++k) *words[k] = Get32(b.data() + 4 * k);
  s.reverse = b[28];
  s.motion = b[29];
  return s;
}

HRESULT Focuser::Open(std::span<const uint8_t> stored, uint8_t version) {
  if (stored.size() >= 32 && version > 1) {
    s_ = FocuserSettings::Unpack(stored.first<32>());
    for (const SettingRow& r : kSettings) s_.*r.field = std::clamp(s_.*r.field, 0, r.max);
    s_.reserved = s_.reserved < 100 ? 100 : 1;
    loaded_ = true;
  }
  at_open_ = s_.Pack();
  regs_.Write(5, 80);
  regs_.Write(9, 20);
  regs_.Write(0xFF01, 0);
  regs_.Write(0x10, s_.reverse);
  regs_.Write(8, uint16_t(s_.max_position));
  if (const HRESULT hr = regs_.Write(0xFF00, uint16_t(s_.last_position)); FAILED(hr)) return hr;
  uint16_t position = 0;
  regs_.Read(1, &position);
  s_.last_position = position;
  return S_OK;
}

std::optional<std::array<uint8_t, 32>> Focuser::SettingsToSave() const {
  const std::array<uint8_t, 32> now = s_.Pack();
  if (now == at_open_) return std::nullopt;
  return now;
}

HRESULT Focuser::MoveTo(int32_t target) {
  if (target < 0 || target > s_.max_position) {
    OSTREL_TRACE("%s: target position out of range", "SetNewPosition");
    return E_INVALIDARG;
  }
  uint16_t position = 0;
  regs_.Read(1, &position);
  s_.last_position = position;
  if (target == position) return regs_.Write(2, 0);
  const int32_t d = target - position;
  regs_.Write(4, uint16_t((d < 0) != (s_.reverse != 0)));
  regs_.Write(3, uint16_t(d < 0 ? -d : d));
  regs_.Write(7, 100);
  regs_.Write(6, s_.motion);
  return regs_.Write(2, 1);
}

int32_t Focuser::Temperature() {
  const uint64_t now = win::TickCount64();
  if (temperature_ && now - temperature_->first <= kTemperatureCacheMs) return temperature_->second;
  uint16_t fitted = 0, converter = kNoThermistorConverter;
  regs_.Read(0, &fitted);
  if (fitted != 0) regs_.Read(0x10, &converter);
  std::optional<int32_t> tenths = fitted != 0 ? ThermistorTenths(converter & 0x0FFFu) : std::nullopt;
  if (!tenths) {
    uint16_t word = 0;
    regs_.Read(9, &word);
    tenths = int32_t(BoardSensorCelsius(word) * 10.0);
  }
  temperature_ = {now, *tenths};
  return *tenths;
}

HRESULT Focuser::Dispatch(uint32_t code, int32_t value, int32_t* result) {
  const bool is_read = code == 6 || code == 8 || code == 10 || code == 12 || code == 14 || code == 16 ||
                       code == 22 || code == 28 || code >= 253;
  if (code == 2 && result == nullptr) return S_OK;
  if ((is_read || code == 20) && result == nullptr) return 1;
  switch (code) {
    case 1: return MoveTo(value);
    case 2: {
      uint16_t position = 0;
      regs_.Read(1, &position);
      s_.last_position = *result = position;
      return S_OK;
    }
    case 3: {
      if (value < 0 || value > s_.max_position) return E_INVALIDARG;
      const HRESULT hr = regs_.Write(0xFF00, uint16_t(value));
      uint16_t position = 0;
      regs_.Read(1, &position);
      s_.last_position = position;
      return hr;
    }
    case 5: s_.reverse = value != 0; return regs_.Write(0x10, s_.reverse);
    case 6: *result = s_.reverse; return S_OK;
    case 13:
      if ((value != 0) == (s_.motion != 0)) return 1;
      s_.motion = value != 0;
      return S_OK;
    case 14: *result = s_.motion; return S_OK;
    case 20: *result = Temperature(); return S_OK;
    case 22: {
      uint16_t moving = 0;
      regs_.Read(2, &moving);
      *result = moving != 0;
      return S_OK;
    }
    case 23: {
      regs_.Write(3, 0);
      return regs_.Write(2, 0);
    }
    case 253: case 254: case 255: {
      if (value == 5 || value == 6 || value == 13 || value == 14) return *result = 0, S_OK;
      const SettingRow* row = value >= 0 ? RowOf(uint32_t(value)) : nullptr;
      if (row == nullptr) return E_INVALIDARG;
      *result = code == 253 ? 0 : code == 254 ? row->max : row->def;
      return S_OK;
    }
    default: break;
  }
  const SettingRow* row = RowOf(code);
  if (row == nullptr) return E_INVALIDARG;
  if (code != row->set_code) return *result = s_.*row->field, S_OK;
  if (value < 0 || value > row->max) return E_INVALIDARG;
  if (value == s_.*row->field) return 1;
  s_.*row->field = value;
  return code == 27 ? regs_.Write(8, uint16_t(value)) : S_OK;
}

}  // namespace ostrel::accessory
