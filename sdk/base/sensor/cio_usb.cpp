/*
 * Turns numbered I/O control requests into register traffic on a USB camera. IoControl screens the
 * type and sends odd ones to Query and even ones to Set; both try the constant tables first and
 * fall back to a switch for types that need the line, stored state or a unit conversion. The
 * object remembers the trigger, counter and pulse sources, and together they choose which delay
 * register a trigger delay belongs to, so they have to be set before a delay is written or
 * queried. Times travel as microseconds outside and as 32-bit clock ticks, split over two
 * registers, inside. The serial methods bypass IoControl and check the device themselves.
 */
#include "base/sensor/cio_usb.h"

#include <algorithm>
#include <cmath>

#include "base/sensor/sensor_conversions.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// Subtracted from a write address to query it: 0xEC1E - 0x0200 = 0xEA1E.
constexpr uint16_t kReadBack = 0x0200;  // 0xECxx is read back at 0xEAxx

// Single-register queries. Failed reads of the older types answer 0 with out 0; the
// serial-channel and exposure-output types report the failure and leave out alone.
struct RegisterQuery {
  uint32_t type;
  uint16_t reg;
  // Decides what a failed read looks like to the caller: the error code, or S_OK with 0.
  bool report_failure;
  // Applied to the value read. Type 39 keeps the low three bits; the other rows pass all 16.
  uint16_t mask;
};
constexpr RegisterQuery kRegisterQueries[] = {
    {9, 0xEA02, false, 0xFFFF},  {13, 0xEA01, false, 0xFFFF}, {17, 0xEA03, false, 0xFFFF},
    {19, 0xEA07, false, 0xFFFF}, {21, 0xEA08, false, 0xFFFF}, {29, 0xEA09, false, 0xFFFF},
    {39, 0xEA23, false, 0x0007}, {41, 0xEA56, true, 0xFFFF},  {43, 0xEA55, true, 0xFFFF},
    {45, 0xEA57, true, 0xFFFF},  {47, 0xEA61, true, 0xFFFF},  {49, 0xEA67, true, 0xFFFF},
    {51, 0xEA68, true, 0xFFFF},  {53, 0xEA77, true, 0xFFFF},  {55, 0xEA37, false, 0xFFFF},
    {71, 0xEA86, false, 0xFFFF},
};

// Queries whose register depends on the line (0: none, out 0). Failures unreported.
struct LineQuery {
  uint32_t type;
  // Indexed by the line number itself, so a lookup needs line < 4 first.
  std::array<uint16_t, 4> reg_by_line;
};
constexpr LineQuery kLineQueries[] = {
    {11, {0xEA0B, 0, 0xEA0D, 0xEA0F}},     // line filter time
    {31, {0, 0xEA19, 0xEA1A, 0xEA1B}},     // output mode
    {67, {0xEA80, 0xEA82, 0xEA81, 0xEA82}},// external trigger count
    {69, {0xEA83, 0, 0xEA84, 0xEA85}},     // count after the input filter
};

// Settings that are plain register writes (one or two).
enum class Form : uint8_t { kNone, kValue, kNonZero, kIsZero, kZero };
struct RegisterWrite {
  uint16_t reg;
  Form form;
};
// Up to two writes in a fixed order. The second is sent after the first has succeeded, and kNone
// there marks a setting with a single write.
struct RegisterSetting {
  uint32_t type;
  RegisterWrite first;
  RegisterWrite second;
};
constexpr RegisterSetting kRegisterSettings[] = {
    {42, {0xEC04, Form::kZero}, {0xEC56, Form::kValue}},  // serial channel takes lines 2, 3
    {44, {0xEC55, Form::kValue}, {0, Form::kNone}},
    {46, {0xEC57, Form::kNonZero}, {0xEC59, Form::kIsZero}},
    {48, {0xEC61, Form::kNonZero}, {0, Form::kNone}},
    {50, {0xEC67, Form::kValue}, {0, Form::kNone}},
    {52, {0xEC68, Form::kValue}, {0, Form::kNone}},
    {54, {0xEC77, Form::kNonZero}, {0, Form::kNone}},
    {56, {0xEC37, Form::kValue}, {0, Form::kNone}},
};

// Numbers inside the valid range that have no operation here. IoControl refuses them before it
// looks at the device, so the answer is the same with or without one.
constexpr uint32_t kNotImplementedTypes[] = {2, 6, 23, 25, 26, 27, 28, 57, 60, 68, 70};
constexpr uint32_t kLastType = 71;

// Direction modes (type 1) and type 5 by line 0..3.
constexpr std::array<int32_t, 4> kDirectionModes = {1, 2, 1, 2};
constexpr std::array<int32_t, 4> kDirectionModesExtended = {1, 2, 3, 3};
constexpr std::array<int32_t, 4> kType5ByLine = {5, 5, 2, 2};

// Trigger delays A..D: high register of each pair.
constexpr std::array<uint16_t, 4> kDelayRegisters = {0xEC11, 0xEC13, 0xEC15, 0xEC17};
// High halves of 32-bit times; the low half is at the next address, as with 0xEC1C and 0xEC1D.
constexpr uint16_t kStrobeDelayRegister = 0xEC1C;
constexpr uint16_t kStrobeDelayAlternateRegister = 0xEC20;
constexpr uint16_t kStrobeDurationRegister = 0xEC1E;
// Delay slot by trigger source: A, B, C, by counter source, by pulse source, D.
constexpr int kByCounter = -2;
// These markers start at -2 because DelaySlotOf returns -1 for a source without a delay.
constexpr int kByPulse = -3;
constexpr std::array<int, 6> kDelaySlotBySource = {0, 1, 2, kByCounter, kByPulse, 3};

// Line tables 1..3 (types 62, 64, 66) by line 1..3.
constexpr std::array<std::array<uint16_t, 3>, 3> kLineTableRegisters = {{
    {0xEC75, 0xEC78, 0xEC7B}, {0xEC76, 0xEC79, 0xEC7C}, {0xEC77, 0xEC7A, 0xEC7D}}};

// Unlike the settings above, these two are not a write address and its read-back: 0xEC58 - 0x0200
// would be 0xEA58.
constexpr uint16_t kUartWriteRegister = 0xEC58;
constexpr uint16_t kUartReadRegister = 0xEA60;

// Linear search shared by tables with different row types; decltype makes the result a pointer to
// the table's own row. The pointer stays valid, since the tables are static constants.
template <typename Table>
auto FindType(const Table& table, uint32_t type) -> decltype(&table[0]) {
  for (const auto& row : table) {
    if (row.type == type) return &row;
  }
  return nullptr;
}

// kValue keeps the low 16 bits, so 0x12345 is written as 0x2345. The default branch serves kZero
// as well as kNone.
uint16_t FormValue(Form form, int32_t value) {
  switch (form) {
    case Form::kValue: return uint16_t(value);
    case Form::kNonZero: return value != 0 ? 1 : 0;
    case Form::kIsZero: return value == 0 ? 1 : 0;
    default: return 0;
  }
}

}  // namespace

// Returns 0..3 for delays A..D, or -1 if the source has none. Source 5 maps straight to 3 (D);
// source 3 takes the counter source as slot, so counter source 2 gives 2 (C) and counter source 3
// gives -1.
int CIoUsb::DelaySlotOf(uint8_t source, uint16_t counter_source, uint16_t pulse_source) {
  if (source >= kDelaySlotBySource.size()) return -1;
  const int slot = kDelaySlotBySource[source];
  if (slot == kByCounter) return counter_source <= 2 ? int(counter_source) : -1;
  if (slot == kByPulse) return pulse_source <= 2 ? int(pulse_source) : -1;
  return slot;
}

// Drops the fraction, while MicrosecondsOf rounds, which lets small times survive a round trip: at
// 1.45 ticks per microsecond, 10 becomes 14.5, is stored as 14, and reads back as 9.66, rounded to
// 10.
uint32_t CIoUsb::TicksOf(int32_t microseconds) const {
  // Truncated to 64 bits, of which the low 32 count.
  return uint32_t(uint64_t(TruncateSaturated<int64_t>(double(microseconds) * m_clock_factor)));
}

int32_t CIoUsb::MicrosecondsOf(uint32_t ticks) const {
  // Written as a negated comparison so that NaN is caught along with zero and negative factors
  // before the division.
  if (!(m_clock_factor > 0)) return 0;
  return TruncateSaturated<int32_t>(std::round(double(ticks) / m_clock_factor));
}

// Joins two 16-bit reads. 0x0001 and 0x86A0 make 100000 ticks, or 1000 microseconds at a factor of
// 100. `out` is assigned after both reads succeed and keeps its value otherwise.
HRESULT CIoUsb::ReadTime(uint16_t high_reg, int32_t* out) {
  uint16_t high = 0;
  uint16_t low = 0;
  HRESULT hr = m_device->ReadRegister(high_reg, &high);
  if (FAILED(hr)) return hr;
  hr = m_device->ReadRegister(uint16_t(high_reg + 1), &low);
  if (FAILED(hr)) return hr;
  *out = MicrosecondsOf((uint32_t(high) << 16) | low);
  return S_OK;
}

// The high half goes first, and if that fails the low half is not sent.
HRESULT CIoUsb::WriteTime(uint16_t high_reg, uint32_t ticks) {
  const HRESULT hr = m_device->WriteRegister(high_reg, uint16_t(ticks >> 16));
  if (FAILED(hr)) return hr;
  return m_device->WriteRegister(uint16_t(high_reg + 1), uint16_t(ticks));
}

HRESULT CIoUsb::IoControl(uint32_t line, uint32_t type, int32_t value, int32_t* out) {
  if (type == 0 || type > kLastType ||
      std::find(std::begin(kNotImplementedTypes), std::end(kNotImplementedTypes), type) !=
          std::end(kNotImplementedTypes)) {
    return E_NOTIMPL;
  }
  // Query and Set use m_device without testing it, so they depend on this check.
  if (m_device == nullptr) return E_UNEXPECTED;
  if ((type & 1) != 0) {
    if (out == nullptr) return E_POINTER;
    return Query(line, type, out);
  }
  return Set(line, type, value);
}

HRESULT CIoUsb::Query(uint32_t line, uint32_t type, int32_t* out) {
  if (const RegisterQuery* q = FindType(kRegisterQueries, type)) {
    uint16_t v = 0;
    const HRESULT hr = m_device->ReadRegister(q->reg, &v);
    if (FAILED(hr)) {
      // Clears v, since a failed read gives no promise about what it left there.
      if (q->report_failure) return hr;
      v = 0;
    }
    *out = v & q->mask;
    return S_OK;
  }
  if (const LineQuery* q = FindType(kLineQueries, type)) {
    uint16_t v = 0;
    // The line test comes first, so the array is never indexed past 3. A failed read and a line
    // without a register both end as 0 with S_OK.
    if (line < 4 && q->reg_by_line[line] != 0 && FAILED(m_device->ReadRegister(q->reg_by_line[line], &v))) v = 0;
    *out = line < 4 && q->reg_by_line[line] != 0 ? v : 0;
    return S_OK;
  }
  switch (type) {
    case 1:
      *out = line < 4 ? (m_extended_lines ? kDirectionModesExtended[line] : kDirectionModes[line]) : 1;
      return S_OK;
    case 3: {
      if (line == 1) {
        *out = 1;
      } else if ((line == 2 || line == 3) && m_extended_lines) {
        uint16_t v = 0;
        if (FAILED(m_device->ReadRegister(0xEA04, &v))) v = 0;
        *out = (v >> (line - 2)) & 1;
      } else {
        *out = line == 3 ? 1 : 0;
      }
      return S_OK;
    }
    case 5: *out = line < 4 ? kType5ByLine[line] : 0; return S_OK;
    case 7: {
      if (line < 1 || line > 3) {
        *out = 0;
        return S_OK;
      }
      uint16_t v = 0;
      if (FAILED(m_device->ReadRegister(0xEA22, &v))) v = 0;
      *out = ((v >> (line - 1)) & 1) == 0 ? 1 : 0;
      return S_OK;
    }
    // Works from the sources stored in the object, not from the camera's registers. A source
    // without a delay slot answers 0 instead of an error.
    case 15: {
      const int slot = DelaySlotOf(m_trigger_source, m_counter_source, m_pulse_source);
      if (slot < 0) {
        *out = 0;
        return S_OK;
      }
      return ReadTime(uint16_t(kDelayRegisters[slot] - kReadBack), out);
    }
    case 33: *out = m_strobe_mode ? 1 : 0; return S_OK;
    case 35:
      // Follows the stored mode, matching the register that SetStrobeDelayTime gives the nonzero
      // delay.
      return ReadTime(uint16_t((m_strobe_mode ? kStrobeDelayAlternateRegister : kStrobeDelayRegister) - kReadBack),
                      out);
    case 37: return ReadTime(uint16_t(kStrobeDurationRegister - kReadBack), out);
    case 59: {
      static constexpr std::array<int, 4> kBitByLine = {0, -1, 1, 2};
      if (line >= 4 || kBitByLine[line] < 0) return E_INVALIDARG;
      uint16_t v = 0;
      const HRESULT hr = m_device->ReadRegister(0xEA4B, &v);
      if (FAILED(hr)) return hr;
      *out = (v >> kBitByLine[line]) & 1;
      return S_OK;
    }
    // Answered from the values WriteLineTable stored, without a read; (63 - 61) / 2 picks table 1.
    // The row is indexed by the line itself, so entry 0 exists although WriteLineTable never fills
    // it.
    case 61:
    case 63:
    case 65:
      *out = line < 4 ? int32_t(m_line_table[(type - 61) / 2][line]) : 0;
      return S_OK;
    default: return E_NOTIMPL;
  }
}

HRESULT CIoUsb::Set(uint32_t line, uint32_t type, int32_t value) {
  if (const RegisterSetting* s = FindType(kRegisterSettings, type)) {
    HRESULT hr = m_device->WriteRegister(s->first.reg, FormValue(s->first.form, value));
    if (FAILED(hr) || s->second.form == Form::kNone) return hr;
    return m_device->WriteRegister(s->second.reg, FormValue(s->second.form, value));
  }
  switch (type) {
    case 4: return SetLineDirection(line, value != 0);
    case 8: return SetOutputInversion(line, value != 0);
    case 10: return SetInputActivation(uint16_t(value));
    case 12: return SetLineFilterTime(line, uint16_t(value));
    case 14: return SetTriggerSource(uint8_t(value));
    case 16: return SetTriggerDelay(value);
    case 18: return SetBurstCount(uint16_t(value));
    case 20: return SetCounterSource(uint16_t(value));
    case 22: return SetCounterValue(uint16_t(value));
    case 24: return ResetCounter();
    case 30: return SetPulseSource(uint16_t(value));
    case 32: return SetOutputMode(line, uint16_t(value));
    // Changes the flag alone. The delay registers keep their contents until the next type 36
    // request writes both.
    case 34: m_strobe_mode = value != 0; return S_OK;
    case 36: return SetStrobeDelayTime(value);
    case 38: return SetStrobeDuration(value);
    case 40: return SetUserOutput(uint16_t(value));
    case 58: return SetOutputSwitch(value != 0);
    case 62: return SetLineTable1(line, uint32_t(value));
    case 64: return SetLineTable2(line, uint32_t(value));
    case 66: return SetLineTable3(line, uint32_t(value));
    default: return E_NOTIMPL;
  }
}

// No device is needed, so this works before one is attached. The new source already steers
// DelaySlotOf, while the camera learns it from WriteTriggerSource.
HRESULT CIoUsb::SetTriggerSourceStored(uint8_t source) {
  m_trigger_source = source;
  return S_OK;
}

// Sends one register write per byte. If one fails, its error replaces the count, though the bytes
// before it have already gone out. A null buffer is accepted with length 0 and returns 0.
int32_t CIoUsb::UartWrite(const uint8_t* bytes, uint16_t length) {
  if (m_device == nullptr) return E_UNEXPECTED;
  if (bytes == nullptr && length != 0) return E_POINTER;
  for (uint16_t i = 0; i < length; ++i) {
    const HRESULT hr = m_device->WriteRegister(kUartWriteRegister, bytes[i]);
    if (FAILED(hr)) return hr;
    win::SleepMs(0);  // let the camera's serial logic take the byte
  }
  return length;
}

int32_t CIoUsb::UartRead(uint8_t* out, uint16_t length) {
  if (m_device == nullptr) return E_UNEXPECTED;
  if (out == nullptr) return E_POINTER;
  // The register always yields two bytes; a smaller buffer cannot take them.
  if (length < 2) return E_INVALIDARG;
  uint16_t v = 0;
  const HRESULT hr = m_device->ReadRegister(kUartReadRegister, &v);
  if (FAILED(hr)) return hr;
  // High byte first: 0x4142 is delivered as 0x41, 0x42.
  out[0] = uint8_t(v >> 8);
  out[1] = uint8_t(v);
  return 2;
}

HRESULT CIoUsb::SetBurstCount(uint16_t count) {
  if (count == 0) return E_INVALIDARG;
  const HRESULT hr = m_device->WriteRegister(0xEC03, count);
  // Remembered after the camera has accepted it, so a failed write leaves the previous count in
  // place.
  if (SUCCEEDED(hr)) m_burst_count = count;
  return hr;
}

HRESULT CIoUsb::SetTriggerSource(uint8_t source) {
  // Stored before the write, so it stays even if the write fails, and later delay requests use the
  // new source.
  m_trigger_source = source;
  return WriteTriggerSource(source);
}

HRESULT CIoUsb::WriteTriggerSource(uint8_t source) { return m_device->WriteRegister(0xEC01, source); }

HRESULT CIoUsb::SetInputActivation(uint16_t value) { return m_device->WriteRegister(0xEC02, value); }

// Updates the slot of the current source and then sends all four delays in one list. If the source
// has no slot, the stored delays are sent again unchanged.
HRESULT CIoUsb::SetTriggerDelay(int32_t microseconds) {
  const int slot = DelaySlotOf(m_trigger_source, m_counter_source, m_pulse_source);
  if (slot >= 0) m_trigger_delay[slot] = TicksOf(microseconds);
  // Four delays, two registers each, as address and value pairs: 16 entries. Delay B of 100000
  // ticks fills entries 4 to 7 with 0xEC13, 1, 0xEC14, 0x86A0.
  uint16_t table[16];
  for (size_t i = 0; i < 4; ++i) {
    table[4 * i] = kDelayRegisters[i];
    table[4 * i + 1] = uint16_t(m_trigger_delay[i] >> 16);
    table[4 * i + 2] = uint16_t(kDelayRegisters[i] + 1);
    table[4 * i + 3] = uint16_t(m_trigger_delay[i]);
  }
  return m_device->WriteRegisterList(table, 16);
}

HRESULT CIoUsb::SetLineDirection(uint32_t line, bool output) {
  uint16_t v = 0;
  const HRESULT hr = m_device->ReadRegister(0xEA04, &v);
  if (FAILED(hr)) return hr;
  // S_FALSE passes SUCCEEDED, so a caller has to compare with S_OK to learn that nothing was
  // written.
  if (line != 2 && line != 3) return S_FALSE;
  const uint16_t bit = uint16_t(1u << (line - 2));
  return m_device->WriteRegister(0xEC04, output ? uint16_t(v | bit) : uint16_t(v & ~bit));
}

HRESULT CIoUsb::SetCounterSource(uint16_t source) {
  // Kept because it selects the delay slot when the trigger source is 3.
  m_counter_source = source;
  return m_device->WriteRegister(0xEC07, source);
}

HRESULT CIoUsb::SetCounterValue(uint16_t value) {
  if (value == 0) return E_INVALIDARG;
  return m_device->WriteRegister(0xEC08, value);
}

HRESULT CIoUsb::SetPulseSource(uint16_t source) {
  // Plays the same part for trigger source 4.
  m_pulse_source = source;
  return m_device->WriteRegister(0xEC09, source);
}

HRESULT CIoUsb::SetLineFilterTime(uint32_t line, uint16_t time) {
  static constexpr std::array<int, 4> kIndexByLine = {0, -1, 1, 2};
  if (line < 4 && kIndexByLine[line] >= 0) m_line_filter[kIndexByLine[line]] = time;
  const uint16_t table[6] = {0xEC0B, m_line_filter[0], 0xEC0D, m_line_filter[1], 0xEC0F, m_line_filter[2]};
  return m_device->WriteRegisterList(table, 6);
}

HRESULT CIoUsb::SetOutputMode(uint32_t line, uint16_t mode) {
  if (line < 1 || line > 3) return E_INVALIDARG;
  m_output_mode[line - 1] = mode;
  return m_device->WriteRegister(uint16_t(0xEC19 + (line - 1)), mode);
}

HRESULT CIoUsb::WriteStrobeDelay(uint32_t ticks) { return WriteTime(kStrobeDelayRegister, ticks); }

// Puts the delay in the register of the current mode and clears the other one, so a value left
// from the other mode doesn't linger. The clearing write is skipped if the first fails.
HRESULT CIoUsb::SetStrobeDelayTime(int32_t microseconds) {
  const uint32_t ticks = TicksOf(microseconds);
  if (m_strobe_mode) {
    const HRESULT hr = WriteStrobeDelayAlternate(ticks);
    return FAILED(hr) ? hr : WriteStrobeDelay(0);
  }
  const HRESULT hr = WriteStrobeDelay(ticks);
  return FAILED(hr) ? hr : WriteStrobeDelayAlternate(0);
}

HRESULT CIoUsb::WriteStrobeDelayAlternate(uint32_t ticks) { return WriteTime(kStrobeDelayAlternateRegister, ticks); }

HRESULT CIoUsb::SetStrobeDuration(int32_t microseconds) {
  return WriteTime(kStrobeDurationRegister, TicksOf(microseconds));
}

HRESULT CIoUsb::SetOutputInversion(uint32_t line, bool invert) {
  if (line >= 1 && line <= 3) m_output_inversion[line - 1] = invert ? 0 : 1;
  return m_device->WriteRegister(
      0xEC22, uint16_t(m_output_inversion[0] + 2 * m_output_inversion[1] + 4 * m_output_inversion[2]));
}

HRESULT CIoUsb::SetUserOutput(uint16_t value) { return m_device->WriteRegister(0xEC23, value); }

HRESULT CIoUsb::ResetCounter() {
  // The leading 0 ensures a change from 0 to 1 whatever the register held before.
  static constexpr uint16_t kPulse[] = {0, 1, 0};
  for (uint16_t v : kPulse) {
    const HRESULT hr = m_device->WriteRegister(0xEC27, v);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CIoUsb::SetOutputSwitch(bool on) { return m_device->WriteRegister(0xEC70, on ? 1 : 0); }

HRESULT CIoUsb::WriteLineTable(int table, uint32_t line, uint32_t value) {
  if (line < 1 || line > 3) return E_INVALIDARG;
  const HRESULT hr = m_device->WriteRegister(kLineTableRegisters[table][line - 1], uint16_t(value));
  if (SUCCEEDED(hr)) m_line_table[table][line] = value;
  return hr;
}

HRESULT CIoUsb::SetLineTable1(uint32_t line, uint32_t value) { return WriteLineTable(0, line, value); }
HRESULT CIoUsb::SetLineTable2(uint32_t line, uint32_t value) { return WriteLineTable(1, line, value); }
HRESULT CIoUsb::SetLineTable3(uint32_t line, uint32_t value) { return WriteLineTable(2, line, value); }

}  // namespace ostrel
