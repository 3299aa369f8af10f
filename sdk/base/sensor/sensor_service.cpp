#include "base/sensor/sensor_service.h"

#include <algorithm>

#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "win/clock.h"

namespace ostrel {

HRESULT DdrFlush(RegisterPort& port) {
  OSTREL_TRACE("%s", "DdrFlush");
  return DdrFlushQuiet(port);
}

HRESULT DdrFlushQuiet(RegisterPort& port) {
  constexpr uint16_t kFlushRegister = 0xB200;
  HRESULT hr = port.WriteRegister(kFlushRegister, 1);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = port.StreamReset();
  if (FAILED(hr)) return hr;
  win::SleepMs(30);
  hr = port.WriteRegister(kFlushRegister, 0);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  return S_OK;
}

HRESULT UsbSetRealtime(RegisterPort& port, uint8_t mode) { return port.WriteRegister(0xB000, mode); }

HRESULT SetRealtimeFrameSize(RegisterPort& port, uint8_t mode, uint16_t frame_value) {
  return port.WriteRegister(0xB600, mode != 0 ? 0 : frame_value);
}

HRESULT bWriteSonyI2CBulk(RegisterPort& port, uint32_t bytes, const uint16_t* table) {
  if (table == nullptr && bytes != 0) return E_POINTER;
  if (LogRegister()) {
    for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
      TraceLog("%s: 0x%04x, 0x%04x", "bWriteSonyI2CBulk", unsigned(table[i / 2]), unsigned(table[i / 2 + 1]));
    }
  }
  const uint8_t* data = reinterpret_cast<const uint8_t*>(table);
  for (uint32_t offset = 0; offset < bytes; offset += 4096) {
    const HRESULT hr = port.VendorOut(0xDB, 0, 0, data + offset, std::min<uint32_t>(4096, bytes - offset));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT bSendInitCmd(RegisterPort& port, uint8_t* legacy_reply) {
  return port.RegisterRequest(0x91, 0x0101, 0x0683, legacy_reply);
}

HRESULT ReadFpgaVersion(RegisterPort& port, uint16_t* version) {
  if (version == nullptr) return E_POINTER;
  return port.ReadRegister(0xFEFF, version);
}

uint32_t ConversionGainOf(const ModelRecord& model, const uint32_t* pipeline_flags) {
  if (pipeline_flags == nullptr) return model.defcg;
  if ((model.info.flag & kFlagCg) == 0) return 0;
  return ((*pipeline_flags >> 6) & 1u) + 2 * ((*pipeline_flags >> 9) & 1u);
}

bool PlbIsCgHdr(const ModelRecord& model, const uint32_t* pipeline_flags) {
  return ConversionGainOf(model, pipeline_flags) == 2;
}

}  // namespace ostrel
