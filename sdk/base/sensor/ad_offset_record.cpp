/*
 * Stores and fetches the AD offset bytes through the device's EEPROM slots, framed by a head and a
 * tail marker. Both directions check their arguments before touching the device, move the full
 * fixed-size record through a stack buffer, and turn the byte count into an HRESULT with
 * WholeTransfer.
 */
#include "base/sensor/ad_offset_record.h"

#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {

namespace {
constexpr char kAdOffsetHead[] = "$1A";
constexpr char kAdOffsetTail[] = "#2D";

// The device's byte count as a result: the whole record moved is success, a short
// transfer a failure, an error unchanged.
HRESULT WholeTransfer(int64_t answer, uint32_t expected) {
  // A 32-bit failure code widened to int64_t stays negative, and narrowing it here gives the same
  // code back.
  if (answer < 0) return HRESULT(answer);
  return answer == int64_t(expected) ? S_OK : E_FAIL;
}
}  // namespace

HRESULT WriteAdOffsetRecord(Cam& device, const uint8_t* data, uint32_t length) {
  if (length > kAdOffsetMaxData) return E_INVALIDARG;
  if (data == nullptr && length != 0) return E_POINTER;
  uint8_t record[kAdOffsetRecordSize] = {};
  std::memcpy(record, kAdOffsetHead, 3);
  if (length != 0) std::memcpy(record + 3, data, length);
  // With 14 data bytes the tail fills bytes 17 to 19, the record's last; with 5 it sits at 8 to 10
  // and zeros follow.
  std::memcpy(record + 3 + length, kAdOffsetTail, 3);
  return WholeTransfer(device.WriteEEPROM(kAdOffsetAddress, record, kAdOffsetRecordSize), kAdOffsetRecordSize);
}

HRESULT ReadAdOffsetRecord(Cam& device, uint8_t* buffer, uint32_t length) {
  if (length > kAdOffsetMaxData) return E_INVALIDARG;
  if (buffer == nullptr && length != 0) return E_POINTER;
  uint8_t record[kAdOffsetRecordSize] = {};
  const HRESULT hr = WholeTransfer(device.ReadEEPROM(kAdOffsetAddress, record, kAdOffsetRecordSize), kAdOffsetRecordSize);
  if (FAILED(hr)) {
    OSTREL_TRACE_ERROR("%s: read eeprom, hr = 0x%08x", "GRdAdOffset", unsigned(hr));
    return hr;
  }
  // Five bytes stored but four asked for: the tail is sought at offset 7, where the fifth data
  // byte lies, so the read is refused and `buffer` stays untouched.
  if (std::memcmp(record, kAdOffsetHead, 3) != 0 || std::memcmp(record + 3 + length, kAdOffsetTail, 3) != 0) {
    OSTREL_TRACE_ERROR("%s: crc err", "GRdAdOffset");
    return HRESULT(0x80070017);
  }
  if (length != 0) std::memcpy(buffer, record + 3, length);
  return S_OK;
}

}  // namespace ostrel
