// Test fake of the camera's I/O control: reads answer from a table keyed by (line,
// code), a read code absent from it fails, other codes succeed; every call is logged
// in order.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/camera_calls.h"

namespace kestrix {

class IoCameraFake : public CameraCalls {
 public:
  struct Call {
    uint32_t line, code;
    int32_t value;
    bool operator==(const Call&) const = default;
  };
  int32_t VenReq(uint8_t, uint8_t, uint8_t, uint16_t, uint16_t, void*, uint32_t, uint32_t*) override {
    return E_NOTIMPL;
  }
  int32_t SetName(const char*, const void*, uint32_t) override { return E_NOTIMPL; }
  int32_t PutRealTime(int32_t) override { return E_NOTIMPL; }
  int32_t IoControl(uint32_t line, uint32_t code, int32_t value, int32_t* result) override {
    calls.push_back({line, code, value});
    const auto it = reads.find({line, code});
    if (it != reads.end()) {
      if (result) *result = it->second;
      return 0;
    }
    return read_codes.count(code) ? E_FAIL : 0;
  }
  int32_t query_Capability(const char* name, int32_t* value) override {
    const auto it = capabilities.find(name);
    *value = it != capabilities.end() ? it->second : 0;
    return 0;
  }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    const auto it = options.find(option);
    if (it == options.end()) return E_FAIL;
    *value = it->second;
    return 0;
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    put_options.emplace_back(option, value);
    options[option] = value;
    return 0;
  }
  // The calls with one of the codes, in order.
  std::vector<Call> With(std::initializer_list<uint32_t> codes) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      for (uint32_t code : codes)
        if (c.code == code) out.push_back(c);
    return out;
  }

  std::map<std::pair<uint32_t, uint32_t>, int32_t> reads;
  std::set<uint32_t> read_codes{1, 3, 7, 9, 11, 15, 19, 21, 29, 31, 33, 35, 37, 39, 41, 47, 49, 51};
  std::vector<Call> calls;
  std::map<std::string, int32_t> capabilities;
  std::map<uint32_t, int32_t> options;
  std::vector<std::pair<uint32_t, int32_t>> put_options;
};

}  // namespace kestrix
