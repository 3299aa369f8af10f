// The simulated camera's record of what the host did, decoded into logical
// operations with virtual time stamps. Tests take a mark and read what came since.
//
// A trace with a limit keeps only the newest entries (a camera that streams for hours
// in a program must not grow without end); marks count every entry ever added, so a
// mark taken before entries were let go still reads what is left after it.
//
// Thread-safe: written by whichever thread drives the device, read by the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "camsim/profile.h"

namespace camsim {

enum class OpKind : uint8_t {
  kVendorRequest,  // every control request as it arrived (raw fields)
  kRegisterWrite,  // decoded: space, address, value; `legacy_form` for IN-with-one-byte
  kRegisterRead,
  kCameraWait,     // a wait entry of a bulk list, value = ms
  kBulkListBegin,  // request 0xDA / 0x22, value = entries
  kBulkListEnd,
  kEepromRead,     // address, length
  kEepromWrite,
  kDefectRead,
  kDefectWrite,
  kFrame,          // a frame left the bulk endpoint (frame source)
  kFrameWithheld,  // a frame held back: the programmed geometry (value = width << 16 |
                   // height) differs from the expected one
  kUnknown,        // a request this device does not know: answered with a stall
};

struct Op {
  uint64_t time_ns = 0;  // the installed clock's SteadyNs
  OpKind kind = OpKind::kVendorRequest;
  Space space = Space::kRegister;
  bool in = false;           // vendor requests: device to host
  bool legacy_form = false;  // register writes sent as IN with a one-byte data stage
  uint8_t request = 0;
  uint16_t wire_value = 0;   // vendor requests: wValue and wIndex as sent
  uint16_t wire_index = 0;
  uint32_t address = 0;
  uint32_t value = 0;
  uint32_t length = 0;
};

// A decoded register write as tests compare it: space, address, value.
using SpacedWrite = std::tuple<Space, uint32_t, uint32_t>;

class OpTrace {
 public:
  static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

  // Keeps at most `limit` entries from now on (the oldest go first).
  void SetLimit(size_t limit);
  void Add(Op op);
  // Replaces the newest entry of `op.kind` (used when a later request shows what an
  // earlier one was); keeps that entry's time stamp.
  void ReplaceLastOfKind(const Op& op);
  // The count of entries added so far: a mark for Since.
  size_t Mark() const;
  // Entries held now (at most the limit).
  size_t Held() const;
  std::vector<Op> Since(size_t mark) const;
  std::vector<Op> Since(size_t mark, OpKind kind) const;
  std::vector<Op> All() const { return Since(0); }
  // The register writes since `mark`, of the one space `only` when given.
  std::vector<SpacedWrite> WritesSince(size_t mark, std::optional<Space> only = std::nullopt) const;
  size_t CountSince(size_t mark, OpKind kind) const { return Since(mark, kind).size(); }

 private:
  void TrimLocked();

  mutable std::mutex mutex_;
  std::deque<Op> ops_;
  size_t dropped_ = 0;  // entries let go from the front
  size_t limit_ = kUnlimited;
};

}  // namespace camsim
