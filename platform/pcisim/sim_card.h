// A simulated PCIe camera card, the device side of the register-file protocol: a
// sparse register space with the description manifest at 0x1D0, a zipped
// description, strict packet parsing (a bad packet is recorded and ignored), replies
// after a delay on the Clock, and a frame source behind the DMA file. It records a
// trace of decoded operations that tests take deltas of, and injects faults.
//
// Thread safety: every member is safe to call from any thread (one lock).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pcisim/description_writer.h"

namespace pcisim {

struct CardProfile {
  std::string interface_path{};  // empty: built from the device id of the description
  CameraDescription camera{};
  // Replaces the zipped description the card serves (plain text, hostile bytes).
  std::optional<std::vector<uint8_t>> description_blob{};
  uint32_t manifest_address = 0x00700000;
  uint64_t description_address = 0x00800000;
  std::optional<uint64_t> declared_size{};  // replaces the size in the manifest entry
  uint32_t reply_delay_ms = 1;
  uint32_t frame_interval_ms = 10;  // between DMA frames, on the Clock
  uint32_t idle_read_ms = 20;       // a DMA read without a running stream waits this long
};

// Faults a test switches on and off while the card runs.
struct CardFaults {
  std::atomic<bool> silent{false};       // no read is answered (status word never set)
  std::atomic<bool> stale_id{false};     // replies carry the previous request id
  std::atomic<bool> short_reply{false};  // replies hold only their 28-byte header
  std::atomic<int> dma_open_error{0};    // errno for opening the DMA file
  std::atomic<int> register_open_error{0};
  std::atomic<int> dma_read_error{0};    // errno for DMA reads
  std::atomic<bool> short_frames{false}; // DMA reads deliver half a frame
};

struct IoAnswer {
  size_t bytes = 0;
  int error = 0;
};

class SimCard {
 public:
  explicit SimCard(CardProfile profile);

  const std::string& interface_path() const { return interface_path_; }
  const WrittenDescription& description() const { return written_; }
  const std::vector<uint8_t>& description_bytes() const { return blob_; }
  CardFaults& faults() { return faults_; }

  // The register file.
  IoAnswer RegisterWrite(uint64_t position, const uint8_t* data, size_t length);
  IoAnswer RegisterRead(uint64_t position, uint8_t* buffer, size_t length);
  // One DMA frame.
  IoAnswer DmaRead(uint8_t* buffer, size_t capacity);

  // Register contents as a 32-bit little-endian value, and by feature name.
  uint32_t Register32(uint32_t address) const;
  uint32_t Feature(const std::string& name) const { return Register32(written_.AddressOf(name)); }
  bool streaming() const;
  // Bytes of one frame at the current format and size.
  size_t FrameBytes() const;

  // The decoded operations so far: "read 0x000001d0 8", "write Width 32" (feature
  // name when known, else the address), "stream 14", "frame 3 4096", "bad packet ...".
  // Positions count every line ever recorded; only the newest 65536 are kept.
  std::vector<std::string> Trace() const;
  size_t TraceSize() const;
  std::vector<std::string> TraceSince(size_t from) const;

 private:
  struct PendingReply {
    uint16_t id = 0;
    uint32_t address = 0;
    uint16_t length = 0;
    uint64_t due_ms = 0;
  };

  void Record(std::string line);
  void HandleReadRequest(const uint8_t* p, size_t n);
  void HandleWritePosition(const uint8_t* p, size_t n);
  void PublishDueReplyLocked();
  uint8_t ByteAtLocked(uint64_t address) const;
  size_t FrameBytesLocked() const;
  std::string NameOfLocked(uint32_t address) const;

  CardProfile profile_;
  WrittenDescription written_;
  std::vector<uint8_t> blob_;
  std::string interface_path_;
  CardFaults faults_;

  mutable std::mutex mutex_;
  std::map<uint32_t, uint8_t> space_;
  std::optional<PendingReply> pending_;
  uint32_t status_word_ = 0;
  std::vector<uint8_t> reply_;
  bool streaming_ = false;
  uint32_t frame_counter_ = 0;
  std::vector<uint8_t> frame_;  // pre-rendered at stream start
  // The newest lines; a long stream drops the oldest (`dropped_` of them so far).
  std::deque<std::string> trace_;
  size_t dropped_ = 0;
};

// The profiles OSTREL_SIMULATE names ("SIMPCIE-MONO", "SIMPCIE-COLOR"); null for
// other names.
std::optional<CardProfile> NamedCardProfile(const std::string& name);

}  // namespace pcisim
