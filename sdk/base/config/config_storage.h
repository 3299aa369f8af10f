// The camera's device storage as the configuration object reaches it: the camera
// object implements this with its EEPROM slots (user-area addressing: address 0 is
// the first byte of the user area).
#pragma once

#include <cstdint>

namespace ostrel {

class ConfigStorage {
 public:
  // Reads `length` bytes at `address`; answers the number of bytes read, or a
  // negative HRESULT.
  virtual int32_t read_EEPROM(uint32_t address, uint8_t* buffer, uint32_t length) = 0;
  // Writes `length` bytes at `address`; answers the number of bytes written, or a
  // negative HRESULT.
  virtual int32_t write_EEPROM(uint32_t address, const uint8_t* data, uint32_t length) = 0;
  // Size in bytes of the area the addresses above reach, or a negative HRESULT.
  virtual int32_t StorageSize() = 0;

 protected:
  ~ConfigStorage() = default;
};

}  // namespace ostrel
