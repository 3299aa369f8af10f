#include "models/common/group_b_board_controls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/sensor/capability.h"
#include "base/sensor/isp_registers.h"
#include "base/sensor/sensor_cooler.h"
#include "base/sensor/sensor_service.h"
#include "base/sensor/sensor_temperature.h"
#include "models/common/cooler.h"
#include "models/common/onboard_isp_bodies.h"
#include "models/frame/gain_codes.h"
#include "win/clock.h"

namespace ostrel::models::cooled_b {
namespace {

using R = BoardControlRow;

template <class F>
constexpr R Row(R base, std::string_view label, F adjust) {
  base.label = label;
  adjust(base);
  return base;
}
constexpr R Row(R base, std::string_view label) {
  base.label = label;
  return base;
}

// First board, staged form on the K1/K2 command registers.
constexpr R kBoardFirstCommand{.set = kK1,
                          .target_reg = 0x4600,
                          .temperature_reg = 0x8800,
                          .temperature_fail_fast = true,
                          .drive_reg = 0x8200,
                          .default_target = 200,
                          .drive_max = 53,
                          .caps = 0x30000003,
                          .sequencer = SequencerForm::kPairs};
// First board with I/O lines on the 0x4x00 registers.
constexpr R kBoardFirstBoard{.set = kK3,
                        .fan = FanForm::kFirstBoard,
                        .target_reg = 0x4300,
                        .temperature_reg = 0x4000,
                        .temperature_fail_fast = true,
                        .default_target = 200,
                        .drive_max = 15,
                        .caps = 0x30000003,
                        .sequencer = SequencerForm::kTriples};
// Later board with I/O lines: group 1's cooler, the heater on 0x4E00/0x4D00.
constexpr R kQuickRow{.set = kK6,
                   .tec = TecForm::kQuick,
                   .fan = FanForm::kQuick,
                   .target_reg = 0x4300,
                   .temperature_reg = 0x4000,
                   .drive_legacy = true,
                   .heater_value = 0x4E00,
                   .heater_enable = 0x4D00,
                   .default_target = 100,
                   .default_heater = 2,
                   .drive_max = 61,
                   .caps = 0x1,
                   .flush_logged = false};
// Later board without I/O lines, cooler on 0x2700.
constexpr R kBoardLater{.set = kK7,
                   .fan = FanForm::kCommandTableFailFast,
                   .target_reg = 0x2600,
                   .temperature_reg = 0x6000,
                   .temperature_fail_fast = true,
                   .drive_legacy = true,
                   .default_target = 100,
                   .drive_max = 61,
                   .realtime = RealtimeForm::kDirect,
                   .realtime_reg = 0xB600,
                   .reload = ReloadForm::kNone};
// Later board without I/O lines, cooler on 0x4700 with a heater on 0x2700/0x2500.
constexpr R kBoardLaterHeater{.set = kK8,
                         .target_reg = 0x4800,
                         .temperature_reg = 0x8800,
                         .drive_reg = 0x8300,
                         .heater_value = 0x2700,
                         .heater_enable = 0x2500,
                         .default_target = 100,
                         .default_heater = 4,
                         .drive_max = 61,
                         .caps = 0x1,
                         .flush_logged = false,
                         .realtime = RealtimeForm::kDirect,
                         .realtime_reg = 0xB000};
// Later board without I/O lines, cooler on 0x4700, read-outs at 0x6100 and 0x7300.
constexpr R kBoardLater4700{.set = kK9,
                       .fan = FanForm::kCommandTableFailFast,
                       .target_reg = 0x4800,
                       .temperature_reg = 0x6100,
                       .drive_reg = 0x7300,
                       .default_target = 100,
                       .drive_max = 61,
                       .caps = 0x1,
                       .realtime = RealtimeForm::kDirect,
                       .realtime_reg = 0xB600,
                       .gamma = GammaForm::kInherited};

constexpr void BoardPause40(R& r) { r.target_pause_ms = 40; }
constexpr void BoardNoRing(R& r) { r.realtime = RealtimeForm::kNone; }
constexpr void BoardFlush5200(R& r) {
  r.flush_reg = 0x5200; r.flush_first = 0; r.flush_second = 1; r.flush_logged = false;
  r.realtime_reg = 0x5100;
}
constexpr void BoardFlushE800(R& r) {
  r.flush_reg = 0xE800; r.flush_first = 0; r.flush_second = 1; r.flush_logged = false;
  r.realtime_reg = 0xEA00;
}

constexpr R kBoardRows[] = {
    Row(kBoardFirstCommand, "TB01"),
    Row(kBoardFirstCommand, "TB02"),
    Row(kBoardFirstBoard, "TB03", [](R& r) { r.caps = 0x30000043; }),
    Row(kBoardFirstBoard, "TB04",
        [](R& r) { r.set = kK4; r.drive_max = 16; r.caps = 0x30000043; r.gamma = GammaForm::kInherited; }),
    Row(kBoardFirstBoard, "TB05"),
    Row(kBoardFirstBoard, "TB06", [](R& r) { r.set = kK4; r.drive_max = 16; r.gamma = GammaForm::kInherited; }),
    Row(kBoardFirstBoard, "TB07",
        [](R& r) {
          r.set = kK5; r.tec = TecForm::kDirect; r.drive_max = 11; r.caps = 0x30000803;
          r.sequencer = SequencerForm::kSensor;
        }),
    Row(kBoardFirstBoard, "TB08",
        [](R& r) {
          r.set = kK5; r.tec = TecForm::kDirect; r.drive_max = 11; r.caps = 0x30000803;
          r.gamma = GammaForm::kInherited; r.sequencer = SequencerForm::kSensor;
        }),
    Row(kBoardFirstBoard, "TB09",
        [](R& r) {
          r.set = kK4; r.tec = TecForm::kDirect; r.drive_max = 16; r.caps = 0x30000043;
          r.flush_logged = false; r.sequencer = SequencerForm::kSensor;
        }),
    Row(kQuickRow, "TB10",
        [](R& r) {
          BoardPause40(r);
          r.drive_legacy = false; r.default_target = 200; r.flush_logged = true; r.gamma = GammaForm::kInherited;
        }),
    Row(kQuickRow, "TB11",
        [](R& r) {
          BoardPause40(r);
          r.default_target = 200; r.caps = 0x30004803; r.flush_logged = true; r.sequencer = SequencerForm::kSensor;
        }),
    Row(kQuickRow, "TB12",
        [](R& r) {
          BoardPause40(r);
          r.default_target = 200; r.caps = 0x30000803; r.flush_logged = true; r.gamma = GammaForm::kInherited;
          r.sequencer = SequencerForm::kSensor;
        }),
    Row(kQuickRow, "TB13",
        [](R& r) {
          BoardPause40(r);
          r.drive_legacy = false; r.default_target = 200; r.caps = 0; r.caps_versioned = 0x40; r.caps_above = 0x040A;
          r.flush_logged = true; r.reload = ReloadForm::kNone; r.gamma = GammaForm::kInherited;
        }),
    Row(kQuickRow, "TB14", [](R& r) { r.realtime = RealtimeForm::kDirect; r.realtime_reg = 0xB000; }),
    Row(kQuickRow, "TB15",
        [](R& r) { r.realtime = RealtimeForm::kDirect; r.realtime_reg = 0xB000; r.gamma = GammaForm::kOwn; }),
    Row(kQuickRow, "TB16", [](R& r) { r.default_heater = 4; r.caps = 0x40001; r.reload = ReloadForm::kOwn; }),
    Row(kQuickRow, "TB17", [](R& r) { r.caps = 0x5; }),
    Row(kQuickRow, "TB18", [](R& r) { r.caps = 0x5; }),
    Row(kQuickRow, "TB19", [](R& r) { r.default_heater = 4; r.caps = 0x40001; r.reload = ReloadForm::kOwn; }),
    Row(kBoardLater4700, "TB20"),
    Row(kQuickRow, "TB21",
        [](R& r) {
          BoardPause40(r);
          r.default_target = 200; r.flush_logged = true; r.gamma = GammaForm::kInherited;
        }),
    Row(kBoardLaterHeater, "TB22", [](R& r) { r.gamma = GammaForm::kOwn; }),
    Row(kBoardLater, "TB23"),
    Row(kQuickRow, "TB24",
        [](R& r) { r.default_heater = 4; r.caps = 0x40001; r.reload = ReloadForm::kOwn; r.gamma = GammaForm::kOwn; }),
    Row(kBoardLater4700, "TB25", [](R& r) { r.temperature_fail_fast = true; r.default_target = 200; }),
    Row(kBoardLaterHeater, "TB26"),
    Row(kBoardLaterHeater, "TB27", [](R& r) { r.caps = 0x5; }),
    Row(kBoardLater, "TB28", [](R& r) { r.caps_versioned = 0x1; r.caps_above = 0x0101; r.reload = ReloadForm::kInherited; }),
    Row(kQuickRow, "TB29",
        [](R& r) {
          BoardPause40(r);
          r.drive_legacy = false; r.default_target = 200; r.flush_logged = true;
        }),
    Row(kBoardLater, "TB30", [](R& r) { r.caps_versioned = 0x1; r.caps_above = 0x0101; r.reload = ReloadForm::kInherited; }),
    Row(kBoardLater, "TB31"),
    Row(kQuickRow, "TB32",
        [](R& r) {
          BoardPause40(r);
          r.drive_legacy = false; r.default_target = 200; r.caps = 0; r.caps_versioned = 0x40; r.caps_above = 0x040A;
          r.flush_logged = true; r.reload = ReloadForm::kNone;
        }),
    Row(kBoardLater, "TB33"),
    Row(kBoardLater, "TB34", [](R& r) { r.default_target = 200; }),
    Row(kBoardLater, "TB35", [](R& r) { r.default_target = 200; }),
    Row(kBoardLater, "TB36", BoardNoRing),
    Row(kBoardLater, "TB37", BoardFlush5200),
    Row(kBoardLater, "TB38", BoardNoRing),
    Row(kBoardLater, "TB39", BoardNoRing),
    Row(kBoardLater, "TB40", BoardFlush5200),
    Row(kBoardLater, "TB41", BoardFlushE800),
    Row(kQuickRow, "TB42", [](R& r) { r.flush_logged = true; }),
    Row(kBoardLater, "TB43", BoardFlushE800),
    Row(kQuickRow, "TB44", [](R& r) { r.flush_logged = true; r.gamma = GammaForm::kInherited; }),
    Row(kBoardLater, "TB45",
        [](R& r) {
          BoardFlushE800(r);
          r.flush_first = 1; r.flush_second = 0;
        }),
    Row(kQuickRow, "TB46", [](R& r) { r.flush_logged = true; r.gamma = GammaForm::kInherited; }),
    Row(kBoardLater, "TB47",
        [](R& r) {
          r.temperature_fail_fast = false; r.heater_value = 0x4700; r.heater_enable = 0x4500; r.default_heater = 4;
          r.caps = 0x1; r.flush_logged = false; r.reload = ReloadForm::kOwn;
        }),
    Row(kBoardFirstCommand, "TB48",
        [](R& r) {
          r.set = kK2; r.caps = onboard_isp::kCapsTb48; r.flush_logged = false; r.reload = ReloadForm::kNone;
          r.sequencer = SequencerForm::kNone;
        }),
};
static_assert(std::size(kBoardRows) == 48);

constexpr uint16_t kBoardReload = 0xB400;
constexpr uint16_t kBoardSequencerMode = 0xEC50;
constexpr uint16_t kBoardSequencerStep = 0xEC52;

}  // namespace

std::span<const BoardControlRow> BoardControlRows() { return kBoardRows; }

const BoardControlRow* BoardControlRowOf(std::string_view label) {
  const auto it = std::find_if(std::begin(kBoardRows), std::end(kBoardRows), [&](const R& r) { return r.label == label; });
  return it != std::end(kBoardRows) ? &*it : nullptr;
}

FirstGenerationCooler CoolerShapeOf(const BoardControlRow& row) {
  const CoolerSet& k = row.set;
  return {.tec = k.s,
          .target = row.target_reg,
          .fan = k.a,
          .heater_enable = row.heater_enable,
          .heater_level = row.heater_value,
          .temperature = row.temperature_reg,
          .fan_stop_checks_switch = row.fan == FanForm::kCommandTableFailFast,
          .heater_off_result = true,
          .stage = k.b,
          .cooler_start = k.c,
          .cooler_start_value = k.c_value,
          .fan_stop = k.f,
          .cooler_stop = k.o,
          .plain_switch = row.tec == TecForm::kDirect,
          .priming_fails = row.temperature_fail_fast};
}

HRESULT SetTec(RegisterPort& port, const BoardControlRow& row, uint8_t& cooler_on, bool on) {
  if (row.tec != TecForm::kQuick) return ostrel::SetTec(port, CoolerShapeOf(row), cooler_on, on);
  bool flag = cooler_on != 0;
  const HRESULT hr = ostrel::SetTec(port, flag, on);
  cooler_on = flag ? 1 : 0;
  return hr;
}

HRESULT SetTECTarget(RegisterPort& port, const BoardControlRow& row, int16_t target) {
  for (uint32_t waited = 20; waited < row.target_pause_ms; waited += 20) win::SleepMs(20);
  return ostrel::SetTecTarget(port, CoolerShapeOf(row), target);
}

HRESULT SetFanSpeed(RegisterPort& port, const BoardControlRow& row, uint8_t& cooler_on, int32_t level) {
  if (row.fan != FanForm::kQuick) return ostrel::SetFan(port, CoolerShapeOf(row), cooler_on, level);
  bool flag = cooler_on != 0;
  const HRESULT hr = ostrel::SetFan(port, flag, level);
  cooler_on = flag ? 1 : 0;
  return hr;
}

HRESULT SetHeat(RegisterPort& port, const BoardControlRow& row, int32_t level) {
  if (row.heater_enable == 0) return E_NOTIMPL;
  return ostrel::SetHeat(port, CoolerShapeOf(row), level);
}

HRESULT GetTemperature(RegisterPort& port, const BoardControlRow& row, uint8_t cooler_on, int16_t* out) {
  if (out == nullptr) return E_POINTER;
  return ostrel::ReadCoolerTemperature(port, CoolerShapeOf(row), cooler_on, out);
}

int32_t GetTecVoltage(RegisterPort& port, const BoardControlRow& row, uint8_t cooler_on) {
  if (row.drive_legacy) return SonyCmosGetTecVoltage(port, cooler_on);
  return ReadRegisterPrimed(port, row.drive_reg, cooler_on);
}

HRESULT DdrFlush(RegisterPort& port, const BoardControlRow& row) {
  if (row.flush_logged) return ostrel::DdrFlush(port);
  HRESULT hr = port.WriteRegister(row.flush_reg, row.flush_first);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = port.StreamReset();
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = port.WriteRegister(row.flush_reg, row.flush_second);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  return S_OK;
}

HRESULT SetRealtime(RegisterPort& port, const BoardControlRow& row, uint8_t on, uint16_t ring_frames) {
  switch (row.realtime) {
    case RealtimeForm::kFrameRing:
      return SetRealtimeFrameSize(port, on, ring_frames);
    case RealtimeForm::kDirect:
      return port.WriteRegister(row.realtime_reg, on);
    case RealtimeForm::kNone:
      break;
  }
  return E_NOTIMPL;
}

HRESULT ReloadSensor(RegisterPort& port, const BoardControlRow& row, uint8_t trigger_mode) {
  if (row.reload == ReloadForm::kNone) return E_NOTIMPL;
  const HRESULT hr = port.WriteRegister(kBoardReload, 0);
  if (trigger_mode == 0) return hr;
  if (FAILED(hr) && row.reload == ReloadForm::kInherited) return hr;
  return port.WriteRegister(kBoardReload, 1);
}

HRESULT IspSetGamma(RegisterPort& port, const BoardControlRow& row, const uint16_t* curve, uint8_t bit_depth) {
  if (row.gamma == GammaForm::kNone) return E_NOTIMPL;
  if (curve == nullptr) return E_POINTER;
  if (bit_depth > 16) return E_INVALIDARG;
  const uint32_t n = 1u << bit_depth;
  if (row.gamma == GammaForm::kInherited && n >= kGammaChunkEntries) return ostrel::IspSetGamma(port, curve, bit_depth);
  // A table shorter than one block travels zero-padded: the block never reads past the
  // caller's entries.
  std::array<uint16_t, kGammaChunkEntries> block{};
  const uint32_t blocks = std::max<uint32_t>(n / kGammaChunkEntries, 1);
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t count = std::min<uint32_t>(n - i * kGammaChunkEntries, kGammaChunkEntries);
    std::copy_n(curve + i * kGammaChunkEntries, count, block.begin());
    std::fill(block.begin() + count, block.end(), uint16_t(0));
    const HRESULT hr = port.VendorOut(kGammaRequest, 0, uint16_t(0x2200 + i), block.data(), sizeof(block));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

uint32_t GetCaps(const BoardControlRow& row, uint64_t model_flags, uint8_t feature_level, uint16_t version) {
  return UsbDefaultCaps(model_flags, feature_level) | row.caps | (version > row.caps_above ? row.caps_versioned : 0);
}

HRESULT WriteSequencerMode(RegisterPort& port, uint8_t on) { return port.WriteRegister(kBoardSequencerMode, on); }

uint32_t StepTicks(uint32_t exposure_us, uint32_t offset_us, double io_clock) {
  if (exposure_us <= offset_us || !(io_clock > 0)) return 0;
  const double ticks = std::trunc(double(exposure_us - offset_us) * io_clock);
  return ticks >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(ticks);
}

HRESULT SetSequencerExpoTime(RegisterPort& port, const BoardControlRow& row, uint32_t step, uint32_t exposure_us,
                             double io_clock) {
  if (row.sequencer == SequencerForm::kPairs) {
    const uint32_t c = StepTicks(exposure_us, 15, io_clock);
    const uint16_t pairs[] = {kBoardSequencerStep, uint16_t(step), 0xEC41, uint16_t(c >> 16), 0xEC42, uint16_t(c)};
    return port.WriteRegBulk(pairs, sizeof(pairs));
  }
  if (row.sequencer == SequencerForm::kTriples) {
    const uint32_t c = StepTicks(exposure_us, 5, io_clock);
    HwList list;
    return WriteTriples(port, list.Fpga(kBoardSequencerStep, step).Fpga(0xEC44, c >> 16).Fpga(0xEC46, c & 0xFFFF));
  }
  return E_NOTIMPL;
}

HRESULT SetSequencerGain(RegisterPort& port, const BoardControlRow& row, uint32_t step, uint32_t gain) {
  const uint16_t code = GainCodeOf(kSequencerTenthDbGain, gain);
  if (row.sequencer == SequencerForm::kPairs) {
    const uint16_t pairs[] = {kBoardSequencerStep, uint16_t(step), 0xEC40, code};
    return port.WriteRegBulk(pairs, sizeof(pairs));
  }
  if (row.sequencer == SequencerForm::kTriples) {
    HwList list;
    return WriteTriples(port, list.Fpga(kBoardSequencerStep, step).Fpga(0xEC42, 0).Fpga(0xEC43, code));
  }
  return E_NOTIMPL;
}

}  // namespace ostrel::models::cooled_b
