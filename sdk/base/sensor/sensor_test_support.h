// A recording RegisterPort for the sensor tests: registers answer what was last
// written to them (writes at 0xECxx also read back at 0xEAxx, as the camera's I/O
// block does), every call is recorded with the clock's time, and the n-th call can
// be made to fail.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/sensor/cam.h"
#include "base/sensor/register_port.h"
#include "win/clock.h"

namespace ostrel::testing {

// The vtable index of a virtual member function from its pointer-to-member (Itanium:
// 1 + byte offset into the vtable, adjustment 0 for a primary base); -1 otherwise.
template <typename F>
ptrdiff_t VtableIndex(F member) {
  struct Repr {
    ptrdiff_t ptr;
    ptrdiff_t adj;
  } repr;
  static_assert(sizeof(member) == sizeof(repr));
  std::memcpy(&repr, &member, sizeof(repr));
  if ((repr.ptr & 1) == 0 || repr.adj != 0) return -1;
  return (repr.ptr - 1) / ptrdiff_t(sizeof(void*));
}

struct PortOp {
  PortOp(std::string k, uint64_t t, uint16_t r = 0, uint32_t v = 0, uint8_t req = 0)
      : kind(std::move(k)), ms(t), reg(r), value(v), request(req) {}
  std::string kind;  // "w", "list", "r", "bulk", "req", "ccd32", "reset", "out", "in", "eer", "eew"
  uint64_t ms = 0;   // clock time of the call
  uint16_t reg = 0;  // register, or vendor request index
  uint32_t value = 0;
  uint8_t request = 0;
  std::vector<uint16_t> words;  // tables and bulk pairs
  std::vector<uint8_t> data;    // OUT data
};

class FakePort : public RegisterPort {
 public:
  std::vector<PortOp> ops;
  std::map<uint16_t, uint16_t> regs;
  std::map<uint16_t, uint32_t> ccd_regs;
  std::map<uint8_t, std::vector<uint8_t>> in_replies;  // request -> bytes an IN answers
  std::vector<uint8_t> eeprom = std::vector<uint8_t>(4096, 0xFF);
  int fail_at = -1;  // index of the call that fails (-1: none)
  HRESULT failure = E_GEN_FAILURE;
  uint16_t revision = 0x0100;
  uint8_t feature_level = 0;
  uint32_t eeprom_write_limit = UINT32_MAX;  // bytes a write stores (a worn storage)

  HRESULT WriteRegister(uint16_t reg, uint16_t value) override {
    if (Fails()) return failure;
    Record({"w", Now(), reg, value});
    Store(reg, value);
    return S_OK;
  }
  HRESULT WriteRegisterList(const uint16_t* table, uint32_t words) override {
    if (Fails()) return failure;
    PortOp op{"list", Now()};
    op.words.assign(table, table + words);
    Record(std::move(op));
    for (uint32_t i = 0; i + 1 < words; i += 2) {
      if (table[i] != kSleepMarker) Store(table[i], table[i + 1]);
    }
    return S_OK;
  }
  HRESULT ReadRegister(uint16_t reg, uint16_t* value) override {
    if (Fails()) return failure;
    Record({"r", Now(), reg});
    auto it = regs.find(reg);
    *value = it != regs.end() ? it->second : 0;
    return S_OK;
  }
  HRESULT WriteRegBulk(const uint16_t* pairs, uint32_t bytes) override {
    if (Fails()) return failure;
    PortOp op{"bulk", Now()};
    op.words.assign(pairs, pairs + bytes / 2);
    Record(std::move(op));
    for (uint32_t i = 0; i + 1 < bytes / 2; i += 2) Store(pairs[i], pairs[i + 1]);
    return S_OK;
  }
  HRESULT RegisterRequest(uint8_t request, uint16_t reg, uint16_t value, uint8_t*) override {
    if (Fails()) return failure;
    PortOp op{"req", Now(), reg, value, request};
    Record(std::move(op));
    return S_OK;
  }
  HRESULT WriteCcdReg32(uint16_t reg, uint32_t value) override {
    if (Fails()) return failure;
    Record({"ccd32", Now(), reg, value});
    ccd_regs[reg] = value;
    return S_OK;
  }
  HRESULT StreamReset() override {
    if (Fails()) return failure;
    Record({"reset", Now()});
    return S_OK;
  }
  HRESULT VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data, uint32_t length) override {
    if (Fails()) return failure;
    PortOp op{"out", Now(), index, value, request};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr) op.data.assign(bytes, bytes + length);
    Record(std::move(op));
    return S_OK;
  }
  HRESULT VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint32_t length,
                   uint32_t* transferred) override {
    if (Fails()) return failure;
    Record({"in", Now(), index, value, request});
    const std::vector<uint8_t>& reply = in_replies[request];
    const uint32_t n = std::min<uint32_t>(length, uint32_t(reply.size()));
    if (n != 0) std::memcpy(data, reply.data(), n);
    if (transferred != nullptr) *transferred = n;
    return S_OK;
  }
  int32_t ReadEeprom(uint32_t address, void* buffer, uint32_t length) override {
    if (Fails()) return failure;
    Record({"eer", Now(), uint16_t(address), length});
    const uint32_t n = address < eeprom.size() ? std::min<uint32_t>(length, uint32_t(eeprom.size() - address)) : 0;
    if (n != 0) std::memcpy(buffer, eeprom.data() + address, n);
    return int32_t(n);
  }
  int32_t WriteEeprom(uint32_t address, const void* buffer, uint32_t length) override {
    if (Fails()) return failure;
    Record({"eew", Now(), uint16_t(address), length});
    const uint32_t n = std::min(length, eeprom_write_limit);
    if (address + n <= eeprom.size()) std::memcpy(eeprom.data() + address, buffer, n);
    return int32_t(length);
  }
  uint16_t Revision() override { return revision; }
  uint8_t FeatureLevel() override { return feature_level; }

  // Register writes in order as (register, value), tables and bulk pairs unrolled;
  // sleep entries of tables are left out.
  std::vector<std::pair<uint16_t, uint32_t>> Writes() const {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (const PortOp& op : ops) {
      if (op.kind == "w" || op.kind == "ccd32") out.emplace_back(op.reg, op.value);
      if (op.kind == "list" || op.kind == "bulk") {
        for (size_t i = 0; i + 1 < op.words.size(); i += 2) {
          if (op.words[i] != kSleepMarker) out.emplace_back(op.words[i], op.words[i + 1]);
        }
      }
    }
    return out;
  }
  size_t Count(const std::string& kind) const {
    size_t n = 0;
    for (const PortOp& op : ops) n += op.kind == kind;
    return n;
  }

 private:
  int calls_ = 0;
  bool Fails() { return calls_++ == fail_at; }
  static uint64_t Now() { return win::SteadyMs(); }
  void Record(PortOp op) { ops.push_back(std::move(op)); }
  void Store(uint16_t reg, uint16_t value) {
    regs[reg] = value;
    if ((reg & 0xFF00) == 0xEC00) regs[uint16_t(reg - 0x0200)] = value;
  }
};


// A device part that supplies only the slots Cam leaves pure, each answering
// `pure_answer` (HRESULT slots) or a neutral value; every other slot keeps Cam's.
class StubCam : public Cam {
 public:
  HRESULT pure_answer = 0x1234;
  bool IsOpen() override { return false; }
  HRESULT DeviceReset() override { return pure_answer; }
  HRESULT IspEn(bool) override { return pure_answer; }
  uint32_t ReadDefectList(std::vector<uint8_t>&) override { return 0; }
  RoiRect AlignRoi(const RoiRect& rect) override { return rect; }
  HRESULT SetLedState(uint8_t, uint16_t, uint16_t) override { return pure_answer; }
  int64_t ReadEEPROM(uint32_t, void*, uint32_t) override { return pure_answer; }
  int64_t WriteEEPROM(uint32_t, const void*, uint32_t) override { return pure_answer; }
  uint32_t GetEepromSize() override { return 0; }
  HRESULT IspSetWB(int32_t, int32_t, int32_t) override { return pure_answer; }
  HRESULT IspSetBB(uint16_t, uint16_t, uint16_t) override { return pure_answer; }
  HRESULT IspSetMatrix(const double*) override { return pure_answer; }
  HRESULT IspSetAWBRect(uint16_t, uint16_t, uint16_t, uint16_t) override { return pure_answer; }
  HRESULT IspSetAERect(uint16_t, uint16_t, uint16_t, uint16_t) override { return pure_answer; }
  HRESULT IspSetABBRect(uint16_t, uint16_t, uint16_t, uint16_t) override { return pure_answer; }
  HRESULT IspSetGamma(const uint16_t*, uint8_t) override { return pure_answer; }
  HRESULT Pause(int32_t) override { return pure_answer; }
  HRESULT DdrFlush() override { return pure_answer; }
  HRESULT SetRealtime(uint8_t) override { return pure_answer; }
  HRESULT SetSequencerNumber(uint32_t) override { return pure_answer; }
  int32_t GetHwEvent(uint16_t) override { return 0; }
  HRESULT EnableHwEvent(uint16_t, uint8_t) override { return pure_answer; }
  HRESULT SetTestPattern(uint16_t) override { return pure_answer; }
};

}  // namespace ostrel::testing
