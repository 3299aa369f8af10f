/*
 * Offers simulated cards through the same interface as device files. Listing derives two paths
 * from each card's interface path, Open matches them and records a handle for the card and file
 * kind, and the transfer calls look that handle up and pass the work to the card. The mutex guards
 * the card list and the handle table, not the transfers.
 */
#include "pcie/sim_backend.h"

#include <cerrno>

namespace pcie {
namespace {
constexpr const char* kUser = "\\user";
constexpr const char* kDma = "\\c2h_0";
}  // namespace

void SimBackend::AddCard(std::shared_ptr<pcisim::SimCard> card) {
  std::lock_guard<std::mutex> lock(mutex_);
  cards_.push_back(std::move(card));
}

std::vector<InterfaceFiles> SimBackend::ListInterfaces() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<InterfaceFiles> out;
  for (const auto& card : cards_) {
    const std::string& p = card->interface_path();
    out.push_back({p, p + kUser, p + kDma});
  }
  return out;
}

OpenResult SimBackend::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& card : cards_) {
    const std::string& p = card->interface_path();
    const bool user = path == p + kUser, dma = path == p + kDma;
    if (!user && !dma) continue;
    // A simulated open error is reported before the check for an existing handle, so it wins over
    // EBUSY.
    const int fault = dma ? card->faults().dma_open_error.load() : card->faults().register_open_error.load();
    if (fault != 0) return {-1, fault};
    for (const auto& [h, f] : open_)
      if (f.card == card && f.dma == dma) return {-1, EBUSY};
    // Numbers count up and are not reused on Close, so a stale handle gets EBADF instead of
    // reaching another card.
    const int handle = next_handle_++;
    open_[handle] = {card, dma};
    return {handle, 0};
  }
  return {-1, ENOENT};
}

// Returns a shared pointer and drops the lock: a slow transfer does not block other calls, and the
// card outlives a Close made meanwhile. A handle of the wrong kind finds nothing.
std::shared_ptr<pcisim::SimCard> SimBackend::Find(int handle, bool dma) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = open_.find(handle);
  return it != open_.end() && it->second.dma == dma ? it->second.card : nullptr;
}

IoResult SimBackend::ReadAt(int handle, uint64_t position, void* buffer, size_t length) {
  auto card = Find(handle, false);
  if (!card) return {0, EBADF};
  const auto a = card->RegisterRead(position, static_cast<uint8_t*>(buffer), length);
  return {a.bytes, a.error};
}

IoResult SimBackend::WriteAt(int handle, uint64_t position, const void* data, size_t length) {
  auto card = Find(handle, false);
  if (!card) return {0, EBADF};
  const auto a = card->RegisterWrite(position, static_cast<const uint8_t*>(data), length);
  return {a.bytes, a.error};
}

IoResult SimBackend::Read(int handle, void* buffer, size_t capacity) {
  auto card = Find(handle, true);
  if (!card) return {0, EBADF};
  const auto a = card->DmaRead(static_cast<uint8_t*>(buffer), capacity);
  return {a.bytes, a.error};
}

void SimBackend::Close(int handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.erase(handle);
}

size_t SimBackend::open_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_.size();
}

}  // namespace pcie
