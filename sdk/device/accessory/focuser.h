// The motor focuser: its stored settings and the one request slot that takes every
// request by code. Register traffic goes through FocuserRegisters (FPGA register read
// and write of the device part).
//
// Threads: a focuser belongs to its handle; the caller's thread runs every request.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "win/hresult.h"

namespace ostrel::accessory {

class FocuserRegisters {
 public:
  virtual ~FocuserRegisters() = default;
  virtual HRESULT Read(uint16_t reg, uint16_t* value) = 0;
  virtual HRESULT Write(uint16_t reg, uint16_t value) = 0;
};

// 32 bytes, little-endian, kept in the device's storage as configuration block 2.
struct FocuserSettings {
  int32_t setting7 = 0;
  int32_t max_position = 60000;
  int32_t setting11 = 1000;
  int32_t setting9 = 100;
  int32_t setting15 = 0;
  int32_t reserved = 100;
  int32_t last_position = 0;
  uint8_t reverse = 0;
  uint8_t motion = 0;

  std::array<uint8_t, 32> Pack() const;
  static FocuserSettings Unpack(std::span<const uint8_t, 32> bytes);
};

class Focuser {
 public:
  explicit Focuser(FocuserRegisters& registers) : regs_(registers) {}

  // `stored`: the configuration block's bytes and version (empty when none loaded).
  HRESULT Open(std::span<const uint8_t> stored, uint8_t version);
  // The bytes to store at close, when the settings changed since open.
  std::optional<std::array<uint8_t, 32>> SettingsToSave() const;
  // The settings as they are now were stored.
  void MarkSaved() { at_open_ = s_.Pack(); }
  bool BlockLoaded() const { return loaded_; }

  HRESULT Dispatch(uint32_t code, int32_t value, int32_t* result);

  const FocuserSettings& settings() const { return s_; }

 private:
  HRESULT MoveTo(int32_t target);
  int32_t Temperature();

  FocuserRegisters& regs_;
  FocuserSettings s_;
  std::array<uint8_t, 32> at_open_{};
  bool loaded_ = false;
  std::optional<std::pair<uint64_t, int32_t>> temperature_;  // tick, tenths
};

}  // namespace ostrel::accessory
