/*
 * Drives the cooler, fan, heater and temperature reading through a RegisterPort, with addresses
 * and board differences taken from a FirstGenerationCooler row. No state is kept here: the caller
 * owns the cooler flag, SwitchCooler is the one function that changes it, and
 * ReadCoolerTemperature uses it to decide whether to prime. SetTec, and SetFan when stopping, go
 * through SwitchCooler before anything else. Timed sequences are lists of register and value pairs
 * in which kSleepMarker stands in the register's place and the wait in the value's.
 */
#include "models/frame/cooling.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/log/trace_log.h"
#include "base/sensor/sensor_cooler.h"
#include "win/clock.h"

namespace ostrel {

namespace {
// A triple is three 16-bit words, 6 bytes, so 4092 bytes hold 682 triples and no triple is cut in
// two.
constexpr uint32_t kTriplePiece = 4092;  // whole triples per request

// The cooler switch: through SetFpgaReg, or plainly. Either way the flag is the
// written value only once the write went through.
HRESULT SwitchCooler(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode, uint8_t value) {
  if (!row.plain_switch) {
    // SetFpgaReg stores the mode before its write: the flag follows only a write that
    // went through.
    uint8_t mode = cooler_mode;
    // The call works on a copy, so a failed write leaves the caller's flag at 0 even if it was 1
    // before, and the next temperature read primes.
    const HRESULT hr = SetFpgaReg(port, mode, value, row.tec);
    cooler_mode = SUCCEEDED(hr) ? mode : 0;
    return hr;
  }
  cooler_mode = 0;
  const HRESULT hr = port.WriteRegister(row.tec, value);
  if (SUCCEEDED(hr)) cooler_mode = value;
  return hr;
}
}  // namespace

HRESULT SetTec(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode,
               bool on) {
  // Switching on also begins with an off. The flag is then 0 during the whole start stage, and
  // only the last step can set it to 1.
  HRESULT hr = SwitchCooler(port, row, cooler_mode, 0);
  if (FAILED(hr)) return hr;
  if (!on) {
    if (row.settle_ms != 0) win::SleepMs(row.settle_ms);
    return port.WriteRegister(row.cooler_stop, 0);
  }
  std::vector<uint16_t> start;
  // Each write is preceded by its own wait. With the default row the list comes to 14 words: three
  // writes of 4 words and a closing wait of 2. With settle_ms at 0 only the 6 words of the writes
  // remain.
  const auto write = [&](uint16_t reg, uint16_t value) {
    if (row.settle_ms != 0) start.insert(start.end(), {kSleepMarker, row.settle_ms});
    start.insert(start.end(), {reg, value});
  };
  write(row.fan, 0);
  write(row.stage, 0);
  if (row.cooler_start != 0) write(row.cooler_start, row.cooler_start_value);
  if (row.settle_ms != 0) start.insert(start.end(), {kSleepMarker, row.settle_ms});
  hr = port.WriteRegisterList(start.data(), uint32_t(start.size()));
  if (FAILED(hr)) return hr;
  return SwitchCooler(port, row, cooler_mode, 1);
}

HRESULT SetTecTarget(RegisterPort& port, const FirstGenerationCooler& row, int16_t target) {
  win::SleepMs(20);
  return port.WriteRegister(row.target, uint16_t(target));
}

HRESULT SetFan(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode,
               int32_t speed) {
  win::SleepMs(20);
  // The speed itself is not sent: 1 and 5 produce the same write, and the flag is left alone.
  if (speed != 0) return port.WriteRegister(row.fan, 0);
  const HRESULT hr = SwitchCooler(port, row, cooler_mode, 0);
  if (FAILED(hr) && row.fan_stop_checks_switch) return hr;
  const uint16_t stop[] = {kSleepMarker, 20, row.fan_stop, 0, kSleepMarker, 20, row.cooler_stop, 0};
  return port.WriteRegisterList(stop, uint32_t(std::size(stop)));
}

HRESULT SetHeat(RegisterPort& port, const FirstGenerationCooler& row, int32_t level) {
  const HRESULT hr =
      WriteHeater(port, row.heater_enable, row.heater_level, level, row.heater_level4);
  // Only the switch-off can have its failure hidden; a failure at a non-zero level is returned
  // whatever the row says.
  return level == 0 && !row.heater_off_result ? S_OK : hr;
}

HRESULT ReadCoolerTemperature(RegisterPort& port, const FirstGenerationCooler& row,
                              uint8_t cooler_mode, int16_t* out) {
  // The order of the conditions matters: priming is written only while the flag is 0, and
  // priming_fails counts only once that write has failed.
  if (cooler_mode == 0 && FAILED(PrimeByPairs(port, row.temperature)) && row.priming_fails) return E_FAIL;
  return ReadTenths(port, row.temperature, out);
}

uint16_t HeaterLevelValue(int32_t level, uint16_t level4) {
  switch (level) {
    case 2:
      return 250;
    case 3:
      return 150;
    case 4:
      return level4;
    default:
      return 350;
  }
}

HRESULT WriteHeater(RegisterPort& port, uint16_t enable_reg, uint16_t level_reg, int32_t level,
                    uint16_t level4) {
  if (level == 0) return port.WriteRegister(enable_reg, 0);
  // The level goes first so that the heater is not enabled with an old level.
  const HRESULT hr = port.WriteRegister(level_reg, HeaterLevelValue(level, level4));
  if (FAILED(hr)) return hr;
  return port.WriteRegister(enable_reg, 1);
}

HRESULT PrimeByPairs(RegisterPort& port, uint16_t reg) {
  const uint16_t pairs[] = {reg, 0, kSleepMarker, 1, reg, 0, kSleepMarker, 1};
  return port.WriteRegisterList(pairs, uint32_t(std::size(pairs)));
}

HRESULT PrimeByBulk(RegisterPort& port, uint16_t reg) {
  HwList list;
  return WriteTriples(port, list.Fpga(reg, 0).Wait(1).Fpga(reg, 0).Wait(1));
}

HRESULT ReadTenths(RegisterPort& port, uint16_t reg, int16_t* out) {
  uint16_t raw = 0;
  // A failed read becomes -2732.0, below the limit, so the one check that follows catches both a
  // failure and an impossible reading before `out` is touched.
  const double celsius = FAILED(port.ReadRegister(reg, &raw)) ? -2732.0 : int16_t(raw) * 0.1;
  if (celsius <= -2730.0) return E_FAIL;
  *out = int16_t(std::trunc(celsius * 10.0));
  return S_OK;
}

HRESULT WriteTriples(RegisterPort& port, const HwList& list) {
  if (LogRegister()) {
    for (const HwTriple& t : list.triples())
      TraceLog("%s: 0x%04x, 0x%04x, 0x%04x", "bWriteHwBulk", t.target, t.reg, t.value);
  }
  // The wire order is little-endian whatever the host.
  std::vector<uint8_t> wire;
  wire.reserve(list.triples().size() * 6);
  for (uint16_t w : list.Words()) wire.insert(wire.end(), {uint8_t(w), uint8_t(w >> 8)});
  // 700 triples are 4200 bytes and go out as 4092 and 108. An empty list sends nothing and returns
  // S_OK. After a failure the earlier pieces have already been sent.
  for (size_t at = 0; at < wire.size(); at += kTriplePiece) {
    const uint32_t piece = uint32_t(std::min<size_t>(kTriplePiece, wire.size() - at));
    const HRESULT hr = port.VendorOut(0x22, 0, 0, wire.data() + at, piece);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace ostrel
