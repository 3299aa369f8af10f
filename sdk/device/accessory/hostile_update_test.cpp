// The firmware exports given hostile sizes and paths, through the exported functions on
// a simulated updater: a block size no flash has is refused before anything is
// allocated, and a package path that names no regular file of a package's size (a
// device, a FIFO, a folder, a huge sparse file) is refused at once, without reading it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "device/accessory/package_writer.h"
#include "device/camera/testing/camera_test_support.h"
#include "ostrel.h"
#include "win/hresult.h"

namespace ostrel::testing {
namespace {

class HostileUpdateTest : public CameraSimTest {
 protected:
  HostileUpdateTest() : cam_(&sim.Plug(*camsim::FindProfile("SIM-FWUPDATOR"))) {}
  std::string Temp(const std::string& name) const { return ::testing::TempDir() + name; }
  camsim::SimCamera* cam_;
};

// Sizes a caller could pass: each answers E_INVALIDARG at once and writes nothing (an
// allocation from the largest took gigabytes and seconds).
TEST_F(HostileUpdateTest, ABlockSizeNoFlashHasIsRefusedBeforeAnyAllocation) {
  HOstrel h = Ostrel_Open(sim.Path(*cam_).c_str());
  ASSERT_NE(h, nullptr);
  const std::vector<uint8_t> data(16, 0x5A);
  const struct {
    const char* what;
    uint32_t length;
    uint32_t block_size;
  } kCases[] = {{"largest", 16, 0xFFFFFFFFu},
                {"one past the page", 16, 4097},
                {"a megabyte", 16, 1u << 20},
                {"zero", 0, 0},
                {"data longer than the block", 16, 8}};
  const uint32_t written_before = sim.Personality(*cam_)->UpdateFlash().pages_written;
  for (const auto& c : kCases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DllWriteFlashBlock(h, 1, 0, data.data(), c.length, 0, c.block_size), E_INVALIDARG) << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
  }
  EXPECT_EQ(sim.Personality(*cam_)->UpdateFlash().pages_written, written_before);
  // The page size itself is still taken.
  EXPECT_EQ(DllWriteFlashBlock(h, 1, 0, data.data(), uint32_t(data.size()), 0, 4096), S_OK);
  Ostrel_Close(h);
}

// Paths that are no package file: each is refused with E_INVALIDARG and the flash is
// never touched. A FIFO with no writer would block a plain open and read for good; a
// device or a huge file would be read without end.
TEST_F(HostileUpdateTest, APackagePathThatIsNoRegularFileOfAPackagesSizeIsRefused) {
  const std::string fifo = Temp("update.fifo");
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = Temp("update-huge.fw");
  {
    const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(8) << 30), 0);  // 8 GiB of holes
    ::close(fd);
  }
  const std::string tiny = Temp("update-tiny.fw");
  std::ofstream(tiny, std::ios::binary) << "short";
  const std::string folder = ::testing::TempDir();
  const char* kCases[] = {"/dev/zero", fifo.c_str(), sparse.c_str(), tiny.c_str(), folder.c_str(),
                          "/no/such/package.fw"};
  for (const char* path : kCases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Ostrel_Update(sim.Path(*cam_).c_str(), path, nullptr, nullptr), E_INVALIDARG) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << path;
  }
  const camsim::UpdateFlashState state = sim.Personality(*cam_)->UpdateFlash();
  EXPECT_EQ(state.erases, 0u);
  EXPECT_EQ(state.pages_written, 0u);
  ::unlink(fifo.c_str());
  ::unlink(sparse.c_str());
  ::unlink(tiny.c_str());
}

// A link to a good package is followed as any path: the check is of what it names.
TEST_F(HostileUpdateTest, ALinkToAGoodPackageStillUpdates) {
  const std::vector<uint8_t> firmware(5000, 0x3C);
  const std::vector<uint8_t> bytes =
      accessory::testing::WritePackage("MODEL FwUpdator\nFIRMWARE 3.1.4 0 5000\n", {{0, firmware}});
  const std::string file = Temp("update-good.fw");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string link = Temp("update-link.fw");
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  EXPECT_EQ(Ostrel_Update(sim.Path(*cam_).c_str(), link.c_str(), nullptr, nullptr), S_OK);
  EXPECT_GT(sim.Personality(*cam_)->UpdateFlash().pages_written, 0u);
  ::unlink(link.c_str());
  ::unlink(file.c_str());
}

}  // namespace
}  // namespace ostrel::testing
