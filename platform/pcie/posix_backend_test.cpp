/*
 * Runs the device-file back end on ordinary files, so no card or driver is needed. The fixture
 * builds a fresh device directory and sysfs tree for each test, and the tests pass both roots in
 * or set them through the environment. Locking and positioned access work on plain files too,
 * which lets Open, ReadAt and WriteAt be tested for real.
 */
#include "pcie/posix_backend.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace pcie {
namespace {

namespace fs = std::filesystem;

// A device directory of plain files and a sysfs tree whose class entries link to a
// PCI device directory, as the card's DMA driver and the kernel lay them out.
class PosixBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/pcie_posix_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dev_ = root_ / "dev";
    sys_ = root_ / "sys";
    fs::create_directories(dev_);
    fs::create_directories(sys_ / "class" / "xdma");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the text is on file when the call
  // returns.
  void Touch(const fs::path& p, const std::string& text = "") { std::ofstream(p) << text; }

  // A card: device files, a PCI device at `address`, and the class entry of its
  // register node.
  void AddCard(const std::string& prefix, const std::string& address, bool with_dma = true) {
    Touch(dev_ / (prefix + "_user"));
    if (with_dma) Touch(dev_ / (prefix + "_c2h_0"));
    const fs::path device = sys_ / "devices" / "pci0000:00" / address;
    fs::create_directories(device);
    // Written as sysfs shows them, with prefix and newline, so the parsing is tested as well.
    Touch(device / "vendor", "0x10ee\n");
    Touch(device / "device", "0x7024\n");
    Touch(device / "subsystem_vendor", "0x10ee\n");
    Touch(device / "subsystem_device", "0x0007\n");
    Touch(device / "revision", "0x00\n");
    const fs::path entry = sys_ / "class" / "xdma" / (prefix + "_user");
    fs::create_directories(entry);
    // Must be a link, not a directory: the back end takes the bus address from the name of the
    // link's target.
    fs::create_directory_symlink(device, entry / "device");
  }

  fs::path root_, dev_, sys_;
};

// xdma0 is complete, xdma1 has no DMA file and xdma2 no register file; just the first may be
// listed.
TEST_F(PosixBackendTest, PairsAreFoundAndLoneFilesAreNot) {
  AddCard("xdma0", "0000:03:00.0");
  AddCard("xdma1", "0000:04:00.0", /*with_dma=*/false);
  Touch(dev_ / "xdma2_c2h_0");
  auto backend = MakePosixBackend(dev_.string(), sys_.string());
  const auto found = backend->ListInterfaces();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].interface_path,
            "\\\\?\\pci#ven_10EE&dev_7024&subsys_000710EE&rev_00#0000:03:00.0#"
            "{a8af2540-e35c-458a-b92c-7236b55ec8d9}");
  EXPECT_EQ(found[0].register_path, (dev_ / "xdma0_user").string());
  EXPECT_EQ(found[0].dma_path, (dev_ / "xdma0_c2h_0").string());
}

// Both device files exist, but no class entry names the node, so there is no interface path to
// give.
TEST_F(PosixBackendTest, ANodeWithoutItsPciDeviceIsSkipped) {
  Touch(dev_ / "xdma5_user");
  Touch(dev_ / "xdma5_c2h_0");
  auto backend = MakePosixBackend(dev_.string(), sys_.string());
  EXPECT_TRUE(backend->ListInterfaces().empty());
}

TEST_F(PosixBackendTest, TheEnvironmentMovesBothRoots) {
  AddCard("xdma0", "0000:03:00.0");
  setenv("OSTREL_PCIE_DEV_DIR", dev_.c_str(), 1);
  setenv("OSTREL_PCIE_SYSFS", sys_.c_str(), 1);
  auto backend = MakePosixBackend();
  // Cleared before the listing, which shows that the roots were taken when the back end was made,
  // and keeps them from leaking into other tests.
  unsetenv("OSTREL_PCIE_DEV_DIR");
  unsetenv("OSTREL_PCIE_SYSFS");
  EXPECT_EQ(backend->ListInterfaces().size(), 1u);
}

TEST_F(PosixBackendTest, FilesOpenExclusivelyAndReadAtPositions) {
  AddCard("xdma0", "0000:03:00.0");
  auto backend = MakePosixBackend(dev_.string(), sys_.string());
  const std::string user = (dev_ / "xdma0_user").string();
  const OpenResult first = backend->Open(user);
  ASSERT_TRUE(first.ok());
  // Conflicts even within one process, since each open makes its own file description and the lock
  // belongs to that.
  const OpenResult second = backend->Open(user);
  EXPECT_EQ(second.error, EBUSY);
  EXPECT_EQ(second.handle, -1);

  const uint8_t data[3] = {0xAA, 0xBB, 0xCC};
  // The file is empty, so writing at 0x10000 extends it and leaves a gap that reads as zeros.
  EXPECT_EQ(backend->WriteAt(first.handle, 0x10000, data, 3).bytes, 3u);
  uint8_t back[3] = {};
  EXPECT_EQ(backend->ReadAt(first.handle, 0x10000, back, 3).bytes, 3u);
  EXPECT_EQ(back[2], 0xCC);
  backend->Close(first.handle);
  const OpenResult again = backend->Open(user);
  EXPECT_TRUE(again.ok()) << "closing releases the card";
  backend->Close(again.handle);
  EXPECT_EQ(backend->Open((dev_ / "missing_user").string()).error, ENOENT);
}

}  // namespace
}  // namespace pcie
