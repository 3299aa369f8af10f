// The operations of the option rows for sensor features, device readings, delays, HDR
// blending, pseudo colour and the settings of network cameras
// (camera_options_device.h). put_Option and get_Option have made the row's common
// tests (part present, model flag, device capability, range) when these run.
#include <array>
#include <cstring>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "catalogue/model_record.h"
#include "device/camera/base_impl.h"
#include "device/camera/camera_options_device.h"
#include "device/camera/option_settings_access.h"
#include "pipeline/pipeline.h"
#include "win/debug_output.h"

namespace ostrel::option_ops {

namespace {

constexpr int kModelBitHdr = 35;
constexpr int kModelBitHighFullwellBase = 40;
constexpr uint32_t kPseudoDefined = 0x80000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
constexpr int32_t kHdrKMax = 25500, kHdrThresholdMax = 4094;
constexpr uint32_t kGreyEightBits = 3;  // the pipeline's one-byte-per-pixel output

HRESULT Answer(int32_t& out, int32_t value) {
  out = value;
  return S_OK;
}

DeviceOptionValues& Values(const OptionContext& ctx) { return ctx.camera.device_values_; }

// The delay slots in the order of the options 78, 79, 82, 83.
using DelaySlot = HRESULT (Cam::*)(uint32_t);
constexpr std::array<DelaySlot, 4> kDelaySlots = {&Cam::SetExposurePreDelay, &Cam::SetExposurePostDelay,
                                                  &Cam::SetLinePreDelay, &Cam::SetLinePostDelay};

// Named device values of network cameras, in the order of the options 113, 114, 115.
constexpr std::array<const char*, 5> kNetworkNames = {"gvcptimeout", "gvcpretry", "gvspwaitpercent", "gvsplost",
                                                     "gvcplost"};

template <typename Read>
int32_t ReadSettings(const OptionContext& ctx, Read read) {
  return ReadSetting(*ctx.pipeline(), read);
}

bool HasHdr(const OptionContext& ctx) { return ctx.flag(kModelBitHdr) || ctx.base->PlbSupportsHdrFormat(); }

// A value the pipeline base stores and writes once the device is open: the device's
// answer then, else 1 (stored, not reached).
template <typename Write>
HRESULT WriteWhenOpen(const OptionContext& ctx, Write write) {
  if (!ctx.device.IsOpen()) return S_FALSE;
  return write(ctx.device);
}

}  // namespace

bool HasLowPowerTime(const OptionContext& ctx) {
  return ctx.camera.record() != nullptr && ctx.camera.record()->lowpowertime != 0;
}

HRESULT PutAntiShutter(const OptionContext& ctx, int32_t value) { return ctx.base->SetAntiShutter(uint8_t(value)); }
HRESULT GetAntiShutter(const OptionContext& ctx, int32_t& out) {
  if (ctx.pipeline() == nullptr) return Answer(out, 0);
  return Answer(out, ReadSettings(ctx, [](const PlSettings& s) { return s.AntiShutterEffect; }));
}

HRESULT GetChamberHT(const OptionContext& ctx, int32_t& out) { return ctx.device.GetChamberHT(&out); }
HRESULT GetEnvHT(const OptionContext& ctx, int32_t& out) { return ctx.device.GetEnvHT(&out); }

HRESULT PutDelayAt(const OptionContext& ctx, size_t which, int32_t value) {
  const HRESULT hr = (ctx.device.*kDelaySlots.at(which))(uint32_t(value));
  if (SUCCEEDED(hr)) Values(ctx).delays.at(which) = uint32_t(value);
  return hr;
}
HRESULT GetDelayAt(const OptionContext& ctx, size_t which, int32_t& out) {
  return Answer(out, int32_t(Values(ctx).delays.at(which).load()));
}

HRESULT GetAeState(const OptionContext& ctx, int32_t& out) {
  const auto p = ctx.pipeline();
  if (p == nullptr) return Answer(out, 0);
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  return Answer(out, p->AeStable);
}

// Limits packed as maximum << 16 | minimum; the minimum keeps to its half (a negative
// target would otherwise cover the maximum).
HRESULT GetTecVoltageRange(const OptionContext& ctx, int32_t& out) {
  const ModelRecord& m = *ctx.camera.record();
  return Answer(out, int32_t(uint32_t(m.tecvoltagemax) << 16 | m.tecvoltagemin));
}
HRESULT GetTecTargetRange(const OptionContext& ctx, int32_t& out) {
  const ModelRecord& m = *ctx.camera.record();
  return Answer(out, int32_t(uint32_t(m.tectargetmax) << 16 | (uint32_t(m.tectargetmin) & 0xFFFFu)));
}

HRESULT CheckHighFullwell(const OptionContext& ctx, int32_t& value) {
  if ((ctx.base->m_model->info.flag >> kModelBitHighFullwellBase & 1) == 0) return E_NOTIMPL;
  value = value != 0 ? 1 : 0;
  return S_OK;
}
HRESULT PutHighFullwell(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetHighFullwell", on);
  ctx.base->m_high_fullwell = uint8_t(on);
  return WriteWhenOpen(ctx, [on](Cam& cam) { return cam.SetHighFullwell(on); });
}
HRESULT GetHighFullwell(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_high_fullwell); }

HRESULT CheckDynamicDefect(const OptionContext&, int32_t& value) {
  const uint32_t high = uint32_t(value) >> 16, low = uint32_t(value) & 0xFFFF;
  return high <= 100 && low <= 100 ? S_OK : E_INVALIDARG;
}
HRESULT PutDynamicDefect(const OptionContext& ctx, int32_t value) {
  const uint8_t high = uint8_t(uint32_t(value) >> 16), low = uint8_t(value & 0xFFFF);
  OSTREL_TRACE("%s: %hhu, %hhu", "SetDynamicDefect", high, low);
  OSTREL_TRACE("%s: %hhu, %hhu", "PL_SetDynamicDefect", high, low);
  EditSettings(*ctx.pipeline(), [high, low](PlSettings& s) {
    s.DefectT1 = high;
    s.DefectT2 = low;
  });
  return S_OK;
}
HRESULT GetDynamicDefect(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ReadSettings(ctx, [](const PlSettings& s) { return uint32_t(s.DefectT1) << 16 | s.DefectT2; }));
}

HRESULT CheckHdrKb(const OptionContext& ctx, int32_t& value) {
  if (!HasHdr(ctx)) return E_NOTIMPL;
  if (value == -1) value = int32_t(uint32_t(ctx.base->m_hdr_gain) << 16 | ctx.base->m_hdr_offset);
  const int32_t k = int32_t(uint32_t(value) >> 16);
  return k >= 1 && k <= kHdrKMax ? S_OK : E_INVALIDARG;
}
HRESULT PutHdrKb(const OptionContext& ctx, int32_t value) {
  const uint16_t k = uint16_t(uint32_t(value) >> 16), b = uint16_t(value & 0xFFFF);
  OSTREL_TRACE("%s: %hu, %hu", "SetHdrKb", k, b);
  return ctx.base->PlbSetHdrKb(k, b);
}
HRESULT GetHdrKb(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(uint32_t(ctx.base->m_hdr_gain) << 16 | ctx.base->m_hdr_offset));
}

HRESULT CheckHdrThreshold(const OptionContext& ctx, int32_t& value) {
  if (!HasHdr(ctx)) return E_NOTIMPL;
  if (value == -1) value = ctx.base->m_hdr_threshold;
  return value >= 0 && value <= kHdrThresholdMax ? S_OK : E_INVALIDARG;
}
HRESULT PutHdrThreshold(const OptionContext& ctx, int32_t value) {
  OSTREL_TRACE("%s: %d", "SetHdrThreshold", value);
  return ctx.base->PlbSetHdrThreshold(uint16_t(value));
}
HRESULT GetHdrThreshold(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_hdr_threshold); }

// The device stretches its heartbeat time-out when asked to, or (mode 0) while a
// debugger holds the process.
HRESULT PutHeartbeatMode(const OptionContext& ctx, int32_t mode) {
  Values(ctx).heartbeat_mode = mode;
  return ctx.device.WriteNamedValue("heartbeattimeout", nullptr, HeartbeatStretch(mode));
}
HRESULT GetHeartbeatMode(const OptionContext& ctx, int32_t& out) {
  return Answer(out, Values(ctx).heartbeat_mode.load());
}

HRESULT PutNetworkValueAt(const OptionContext& ctx, size_t which, int32_t value) {
  return ctx.device.WriteNamedValue(kNetworkNames.at(which), nullptr, value);
}
HRESULT GetNetworkValueAt(const OptionContext& ctx, size_t which, int32_t& out) {
  std::array<uint8_t, kNamedValueOutSize> buffer{};
  const HRESULT hr = ctx.device.ReadNamedValue(kNetworkNames.at(which), buffer.data(), 0);
  if (FAILED(hr)) return hr;
  int32_t value = 0;
  std::memcpy(&value, buffer.data(), sizeof value);
  return Answer(out, value);
}

HRESULT GetDeviceWord(const OptionContext& ctx, int32_t&) { return HRESULT(ctx.device.GetEepromSize() & 0xFFFFu); }

HRESULT PutResetSensor(const OptionContext& ctx, int32_t) { return ctx.device.ResetSensor(); }

// ---- Pseudo colour ---------------------------------------------------------------------

namespace {

// A grey image of one byte per pixel has no room for colours.
bool OneBytePerPixel(const OptionContext& ctx) { return ctx.pipeline()->RgbMode == kGreyEightBits; }

// Start, end and map as the pipeline holds them, one of them replaced.
HRESULT StorePseudo(const OptionContext& ctx, const char* tag, uint32_t PlSettings::*colour, int32_t value) {
  OSTREL_TRACE("%s: %d", tag, value);
  const auto p = ctx.pipeline();
  PlSettings s;
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    s = p->Settings;
  }
  if (colour != nullptr) s.*colour = uint32_t(value) | kPseudoDefined;
  else s.PseudoEnable = uint8_t(value);
  return PL_SetPseudoColor(p, int8_t(s.PseudoEnable), s.PseudoStart, s.PseudoEnd);
}

HRESULT ReadPseudoColour(const OptionContext& ctx, uint32_t PlSettings::*colour, int32_t& out) {
  const uint32_t stored = uint32_t(ReadSettings(ctx, [colour](const PlSettings& s) { return s.*colour; }));
  if ((stored & kPseudoDefined) == 0) return E_NOTIMPL;
  return Answer(out, int32_t(stored & kColourMask));
}

}  // namespace

HRESULT CheckPseudoColour(const OptionContext& ctx, int32_t& value) {
  if ((uint32_t(value) & ~kColourMask) != 0) return E_INVALIDARG;
  return OneBytePerPixel(ctx) ? E_NOTIMPL : S_OK;
}
HRESULT CheckPseudoEnable(const OptionContext& ctx, int32_t& value) {
  value &= 0xFF;
  if (value > 26 && value != 0xFF) return E_INVALIDARG;
  return OneBytePerPixel(ctx) ? E_NOTIMPL : S_OK;
}
HRESULT PutPseudoStart(const OptionContext& ctx, int32_t v) {
  return StorePseudo(ctx, "SetPseudoStart", &PlSettings::PseudoStart, v);
}
HRESULT GetPseudoStart(const OptionContext& ctx, int32_t& out) {
  return ReadPseudoColour(ctx, &PlSettings::PseudoStart, out);
}
HRESULT PutPseudoEnd(const OptionContext& ctx, int32_t v) {
  return StorePseudo(ctx, "SetPseudoEnd", &PlSettings::PseudoEnd, v);
}
HRESULT GetPseudoEnd(const OptionContext& ctx, int32_t& out) { return ReadPseudoColour(ctx, &PlSettings::PseudoEnd, out); }
HRESULT PutPseudoEnable(const OptionContext& ctx, int32_t v) { return StorePseudo(ctx, "SetPseudoEnable", nullptr, v); }
HRESULT GetPseudoEnable(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ReadSettings(ctx, [](const PlSettings& s) { return s.PseudoEnable; }));
}

// ---- Stored switches written to the device ---------------------------------------------

HRESULT PutTaillight(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetTaillight", on);
  ctx.base->m_taillight = uint8_t(on);
  if (ctx.base->m_config != nullptr) ctx.base->m_config->CfgPutByte("Taillight", uint8_t(on));
  return WriteWhenOpen(ctx, [on](Cam& cam) { return cam.SetTaillight(on); });
}
HRESULT GetTaillight(const OptionContext& ctx, int32_t& out) { return Answer(out, ctx.base->m_taillight); }

HRESULT PutAwbContinuous(const OptionContext& ctx, int32_t value) {
  // A monochrome pipeline (of a colour model switched to grey) has no white balance.
  if (PlIsMono(*ctx.pipeline())) return E_NOTIMPL;
  EditSettings(*ctx.pipeline(), [value](PlSettings& s) { s.AwbContinuous = value; });
  return S_OK;
}
HRESULT GetAwbContinuous(const OptionContext& ctx, int32_t& out) {
  if (PlIsMono(*ctx.pipeline())) return E_NOTIMPL;
  return Answer(out, ReadSettings(ctx, [](const PlSettings& s) { return s.AwbContinuous; }));
}

HRESULT PutLowPowerTime(const OptionContext& ctx, int32_t time) {
  ctx.base->m_low_power_time = uint32_t(time);
  return S_OK;
}
HRESULT GetLowPowerTime(const OptionContext& ctx, int32_t& out) {
  return Answer(out, int32_t(ctx.base->m_low_power_time));
}

// Models that take a pedestal off in software have the setting without the device's.
HRESULT CheckZeroOffset(const OptionContext& ctx, int32_t& value) {
  const bool software = ctx.camera.record() != nullptr && ctx.camera.record()->zerooffset != 0;
  if (!software && (ctx.caps() & kCapZeroOffset) == 0) return E_NOTIMPL;
  value = value != 0 ? 1 : 0;
  return S_OK;
}
HRESULT PutZeroOffset(const OptionContext& ctx, int32_t on) {
  OSTREL_TRACE("%s: %d", "SetZeroOffset", on);
  DeviceOptionValues& v = Values(ctx);
  v.zero_offset = on;
  if (ctx.base->m_sensor != nullptr && (ctx.base->m_sensor->GetCaps() & kCapZeroOffset) != 0) {
    return ctx.base->m_sensor->SetZeroOffset(on);
  }
  v.zero_offset_applied = on;
  return S_OK;
}
HRESULT GetZeroOffset(const OptionContext& ctx, int32_t& out) { return Answer(out, Values(ctx).zero_offset.load()); }

HRESULT PutResetSeqTimestamp(const OptionContext& ctx, int32_t value) { return ctx.device.ResetSeqTimestamp(value); }

HRESULT PutMechanicalShutter(const OptionContext& ctx, int32_t mode) {
  OSTREL_TRACE("%s: %d", "SetMechanicalShutter", mode);
  Values(ctx).mechanical_shutter = mode;
  return WriteWhenOpen(ctx, [mode](Cam& cam) { return cam.SetMechanicalShutter(uint8_t(mode)); });
}
HRESULT GetMechanicalShutter(const OptionContext& ctx, int32_t& out) {
  return Answer(out, Values(ctx).mechanical_shutter.load());
}

HRESULT GetDeviceTiming(const OptionContext& ctx, int32_t& out) {
  const uint32_t timing = ctx.device.GetLineTime();
  if (timing == 0) return E_NOTIMPL;
  return Answer(out, int32_t(timing));
}

HRESULT GetUptime(const OptionContext& ctx, int32_t& out) {
  uint32_t seconds = 0;
  const HRESULT hr = ctx.device.GetUptime(&seconds);
  if (FAILED(hr)) return hr;
  return Answer(out, int32_t(seconds));
}

HRESULT PutSeqTimestampMode(const OptionContext& ctx, int32_t mode) {
  OSTREL_TRACE("%s: %d", "SetModeSeqTimestamp", mode);
  ctx.base->m_seq_timestamp_mode = uint8_t(mode);
  return WriteWhenOpen(ctx, [mode](Cam& cam) { return cam.SetModeSeqTimestamp(mode); });
}
HRESULT GetSeqTimestampMode(const OptionContext& ctx, int32_t& out) {
  return Answer(out, ctx.base->m_seq_timestamp_mode);
}

// The pipeline base's first option byte: the camera-side processor's origin flag.
HRESULT GetPipelineFlag(const OptionContext& ctx, int32_t&) { return ctx.base->m_isp_origin != 0 ? S_OK : E_NOTIMPL; }

}  // namespace ostrel::option_ops
