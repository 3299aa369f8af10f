// Test side: a sparse register space behind a port pair, recording every write.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "description/register_access.h"

namespace ostrel::testing {

// One write as the caller issued it, before accept_at_most shortens the reported length.
struct PortWriteRecord {
  uint32_t address;
  std::vector<uint8_t> bytes;
};

// The functions from Reader and Writer capture this object by pointer, so it has to outlive them
// and must not move. Their limits and failure settings are looked up at call time and can be
// changed between calls.
class RegisterSpacePort {
 public:
  void Store(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) space_[address + uint32_t(i)] = bytes[i];
  }
  // Lays the value out with its low byte first, whatever the host's byte order.
  void Store32(uint32_t address, uint32_t v) {
    Store(address, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  template <typename Map>
  void StoreAll(const Map& registers) {
    for (const auto& [a, bytes] : registers) Store(a, bytes);
  }

  PortRead Reader() {
    return [this](uint32_t address, void* buffer, size_t& length) -> HRESULT {
      ++reads;
      // Matches the start address of a read, not an address inside its range. The failed attempt
      // has already been counted in reads.
      if (fail_reads_at && *fail_reads_at == address) return fail_code;
      if (deliver_at_most) length = std::min(length, *deliver_at_most);
      auto* out = static_cast<uint8_t*>(buffer);
      for (size_t i = 0; i < length; ++i) {
        auto it = space_.find(address + uint32_t(i));
        // Bytes that were never stored read as 0.
        out[i] = it != space_.end() ? it->second : 0;
      }
      return S_OK;
    };
  }
  PortWrite Writer() {
    return [this](uint32_t address, const void* data, size_t& length) -> HRESULT {
      const auto* bytes = static_cast<const uint8_t*>(data);
      writes.push_back({address, std::vector<uint8_t>(bytes, bytes + length)});
      if (accept_at_most) length = std::min(length, *accept_at_most);
      Store(address, writes.back().bytes);
      return S_OK;
    };
  }

  std::vector<PortWriteRecord> writes;
  size_t reads = 0;
  std::optional<size_t> deliver_at_most;
  std::optional<size_t> accept_at_most;
  std::optional<uint32_t> fail_reads_at;
  HRESULT fail_code = E_FAIL;

 private:
  std::map<uint32_t, uint8_t> space_;
};

}  // namespace ostrel::testing
