// The simulated camera's non-volatile memories, as the camera answers their commands:
// the flash partitions of its profile (block reads, writes and erases by zone, one
// busy state), its own plain flash behind the special zones 255 and 3, the EEPROM,
// the firmware image "enum" and the FPGA reload. Written independently of the host's
// storage code: only the protocol constants are shared.
//
// Flash behaves as flash: an erase sets every byte to 0xFF, a write clears bits only
// (an unerased block keeps stray zeros), and the camera is busy for a while after each
// write and erase. The plain flash holds the firmware and FPGA images; a reload loads
// the FPGA from it. Not thread-safe: SimCamera calls it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "netcamsim/camera_profile.h"

namespace netcamsim {

// Faults of the storage side, set by tests.
struct StorageFaults {
  int32_t refused_zone = -1;      // writes and erases of this zone (255 or 3: the plain flash) answer `refusal`
  int32_t refusal = int32_t(0x80004005u);
  bool stuck_busy = false;        // the busy state never clears after an erase
  bool refuse_reload = false;     // the reload answers `refusal`
  uint32_t silent_after_writes = 0;  // the camera falls silent at this flash write (1-based, 0: never)
};

// What the storage has seen since the camera started.
struct StorageTrace {
  uint32_t writes = 0;              // flash block writes
  uint32_t erases = 0;              // flash erases (partition and plain)
  uint32_t plain_erases = 0;        // of them, the plain flash's
  uint32_t busy_polls = 0;          // reads of the busy state
  uint32_t commands_while_busy = 0; // writes, reads and erases that came while busy
  uint32_t image_writes = 0;        // "enum"
  uint32_t reloads = 0;
  std::vector<uint8_t> reloaded;    // the plain flash as the last reload found it
};

class SimStorage {
 public:
  // The plain flash holds this many bytes; busy times in clock milliseconds.
  static constexpr uint32_t kPlainFlashBytes = 0x40000;
  static constexpr uint32_t kImageBytes = 1280;  // the "enum" image's room
  static constexpr uint32_t kWriteBusyMs = 20;
  static constexpr uint32_t kEraseBusyMs = 250;

  explicit SimStorage(const DescriptionProfile& profile);

  // The answer to a put or get (`command`: the whole datagram, 12 bytes or more) of a
  // storage para. False when the para is not the storage's; true with `answer` the
  // datagram to send back (empty when the camera stays silent).
  bool Handle(const std::vector<uint8_t>& command, std::vector<uint8_t>& answer);
  // True once after a fault made the camera fall silent (SimCamera then stops answering).
  bool TakeLost();

  // New faults; a busy state stuck by the last ones clears.
  void SetFaults(const StorageFaults& faults) {
    faults_ = faults;
    busy_forever_ = busy_forever_ && faults.stuck_busy;
  }
  const StorageTrace& trace() const { return trace_; }
  // A partition's bytes, or the plain flash's for zone 255 or 3 (empty: no such zone).
  std::vector<uint8_t> Zone(uint32_t zone) const;
  std::vector<uint8_t> Image() const { return image_; }
  std::vector<uint8_t> Eeprom() const { return eeprom_; }

 private:
  bool Busy() const;
  void SetBusyFor(uint32_t ms);
  std::vector<uint8_t>* Area(uint32_t zone);
  // Clears bits of `area` from `at`; false when the block does not fit.
  static bool Program(std::vector<uint8_t>& area, uint32_t at, const uint8_t* bytes, size_t length);

  std::vector<std::vector<uint8_t>> zones_;
  std::vector<uint8_t> plain_;
  std::vector<uint8_t> eeprom_;
  std::vector<uint8_t> image_;
  uint32_t busy_until_ = 0;  // clock tick
  bool busy_forever_ = false;
  bool lost_ = false;
  StorageFaults faults_;
  StorageTrace trace_;
};

}  // namespace netcamsim
