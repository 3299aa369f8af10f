#include "network/gige_storage.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/log/trace_log.h"
#include "network/datagram.h"
#include "win/hresult.h"

namespace ostrel {
namespace {

constexpr uint32_t kBlock = 1024;

std::array<uint8_t, 16> Words(uint32_t val0, uint32_t val1) {
  std::array<uint8_t, 16> w{};
  StoreU32(w.data(), val0);
  StoreU32(w.data() + 4, val1);
  return w;
}

}  // namespace

int32_t ReadEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, uint8_t* buffer,
                   uint32_t length) {
  if (eepromsize == 0) {
    OSTREL_TRACE("%s: zero, eeprom = %u", "ReadEEPROM", 0u);
    return E_NOTIMPL;
  }
  if (address >= eepromsize) {
    OSTREL_TRACE("%s: out of range, addr = %u, eeprom = %u", "ReadEEPROM", address, eepromsize);
    return E_INVALIDARG;
  }
  length = std::min(length, eepromsize - address);
  for (uint32_t at = 0; at < length; at += kBlock) {
    const uint32_t n = std::min(kBlock, length - at);
    if (buffer == nullptr) return E_INVALIDARG;
    if (!cam) return E_UNEXPECTED;
    std::vector<uint8_t> answer;
    int32_t hr = cam->get(kParaEepromRead, Words(n, address + at), answer, 0xFFFF, uint16_t(n * 40 / kBlock + 40));
    if (hr >= 0) {
      const size_t got = std::min<size_t>(answer.size(), n);
      std::memcpy(buffer + at, answer.data(), got);
      hr = int32_t(got);
    }
    if (hr != int32_t(n)) {
      OSTREL_TRACE_ERROR("%s, hr = 0x%08x", "ReadEEPROM", unsigned(hr));
      return hr;
    }
  }
  OSTREL_TRACE("%s: ok, %u", "ReadEEPROM", length);
  return int32_t(length);
}

int32_t WriteEEPROM(const std::shared_ptr<GCam>& cam, uint32_t eepromsize, uint32_t address, const uint8_t* data,
                    uint32_t length) {
  if (eepromsize == 0) {
    OSTREL_TRACE("%s: zero, eeprom = %u", "WriteEEPROM", 0u);
    return E_NOTIMPL;
  }
  if (address >= eepromsize || length > eepromsize || length > eepromsize - address) {
    OSTREL_TRACE("%s: out of range, addr = %u, bufferlen = %u, eeprom = %u", "WriteEEPROM", address, length,
                 eepromsize);
    return E_INVALIDARG;
  }
  for (uint32_t at = 0; at < length; at += kBlock) {
    const uint32_t n = std::min(kBlock, length - at);
    if (data == nullptr) return E_INVALIDARG;
    if (!cam) return E_UNEXPECTED;
    auto cmd = std::make_shared<GCmd>();
    cmd->para = kParaEepromWrite;
    cmd->SetValues(n, address + at);
    cmd->payload.assign(data + at, data + at + n);
    const int32_t hr = cam->put(cmd, true, uint16_t(n * 80 / kBlock + 40));
    if (hr < 0) {
      OSTREL_TRACE_ERROR("%s, hr = 0x%08x", "WriteEEPROM", unsigned(hr));
      return hr;
    }
  }
  OSTREL_TRACE("%s: ok, %u", "WriteEEPROM", length);
  return int32_t(length);
}

}  // namespace ostrel
