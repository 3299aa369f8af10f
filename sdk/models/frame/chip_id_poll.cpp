#include "models/frame/chip_id_poll.h"

#include "base/log/trace_log.h"
#include "base/usb/cusb.h"
#include "base/usb/vendor_request.h"
#include "win/clock.h"

namespace ostrel {

HRESULT PollChipId(const ChipIdPoll& poll, const std::function<uint16_t()>& read) {
  const uint64_t start = win::TickCount64();
  uint32_t reads = 0;
  for (;;) {
    win::SleepMs(poll.interval_ms);
    const uint16_t value = read();
    ++reads;
    if (value == poll.chip_id || (PrivateFlag() & kFlagSlowDevice) != 0) return S_OK;
    if (win::TickCount64() - start >= kChipIdGiveUpMs) {
      OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx, id = 0x%04hx", "OpenUSB", value, poll.chip_id);
      return E_GEN_FAILURE;
    }
    OSTREL_TRACE("%s: chipid mismatch, chipid = 0x%04hx, id = 0x%04hx", "OpenUSB", value, poll.chip_id);
    if (poll.max_reads != 0 && reads >= poll.max_reads) {
      OSTREL_TRACE_ERROR("%s: chipid timeout, chipid = 0x%04hx", "OpenUSB", value);
      return E_GEN_FAILURE;
    }
    if (poll.mismatch_wait_ms != 0) win::SleepMs(poll.mismatch_wait_ms);
  }
}

uint16_t ChipIdByRegister(CUsb& usb, uint16_t reg) {
  uint16_t value = 0;
  return FAILED(ReadRegister(&usb, reg, &value)) ? 0 : value;
}

uint16_t ChipIdByFpgaRead(CUsb& usb) {
  uint16_t value = 0;
  return FAILED(bReadFPGA(&usb, 0xFFFF, &value)) ? 0 : value;
}

HRESULT OpenFamilyA(CUsb& usb, const FamilyAOpen& open, uint16_t& version) {
  HRESULT hr = usb.bOpenUSB(true, false);
  if (FAILED(hr)) return hr;
  hr = PollChipId(open.poll, [&] { return ChipIdByRegister(usb, open.chip_reg); });
  if (FAILED(hr)) return hr;
  if (open.reads_feature_byte) {
    uint8_t feature = 0;
    if (SUCCEEDED(usb.VenReq({1, 0x10, 0, 0}, &feature, 1, nullptr, true))) usb.SetFeatureLevel(feature);
  }
  if (open.version_reg == 0) return S_OK;
  return ReadRegister(&usb, open.version_reg, &version);
}

HRESULT OpenGenericCmos(CUsb& usb, uint16_t chip_id, uint16_t& version) {
  HRESULT hr = usb.bOpenUSB(false, false);
  if (FAILED(hr)) return hr;
  hr = PollChipId({chip_id, 50, 0, 30}, [&] { return ChipIdByFpgaRead(usb); });
  if (FAILED(hr)) return hr;
  return bReadFPGA(&usb, 0xFEFF, &version);
}

}  // namespace ostrel
