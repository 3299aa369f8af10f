#include "base/sensor/sensor_name_record.h"

#include <algorithm>
#include <cstring>

namespace ostrel {

std::optional<NameRecord> BuildNameRecord(std::string_view name) {
  if (name.size() >= kNameSize) return std::nullopt;
  NameRecord record{};
  std::memcpy(record.data(), kNameMagic, kNameMagicSize);
  std::memcpy(record.data() + kNameMagicSize, name.data(), name.size());
  return record;
}

HRESULT WriteName(RegisterPort& port, const char* name) {
  if (name == nullptr) return E_POINTER;
  const std::optional<NameRecord> record = BuildNameRecord(std::string_view(name, strnlen(name, kNameSize)));
  if (!record) return E_INVALIDARG;
  const int32_t written = port.WriteEeprom(0, record->data(), uint32_t(record->size()));
  if (written < 0) return written;
  NameRecord back{};
  const int32_t read = port.ReadEeprom(0, back.data(), uint32_t(back.size()));
  if (read < 0) return read;
  return uint32_t(read) == back.size() && back == *record ? S_OK : E_CRC_MISMATCH;
}

HRESULT ReadName(RegisterPort& port, char* out) {
  if (out == nullptr) return E_POINTER;
  NameRecord record{};
  const int32_t read = port.ReadEeprom(0, record.data(), uint32_t(record.size()));
  if (read < 0) return read;
  if (uint32_t(read) < record.size()) return E_NOTIMPL;
  if (std::memcmp(record.data(), kNameMagic, kNameMagicSize) != 0) return E_UNEXPECTED;
  const uint8_t* name = record.data() + kNameMagicSize;
  if (std::all_of(name, name + 8, [](uint8_t b) { return b == 0; })) return S_FALSE;
  // A record from elsewhere may fill all 64 bytes; the caller gets text either way.
  std::memcpy(out, name, kNameSize - 1);
  out[kNameSize - 1] = '\0';
  return S_OK;
}

}  // namespace ostrel
