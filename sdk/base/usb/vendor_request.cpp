#include "base/usb/vendor_request.h"

#include <vector>

#include "base/sensor/register_port.h"
#include "base/log/trace_log.h"
#include "usb/protocol_constants.h"
#include "win/clock.h"

namespace ostrel {

namespace {

// One write request as it goes on the wire: an OUT request without data, or on legacy
// firmware an IN request with a one-byte stage that starts as *legacy_byte (0 without
// one) and returns the camera's byte there.
HRESULT WriteForm(CUsb* usb, uint8_t request, uint16_t value, uint16_t index, uint8_t* legacy_byte) {
  if (!usb->legacy_firmware()) return usb->VenReq({0, request, value, index}, nullptr, 0, nullptr, true);
  uint8_t stage = legacy_byte != nullptr ? *legacy_byte : 0;
  const HRESULT hr = usb->VenReq({1, request, value, index}, &stage, 1, nullptr, true);
  if (SUCCEEDED(hr) && legacy_byte != nullptr) *legacy_byte = stage;
  return hr;
}

template <class Write>
HRESULT ForEachPair(const uint16_t* table, uint32_t words, Write write) {
  return WalkRegisterTable<uint16_t>(table, words, kSleepMarker, write);
}

HRESULT BulkPieces(CUsb* usb, uint8_t request, uint32_t piece_size, uint32_t bytes, const uint16_t* table,
                   uint32_t words_per_entry, const char* tag) {
  if (LogRegister()) {
    for (uint32_t i = 0; i + words_per_entry <= bytes / 2; i += words_per_entry) {
      if (words_per_entry == 2) {
        TraceLog("%s: 0x%04x, 0x%04x", tag, table[i], table[i + 1]);
      } else {
        TraceLog("%s: 0x%04x, 0x%04x, 0x%04x", tag, table[i], table[i + 1], table[i + 2]);
      }
    }
  }
  // The wire order is little-endian whatever the host.
  std::vector<uint8_t> wire(bytes);
  for (uint32_t i = 0; i < bytes; ++i) wire[i] = uint8_t(table[i / 2] >> (8 * (i % 2)));
  for (uint32_t at = 0; at < bytes; at += piece_size) {
    const uint32_t piece = bytes - at < piece_size ? bytes - at : piece_size;
    const HRESULT hr = usb->VenReq({0, request, 0, 0}, wire.data() + at, piece, nullptr, true);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT WriteScrambled(CUsb* usb, uint8_t request, uint16_t reg, uint16_t value, uint8_t* legacy_byte) {
  const uint16_t key = usb::protocol::RequestKey(usb->token());
  return WriteForm(usb, request, uint16_t(value ^ key), uint16_t(reg ^ key), legacy_byte);
}

HRESULT WriteRegister(CUsb* usb, uint16_t reg, uint16_t value) { return WriteScrambled(usb, 0x0B, reg, value); }

HRESULT WriteRegisterList(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return WriteRegister(usb, r, v); });
}

HRESULT SetSampleDepth(CUsb* usb, uint8_t byte, uint16_t value) { return WriteScrambled(usb, 0x0B, 0x0200, value, &byte); }
HRESULT SetSensorMode(CUsb* usb, uint8_t byte, uint16_t value) { return WriteScrambled(usb, 0x0B, 0x2000, value, &byte); }

HRESULT WriteSensorReg8(CUsb* usb, uint16_t reg, uint8_t value) {
  return WriteScrambled(usb, 0x0B, uint16_t(0x1000 | (reg >> 8)), uint16_t(((reg & 0xFF) << 8) + value));
}

HRESULT WriteSensorRegShortAddr(CUsb* usb, uint8_t reg, uint16_t value) {
  return WriteScrambled(usb, 0x0B, uint16_t(0x1000 | reg), value);
}

HRESULT WriteSensorRegPair(CUsb* usb, uint16_t reg, uint16_t value) {
  const HRESULT hr = WriteScrambled(usb, 0x0B, uint16_t(0x1000 + (reg & 0xFF)), value);
  if (FAILED(hr)) return hr;
  return WriteScrambled(usb, 0x0B, uint16_t(0x1100 | (reg >> 8)), value);
}

HRESULT bWriteFPGA(CUsb* usb, uint16_t reg, uint16_t value) { return WriteScrambled(usb, 0x0D, reg, value); }
HRESULT WriteCcdFpgaReg(CUsb* usb, uint16_t reg, uint16_t value) { return WriteForm(usb, 0x0D, value, reg, nullptr); }

HRESULT WriteCcdReg32(CUsb* usb, uint16_t reg, uint32_t value) {
  const HRESULT hr = WriteScrambled(usb, 0x0D, reg, uint16_t(value >> 16));
  if (FAILED(hr)) return hr;
  return WriteScrambled(usb, 0x0E, reg, uint16_t(value));
}

HRESULT WriteSonyI2C(CUsb* usb, uint16_t reg, uint16_t value) { return WriteScrambled(usb, 0x26, reg, value); }

HRESULT WriteAfeReg(CUsb* usb, uint16_t reg, uint32_t value) {
  const uint16_t key = usb::protocol::RequestKey(usb->token());
  return usb->VenReq({0, 0x08, uint16_t((value >> 8) ^ key), uint16_t(((reg << 8) | (value & 0xFF)) ^ key)},
                     nullptr, 0, nullptr, true);
}

HRESULT WriteAfeRegPacked(CUsb* usb, uint16_t reg, uint32_t value) {
  const uint8_t k = usb::protocol::AfeKeyByte(usb->token());
  // A 12-bit register and a 28-bit value: wider ones are cut, so a register past 0xFFF
  // cannot spill into the value's low bits.
  uint8_t bytes[5] = {uint8_t(reg & 0xFF), uint8_t(((value & 0x0F) << 4) | ((reg >> 8) & 0x0F)), uint8_t(value >> 4),
                      uint8_t(value >> 12), uint8_t((value >> 20) & 0xFF)};
  for (uint8_t& b : bytes) b ^= k;
  return usb->VenReq({0, 0x08, 0, 0}, bytes, 5, nullptr, true);
}

HRESULT bWriteRegBulk(CUsb* usb, uint32_t bytes, const uint16_t* table) {
  return BulkPieces(usb, 0xDA, 4096, bytes, table, 2, "bWriteRegBulk");
}

HRESULT bWriteHwBulk(CUsb* usb, uint32_t bytes, const uint16_t* table) {
  return BulkPieces(usb, 0x22, 4092, bytes, table, 3, "bWriteHwBulk");
}

HRESULT bWriteFPGAList(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return bWriteFPGA(usb, r, v); });
}

HRESULT WriteCcdFpgaRegList(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return WriteCcdFpgaReg(usb, r, v); });
}

HRESULT WriteSensorReg8List(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return WriteSensorReg8(usb, r, uint8_t(v)); });
}

HRESULT WriteSensorRegPairList(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return WriteSensorRegPair(usb, r, v); });
}

HRESULT WriteSonyI2CList(CUsb* usb, const uint16_t* table, uint32_t words) {
  return ForEachPair(table, words, [&](uint16_t r, uint16_t v) { return WriteSonyI2C(usb, r, v); });
}

HRESULT WriteCcdReg32List(CUsb* usb, const uint32_t* table, uint32_t words) {
  return WalkRegisterTable<uint32_t>(table, words, kSleepMarker32,
                                     [&](uint32_t r, uint32_t v) { return WriteCcdReg32(usb, uint16_t(r), v); });
}

HRESULT ReadRegister(CUsb* usb, uint16_t reg, uint16_t* value) {
  const uint16_t key = usb::protocol::RequestKey(usb->token());
  uint8_t b[2] = {};
  HRESULT hr = usb->VenReq({1, 0x0A, key, uint16_t(reg ^ key)}, b, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  win::SleepMs(1);
  hr = usb->VenReq({1, 0x0A, key, uint16_t(reg ^ key)}, b, 2, nullptr, true);
  if (FAILED(hr)) return hr;
  *value = uint16_t(b[0] * 256 + b[1]);
  return S_OK;
}

HRESULT bReadFPGA(CUsb* usb, uint16_t reg, uint16_t* value) {
  uint8_t b[4] = {};
  const HRESULT hr = usb->VenReq({1, 0x0C, 0, reg}, b, 4, nullptr, true);
  if (FAILED(hr)) return hr;
  // An answer without its done status is no value: the caller keeps the one it had.
  if (!usb->c2630() && b[2] != 8) {
    OSTREL_TRACE_ERROR("%s: err, 0x%02hhx", "bReadFPGA", b[0]);
    return E_FAIL;
  }
  *value = uint16_t(b[0] * 256 + b[1]);
  return S_OK;
}

HRESULT ReadCcdReg32(CUsb* usb, uint16_t reg, uint32_t* value) {
  uint8_t b[4] = {};
  const HRESULT hr = usb->VenReq({1, 0x0C, 0, reg}, b, 4, nullptr, true);
  if (FAILED(hr)) return hr;
  *value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  return S_OK;
}

}  // namespace ostrel
