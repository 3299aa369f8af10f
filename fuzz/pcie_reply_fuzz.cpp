// Status words and replies of the register-file protocol from a hostile card, and
// device ids from arbitrary interface paths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pcie/pci_base.h"
#include "pcie/pci_packets.h"
#include "win/virtual_clock.h"

namespace {

// Answers every register-file read with the next bytes of the input.
class ReplayBackend final : public pcie::Backend {
 public:
  ReplayBackend(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::vector<pcie::InterfaceFiles> ListInterfaces() override { return {}; }
  pcie::OpenResult Open(const std::string&) override { return {1, 0}; }
  pcie::IoResult ReadAt(int, uint64_t, void* buffer, size_t length) override {
    if (at_ >= size_) return {0, 5};  // EIO once the input is used up
    const size_t n = std::min({length, size_ - at_, size_t(data_[at_]) + 1});
    ++at_;
    const size_t take = std::min(n, size_ - at_);
    std::memcpy(buffer, data_ + at_, take);
    at_ += take;
    return {take, 0};
  }
  pcie::IoResult WriteAt(int, uint64_t, const void*, size_t length) override { return {length, 0}; }
  pcie::IoResult Read(int, void*, size_t) override { return {0, 0}; }
  void Close(int) override {}

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  if (ostrel::IdFromPath(path).size() > path.size()) __builtin_trap();

  win::VirtualClockScope clock;
  ReplayBackend backend(data, size);
  ostrel::PciBase base("fuzz", "fuzz", 1, backend);
  for (int i = 0; i < 4; ++i) {
    uint8_t out[64] = {};
    size_t length = (i + 1) * 8;
    const int32_t got = base.waitres(0x1D0, out, length);
    if (length > (i + 1) * 8u) __builtin_trap();
    if (got >= 0 && length != 0 && size_t(got) != length + 28) __builtin_trap();
  }
  return 0;
}
