// Seeds of the PCIe fuzz targets, from the description writer and the simulated card.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pcie/pci_packets.h"
#include "pcisim/description_writer.h"
#include "pcisim/sim_card.h"
#include "zip/archive_builder.h"

namespace {

// Creates the folder on demand, so an empty corpus root is enough; a seed of the same name is
// replaced, so reruns do not pile up files.
void Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
// Appends the high byte first, the order in which pcie_readxml_fuzz rebuilds its words: 0x00700000
// becomes 00 70 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const pcisim::CameraDescription cameras[] = {
      {},
      {.pixel_formats = {"BayerRG8", "BayerRG12", "BayerRG12Packed"}, .binning = {"1x1", "2x2"},
       .conversion_gains = {"LCG", "HCG", "HDR"}},
  };
  int n = 0;
  for (const auto& camera : cameras) {
    const pcisim::WrittenDescription d = pcisim::WriteDescription(camera);
    // device_description_fuzz: split, XML, register space (the text registers in order).
    std::vector<uint8_t> seed{uint8_t(d.xml.size() >> 8), uint8_t(d.xml.size())};
    seed.insert(seed.end(), d.xml.begin(), d.xml.end());
    // Only the register bytes are stored; their addresses are dropped, so iteration order alone
    // places each value.
    for (const auto& [address, bytes] : d.registers) seed.insert(seed.end(), bytes.begin(), bytes.end());
    Write(root / "device_description_fuzz", "camera" + std::to_string(n), seed);
    const auto archive = zip::testing::BuildArchive("d.xml", d.xml);
    Write(root / "description_unzip_fuzz", "camera" + std::to_string(n), archive);
    // pcie_readxml_fuzz: manifest, description address, size, delay, flags, archive.
    std::vector<uint8_t> card;
    // The archive must start at byte 20, after five words. The target clears the low four bits of
    // this address, which are already zero here.
    Put32(card, 0x00700000);
    Put32(card, 0x00800000);
    Put32(card, uint32_t(archive.size()));
    Put32(card, 1);
    Put32(card, 0);
    card.insert(card.end(), archive.begin(), archive.end());
    Write(root / "pcie_readxml_fuzz", "camera" + std::to_string(n), card);
    ++n;
  }
  // The value bytes are 0x12345678 stored low byte first; the next seed holds 0x0000000100000002
  // high byte first.
  Write(root / "register_decode_fuzz", "le4", {4, 1, 0x78, 0x56, 0x34, 0x12});
  Write(root / "register_decode_fuzz", "be8", {8, 0, 0, 0, 0, 1, 0, 0, 0, 2});
  // pcie_reply_fuzz: a documented path; then a status word with the marker and a reply.
  Write(root / "pcie_reply_fuzz", "path",
        Bytes("\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#4&2ab1c3d&0&0008#"
              "{a8af2540-e35c-458a-b92c-7236b55ec8d9}"));
  // ReplayBackend takes a length byte before each read and serves up to that value plus one: 3
  // gives the four status bytes, 35 the 36 reply bytes.
  std::vector<uint8_t> reply{3, 0xAA, 0xAA, 0x00, 0x01, 35};
  // 36 is the 28 bytes the target expects around a payload plus the 8 it asks for in its first
  // round.
  reply.resize(reply.size() + 36, 0);
  Write(root / "pcie_reply_fuzz", "reply", reply);
  return 0;
}
