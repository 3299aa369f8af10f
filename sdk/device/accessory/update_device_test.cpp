// Ostrel_Update end to end: a generated package, the library's own open of the device
// in firmware-update mode, its IUpdate requests over USB, and the simulated device's
// flash with its busy time, all on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "camsim/op_trace.h"
#include "device/accessory/package_writer.h"
#include "device/camera/camera_interfaces.h"
#include "device/camera/testing/camera_test_support.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

constexpr uint32_t kBank = 0x20000;  // each flash target is half of the 256 KiB flash

std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 131 + seed) >> 3 ^ seed);
  return v;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

class UpdateDeviceTest : public CameraSimTest {
 protected:
  UpdateDeviceTest() : cam_(&sim.Plug(*camsim::FindProfile("SIM-FWUPDATOR"))) {}

  camsim::SensorPersonality& Flash() { return *sim.Personality(*cam_); }
  std::vector<uint8_t> Bank(uint32_t target, size_t n) {
    const std::vector<uint8_t> all = Flash().Flash();
    return {all.begin() + target * kBank, all.begin() + target * kBank + std::ptrdiff_t(n)};
  }
  HRESULT Update(const std::string& package) {
    return Ostrel_Update(sim.Path(*cam_).c_str(), package.c_str(),
                         [](int percent, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(percent); },
                         &progress_);
  }

  // Firmware over two erase blocks, and an FPGA image written to flash target 1.
  const std::vector<uint8_t> firmware_ = Bytes(70000, 7);
  const std::vector<uint8_t> fpga_ = Bytes(5000, 99);
  std::string Header(const char* model = "FwUpdator", const char* eol = "\n") const {
    return std::string("MODEL ") + model + eol + "FIRMWARE 3.1.4 0 70000" + eol + "FPGA 2.7 70000 5000" + eol;
  }
  std::vector<uint8_t> Package(const std::string& header) const {
    return accessory::testing::WritePackage(header, {{0, firmware_}, {70000, fpga_}});
  }

  camsim::SimCamera* cam_;
  std::vector<int> progress_;
};

TEST_F(UpdateDeviceTest, WritesFirmwareAndFpgaIntoTheDeviceFlash) {
  const std::string package = WriteFile("update-ok.fw", Package(Header()));
  const uint64_t start = win::TickCount64();
  const size_t mark = cam_->trace().Mark();
  ASSERT_EQ(Update(package), S_OK);
  EXPECT_EQ(Bank(0, firmware_.size()), firmware_);
  EXPECT_EQ(Bank(1, fpga_.size()), fpga_);
  // The last firmware block is padded with 0xFF.
  const std::vector<uint8_t> padded = Bank(0, 72 * 1024);
  for (size_t i = firmware_.size(); i < padded.size(); ++i) ASSERT_EQ(padded[i], 0xFF) << i;
  const camsim::UpdateFlashState state = Flash().UpdateFlash();
  EXPECT_EQ(state.erases, 3u);   // two 64 KiB blocks of firmware, one of FPGA
  EXPECT_EQ(state.resets, 1u);   // firmware was written
  EXPECT_EQ(state.reboots, 1u);  // the FPGA image reloads after its write
  EXPECT_EQ(state.target, 0);    // back on the firmware flash
  EXPECT_EQ(Flash().FlashCommandsRefused(), 0u);  // every write waited for the busy flag
  size_t busy_polls = 0;
  for (const camsim::Op& op : cam_->trace().Since(mark, camsim::OpKind::kVendorRequest)) busy_polls += op.request == 0x34;
  EXPECT_GE(busy_polls, state.pages_written);
  EXPECT_GE(win::TickCount64() - start, 2000u);  // the end wait
  ASSERT_FALSE(progress_.empty());
  for (size_t i = 1; i < progress_.size(); ++i) EXPECT_LE(progress_[i - 1], progress_[i]) << i;
  EXPECT_EQ(progress_.back(), 100);
  EXPECT_GE(progress_.front(), 0);
}

// Two refused writes in a row (the USB part sends a refused request once more) fail the
// block: the whole update starts again five seconds later and then succeeds.
TEST_F(UpdateDeviceTest, ARefusedWriteIsRetriedAfterAPause) {
  const std::string package = WriteFile("update-retry.fw", Package(Header()));
  Flash().SetUpdateFaults(2);
  const uint64_t start = win::TickCount64();
  ASSERT_EQ(Update(package), S_OK);
  EXPECT_GE(win::TickCount64() - start, 5000u + 2000u);
  EXPECT_EQ(Bank(0, firmware_.size()), firmware_);
  EXPECT_EQ(Bank(1, fpga_.size()), fpga_);
  EXPECT_EQ(Flash().UpdateFlash().erases, 2u * 3u - 1u);  // the first run stopped before the FPGA
  EXPECT_EQ(progress_.back(), 100);
}

// A write refused on both runs ends the update with the device's failure.
TEST_F(UpdateDeviceTest, AWriteRefusedOnBothRunsFails) {
  const std::string package = WriteFile("update-fail.fw", Package(Header()));
  Flash().SetUpdateFaults(1000);
  EXPECT_TRUE(FAILED(Update(package)));
  EXPECT_EQ(Flash().UpdateFlash().pages_written, 0u);
  EXPECT_EQ(Flash().UpdateFlash().resets, 0u);
}

// Packages that must not reach the flash: a damaged byte, a header with CRLF line
// ends, another model, a digest over the plain body.
TEST_F(UpdateDeviceTest, RefusedPackagesLeaveTheFlashAlone) {
  std::vector<uint8_t> damaged = Package(Header());
  damaged[2000] ^= 0x10;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } kCases[] = {{"damaged", damaged},
                {"crlf", Package(Header("FwUpdator", "\r\n"))},
                {"other-model", Package(Header("SIMCMOS"))},
                {"plain-digest", accessory::testing::WritePackage(Header(), {{0, firmware_}, {70000, fpga_}}, 0, true)}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Update(WriteFile(std::string("refused-") + c.name + ".fw", c.bytes)), E_INVALIDARG) << c.name;
  }
  const camsim::UpdateFlashState state = Flash().UpdateFlash();
  EXPECT_EQ(state.erases, 0u);
  EXPECT_EQ(state.pages_written, 0u);
  EXPECT_EQ(Bank(0, 1024), std::vector<uint8_t>(1024, 0xFF));
}

// The exported single-block write on the open device: the block is padded to its size,
// read back, written again while the read-back differs (five attempts at most), and a
// flash that stays busy ends the write after a bounded wait.
TEST_F(UpdateDeviceTest, SingleBlockWriteThroughTheExport) {
  HOstrel h = Ostrel_Open(sim.Path(*cam_).c_str());
  ASSERT_NE(h, nullptr);
  void* out = nullptr;
  ASSERT_EQ(reinterpret_cast<ICam*>(h)->QueryInterface(kIID_IUpdate, &out), S_OK);
  ASSERT_TRUE(SUCCEEDED(static_cast<IUpdate*>(out)->Erase(0, 0)));
  const std::vector<uint8_t> data = Bytes(100, 3);
  const struct {
    const char* what;
    uint32_t corrupt_reads;
    bool stuck_busy;
    int32_t no_verify;
    HRESULT answer;
    uint32_t writes;
  } kCases[] = {{"clean", 0, false, 0, S_OK, 1},
                {"four bad read-backs", 4, false, 0, S_OK, 5},
                {"five bad read-backs", 5, false, 0, E_CRC_MISMATCH, 5},
                {"stuck busy", 0, true, 1, E_WAIT_TIMEOUT, 1}};
  for (const auto& c : kCases) {
    Flash().SetUpdateFaults(0, c.corrupt_reads, c.stuck_busy);
    const uint32_t before = Flash().UpdateFlash().pages_written;
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(DllWriteFlashBlock(h, c.no_verify, 0, data.data(), uint32_t(data.size()), 0, 4096), c.answer) << c.what;
    EXPECT_EQ(Flash().UpdateFlash().pages_written - before, c.writes) << c.what;
    EXPECT_LT(win::TickCount64() - start, 10000u) << c.what;  // the busy wait is bounded
  }
  Flash().SetUpdateFaults(0);
  const std::vector<uint8_t> block = Bank(0, 4096);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin()));
  for (size_t i = data.size(); i < block.size(); ++i) ASSERT_EQ(block[i], 0xFF) << i;
  Ostrel_Close(h);
}

}  // namespace
}  // namespace ostrel::testing
