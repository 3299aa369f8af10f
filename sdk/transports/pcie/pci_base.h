// One opened card: its register file, the request counter and the protocol over it
// (register reads with their reply wait, posted writes, stream commands).
//
// No lock of its own: one party uses a card's register file at a time, arranged by
// the acquisition count (the monitor's probe or an open camera holds it).
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "pcie/pci_backend.h"
#include "win/hresult.h"

namespace ostrel {

class PciBase {
 public:
  // Takes the open register file `handle` of the card at `path`.
  PciBase(std::string id, std::string path, int handle, pcie::Backend& backend);
  virtual ~PciBase();
  PciBase(const PciBase&) = delete;
  PciBase& operator=(const PciBase&) = delete;

  const std::string& id() const { return id_; }
  const std::string& path() const { return path_; }
  pcie::Backend& backend() const { return backend_; }

  // Bytes moved, or the system error as a failure code (traced).
  int32_t writefile(const void* data, size_t length, uint32_t position);
  int32_t readfile(void* buffer, size_t length, uint32_t position);
  // Reads `length` bytes (at most 65535) of register space; `length` returns the
  // payload bytes delivered. Answers the reply's size, or a failure code
  // (0x8001011F when no reply came within 50 ms).
  int32_t waitres(uint32_t address, void* buffer, size_t& length);
  // Posts one write; answers the request id or a failure code.
  int32_t writemem(uint32_t address, std::span<const uint8_t> data);
  // Sends a stream command (14 start, 12 stop); answers 28 or a failure code.
  int32_t sendcmd(uint8_t code);

  // The acquisition count: 1 free, 0 held.
  bool TryAcquire();
  // Waits until `deadline_ms` (on the Clock) for the card to be free.
  bool Acquire(uint64_t deadline_ms);
  void Release();

  std::atomic<uint32_t> seen_pass{0};

 private:
  std::string id_;
  std::string path_;
  uint32_t request_counter_ = 0;
  int handle_;
  pcie::Backend& backend_;
  std::atomic<int32_t> acquisition_{1};
};

}  // namespace ostrel
