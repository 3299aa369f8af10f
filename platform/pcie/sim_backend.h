// The simulated cards of platform/pcisim behind the device-file seam. Each card's
// register file and DMA file open once at a time, like the driver's files opened
// without sharing.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "pcie/pci_backend.h"
#include "pcisim/sim_card.h"

namespace pcie {

class SimBackend final : public Backend {
 public:
  void AddCard(std::shared_ptr<pcisim::SimCard> card);

  std::vector<InterfaceFiles> ListInterfaces() override;
  OpenResult Open(const std::string& path) override;
  IoResult ReadAt(int handle, uint64_t position, void* buffer, size_t length) override;
  IoResult WriteAt(int handle, uint64_t position, const void* data, size_t length) override;
  IoResult Read(int handle, void* buffer, size_t capacity) override;
  void Close(int handle) override;

  // Open handles, for tests that check every file was closed again.
  size_t open_count() const;

 private:
  struct OpenFile {
    std::shared_ptr<pcisim::SimCard> card;
    bool dma = false;
  };
  std::shared_ptr<pcisim::SimCard> Find(int handle, bool dma) const;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<pcisim::SimCard>> cards_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 100;
};

}  // namespace pcie
