// The description read of a card with a fuzzed register space: the input is the
// manifest address, the manifest entry's address and size, and the bytes served as
// the description archive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pcie/pci_cam.h"
#include "pcie/pci_packets.h"
#include "pcie/sim_backend.h"
#include "win/virtual_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 20) return 0;
  auto u32 = [&](size_t at) { return uint32_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]; };
  pcisim::CardProfile profile;
  profile.manifest_address = u32(0) & 0xFFFFFFF0u;
  profile.description_address = uint64_t(u32(4)) << (data[16] & 8 ? 8 : 0);
  profile.declared_size = u32(8) & 0x1FFFFF;
  profile.description_blob = std::vector<uint8_t>(data + 20, data + size);
  profile.reply_delay_ms = data[12] % 8;

  win::VirtualClockScope clock;
  pcie::SimBackend backend;
  auto card = std::make_shared<pcisim::SimCard>(profile);
  backend.AddCard(card);
  const auto files = backend.ListInterfaces().at(0);
  const auto opened = backend.Open(files.register_path);
  ostrel::PciBase base(ostrel::IdFromPath(files.interface_path), files.interface_path, opened.handle, backend);
  const std::string text = ostrel::readxml(base);
  if (text.size() > (size_t{16} << 20)) __builtin_trap();
  return 0;
}
