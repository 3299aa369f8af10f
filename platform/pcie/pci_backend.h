// Access to PCIe camera cards through the files their DMA driver offers: one
// interface per card with a register file and a card-to-host DMA file. Back ends:
// POSIX device files, and the simulated cards of platform/pcisim.
//
// Handles are owned by the caller from Open to Close. A register file is used by one
// thread at a time (the card's acquisition count arranges that); a DMA file only by
// its stream's read thread. Back ends are safe to call from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pcie {

struct InterfaceFiles {
  std::string interface_path;  // \\?\pci#ven_XXXX&dev_XXXX&subsys_XXXXXXXX&rev_XX#<address>#{class}
  std::string register_path;
  std::string dma_path;
};

// A byte count, or an errno value when the operation failed.
struct IoResult {
  size_t bytes = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

struct OpenResult {
  int handle = -1;
  int error = 0;  // errno; EBUSY when the file is held elsewhere
  bool ok() const { return error == 0; }
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::vector<InterfaceFiles> ListInterfaces() = 0;
  // Opens for reading and writing without sharing.
  virtual OpenResult Open(const std::string& path) = 0;
  virtual IoResult ReadAt(int handle, uint64_t position, void* buffer, size_t length) = 0;
  virtual IoResult WriteAt(int handle, uint64_t position, const void* data, size_t length) = 0;
  // One DMA frame, at most `capacity` bytes; 0 bytes when none came in time.
  virtual IoResult Read(int handle, void* buffer, size_t capacity) = 0;
  virtual void Close(int handle) = 0;
};

// The process's back end: the device files, or the simulated cards when
// OSTREL_SIMULATE names some. Built on first use.
Backend& PciBackend();
// Frees the default back end (the next PciBackend makes a new one); for the unload step
// once every card it opened is closed.
void ReleasePciBackend();
// Tests: routes every call through `backend` (not owned; null restores the default).
void SetPciBackendForTesting(Backend* backend);

}  // namespace pcie
