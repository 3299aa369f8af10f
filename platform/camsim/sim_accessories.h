// Device side of two accessories driven through FPGA registers: a motor focuser whose
// moves take time (steps per second) and which carries a thermistor, and a filter
// wheel whose turns take time and which answers "busy" (0xFF 0xFF) meanwhile. Time is
// the process clock, so tests run them on the virtual clock.
//
// Threads: one caller at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "win/hresult.h"

namespace camsim {

class SimFocuser {
 public:
  uint32_t steps_per_second = 1000;
  uint16_t thermistor_fitted = 1;
  uint16_t converter = 2048;      // register 0x10 read: 12-bit thermistor value
  uint16_t board_word = 200 << 5;  // register 9 read: 25.0 degrees

  HRESULT Read(uint16_t reg, uint16_t* value);
  HRESULT Write(uint16_t reg, uint16_t value);
  uint16_t Position();

 private:
  std::map<uint16_t, uint16_t> written_;
  uint16_t start_ = 0;
  int32_t signed_steps_ = 0;
  uint64_t move_start_ms_ = 0;
  bool moving_ = false;
};

class SimFilterWheel {
 public:
  uint32_t ms_per_slot = 300;

  HRESULT Read(uint16_t reg, std::array<uint8_t, 4>& reply);
  HRESULT Write(uint16_t reg, uint16_t value);
  int writes_of(uint16_t reg) const { return writes_.count(reg) ? writes_.at(reg) : 0; }

 private:
  std::map<uint16_t, int> writes_;
  uint8_t slots_ = 7;
  uint8_t slot_ = 0;
  uint64_t arrives_at_ms_ = 0;
};

}  // namespace camsim
