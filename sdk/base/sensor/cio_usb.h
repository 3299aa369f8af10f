// CIoUsb: the I/O mix-in of USB models, a second base of their driver class. It
// implements CIo with register traffic through the model's USB part: settings are
// written to the 0xEC00 block and read back from the 0xEA00 block at the same low
// byte; times occupy a register pair, high 16 bits first, counted in FPGA ticks.
//
// Slots 4 to 25 are the register operations IoControl dispatches to; a model may
// override one to reach a register of its own. The model's constructor points
// m_device at its USB part's port (CUsb::Port()) and sets the clock factor and the
// extended-lines flag before the first I/O call.
//
// Threads: no lock. The camera object calls IoControl from the thread of the
// exported call; the stored members are read and written by that call only.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/cio.h"
#include "base/sensor/register_port.h"

namespace ostrel {

class CIoUsb : public CIo {
 public:
  HRESULT IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) override;  // 0
  HRESULT SetTriggerSourceStored(uint8_t source) override;                                 // 1
  // 2: each byte to register 0xEC58, yielding after each.
  int32_t UartWrite(const uint8_t* bytes, uint16_t length) override;
  // 3: register 0xEA60, first byte high; answers 2. E_INVALIDARG below 2 bytes.
  int32_t UartRead(uint8_t* out, uint16_t length) override;

  virtual HRESULT SetBurstCount(uint16_t count);                  // 4: 0xEC03, 0 refused
  virtual HRESULT SetTriggerSource(uint8_t source);               // 5: store, then slot 6
  virtual HRESULT WriteTriggerSource(uint8_t source);             // 6: 0xEC01
  virtual HRESULT SetInputActivation(uint16_t value);             // 7: 0xEC02
  virtual HRESULT SetTriggerDelay(int32_t microseconds);          // 8: the four delays 0xEC11..0xEC18
  virtual HRESULT SetLineDirection(uint32_t line, bool output);   // 9: bits of 0xEC04
  virtual HRESULT SetCounterSource(uint16_t source);              // 10: 0xEC07
  virtual HRESULT SetCounterValue(uint16_t value);                // 11: 0xEC08, 0 refused
  virtual HRESULT SetPulseSource(uint16_t source);                // 12: 0xEC09
  virtual HRESULT SetLineFilterTime(uint32_t line, uint16_t time);// 13: 0xEC0B, 0xEC0D, 0xEC0F
  virtual HRESULT SetOutputMode(uint32_t line, uint16_t mode);    // 14: 0xEC19..0xEC1B
  virtual HRESULT WriteStrobeDelay(uint32_t ticks);               // 15: 0xEC1C/0xEC1D
  virtual HRESULT SetStrobeDelayTime(int32_t microseconds);       // 16: slot 15 or 17 by strobe mode
  virtual HRESULT WriteStrobeDelayAlternate(uint32_t ticks);      // 17: 0xEC20/0xEC21
  virtual HRESULT SetStrobeDuration(int32_t microseconds);        // 18: 0xEC1E/0xEC1F
  virtual HRESULT SetOutputInversion(uint32_t line, bool invert); // 19: 0xEC22
  virtual HRESULT SetUserOutput(uint16_t value);                  // 20: 0xEC23
  virtual HRESULT ResetCounter();                                 // 21: 0xEC27 pulsed 0, 1, 0
  virtual HRESULT SetOutputSwitch(bool on);                       // 22: 0xEC70
  virtual HRESULT SetLineTable1(uint32_t line, uint32_t value);   // 23: 0xEC75, 0xEC78, 0xEC7B
  virtual HRESULT SetLineTable2(uint32_t line, uint32_t value);   // 24: 0xEC76, 0xEC79, 0xEC7C
  virtual HRESULT SetLineTable3(uint32_t line, uint32_t value);   // 25: 0xEC77, 0xEC7A, 0xEC7D

  // Ticks of a time in microseconds (low 32 bits of the truncated product) and back
  // (nearest integer).
  uint32_t TicksOf(int32_t microseconds) const;
  int32_t MicrosecondsOf(uint32_t ticks) const;
  // Index (0..3 for A..D) of the trigger delay that `source` uses; -1 for none.
  static int DelaySlotOf(uint8_t source, uint16_t counter_source, uint16_t pulse_source);

  // ---- Members, in the documented order ---------------------------------------
  RegisterPort* m_device = nullptr;  // the model's USB part; all traffic goes here
  double m_clock_factor = 0;         // ticks per microsecond, set by the model
  uint8_t m_extended_lines = 0;      // lines 2 and 3 bidirectional
  bool m_strobe_mode = false;        // which strobe-delay register pair is live
  uint8_t m_trigger_source = 0;
  uint16_t m_counter_source = 0;
  uint16_t m_pulse_source = 0;
  std::array<uint16_t, 3> m_line_filter{};     // lines 0, 2, 3
  std::array<uint32_t, 4> m_trigger_delay{};   // ticks A, B, C, D
  std::array<uint16_t, 3> m_output_mode{};     // lines 1, 2, 3
  std::array<uint8_t, 3> m_output_inversion{}; // lines 1, 2, 3, stored inverted
  uint16_t m_burst_count = 0;
  std::array<std::array<uint32_t, 4>, 3> m_line_table{};  // types 62, 64, 66 by line

 protected:
  CIoUsb() = default;
  ~CIoUsb() = default;

 private:
  HRESULT Query(uint32_t line, uint32_t type, int32_t* out);
  HRESULT Set(uint32_t line, uint32_t type, int32_t value);
  HRESULT ReadTime(uint16_t high_reg, int32_t* out);
  HRESULT WriteTime(uint16_t high_reg, uint32_t ticks);
  HRESULT WriteLineTable(int table, uint32_t line, uint32_t value);
};

}  // namespace ostrel
