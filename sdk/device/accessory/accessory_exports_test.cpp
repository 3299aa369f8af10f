// The update and stand-alone guide exports on the library's own open and enumeration,
// with simulated cameras.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "camsim/op_trace.h"
#include "base/usb/vendor_request.h"
#include "device/accessory/filter_wheel.h"
#include "device/accessory/focuser.h"
#include "device/accessory/fpga_spi_player.h"
#include "device/accessory/package_writer.h"
#include "device/accessory/usb_control_channel.h"
#include "device/camera/camera_interfaces.h"
#include "device/camera/testing/camera_test_support.h"
#include "ostrel.h"
#include "win/clock.h"

namespace ostrel::testing {
namespace {

constexpr uint64_t kFlagSt4 = 1ull << 9;

class AccessoryExportsTest : public CameraSimTest {};

// The simulated CMOS camera with one device feature switched on; lives as long as the
// process, as plugged cameras keep a reference to their profile.
template <bool camsim::Profile::*Feature>
const camsim::Profile& SimCmosWith() {
  static const camsim::Profile profile = [] {
    camsim::Profile p = *camsim::FindProfile("SIMCMOS");
    p.*Feature = true;
    return p;
  }();
  return profile;
}

TEST_F(AccessoryExportsTest, UpdateRefusesBadArgumentsAndMissingCameras) {
  const std::string missing = ::testing::TempDir() + "no-such-package.fw";
  const struct {
    const char* id;
    const char* path;
    HRESULT hr;
  } kCases[] = {{nullptr, "x.fw", E_POINTER},     {"cam", nullptr, E_POINTER}, {"", "x.fw", E_INVALIDARG},
                {"cam", "", E_INVALIDARG},        {"cam", missing.c_str(), E_INVALIDARG}};
  for (const auto& c : kCases) EXPECT_EQ(Ostrel_Update(c.id, c.path, nullptr, nullptr), c.hr) << (c.id ? c.id : "null");
  EXPECT_EQ(DllWriteFlashBlock(nullptr, 0, 0, "x", 1, 0, 4096), E_INVALIDARG);
}

TEST_F(AccessoryExportsTest, StandaloneGuideUsesTheSt4Camera) {
  UseRecords({MakeTestRecord(kFlagSt4)});
  PlugStreaming();
  camsim::SimCamera& cam = *cameras_.back();
  EXPECT_EQ(DllST4PlusGuide(0, 1000), int32_t(0x8000FFFFu));  // nothing connected yet
  ASSERT_EQ(DllST4Connect(1), 1);
  ASSERT_EQ(DllST4Connect(1), 1);  // a second connect keeps the first device
  const size_t mark = cam.trace().All().size();
  EXPECT_EQ(DllST4PlusGuide(0, 1000), S_OK);
  EXPECT_EQ(DllST4PlusGuide(3, 70000), S_OK);
  std::vector<camsim::Op> pulses;
  for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kVendorRequest)) {
    if (op.request >= 0x82 && op.request <= 0x86) pulses.push_back(op);
  }
  ASSERT_EQ(pulses.size(), 2u);
  EXPECT_EQ(pulses[0].request, 0x82);
  EXPECT_EQ(pulses[0].wire_value, 33);
  EXPECT_EQ(pulses[0].wire_index, 10);
  EXPECT_EQ(pulses[1].request, 0x85);
  EXPECT_EQ(pulses[1].wire_value, 2333);
  EXPECT_EQ(pulses[1].wire_index, 10);
  EXPECT_EQ(DllST4PlusGuideState(), 0);  // the simulated port reports no running pulse
  EXPECT_EQ(DllST4Connect(0), 1);
  EXPECT_EQ(DllST4PlusGuide(0, 1000), int32_t(0x8000FFFFu));
}

// A camera whose device has a guide port: pulses run for their time on the process
// clock, and the state request tells while one does.
TEST_F(AccessoryExportsTest, GuideStateFollowsTheDevicePort) {
  const camsim::Profile& kGuideProfile = SimCmosWith<&camsim::Profile::st4_port>();
  UseRecords({MakeTestRecord(kFlagSt4)});
  const std::string path = PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun,
                                         &kGuideProfile);
  camsim::SimCamera& cam = *cameras_.back();
  HOstrel h = Ostrel_Open(path.c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_FALSE);
  ASSERT_EQ(Ostrel_ST4PlusGuide(h, 1, 1000), S_OK);
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_OK);
  win::SleepMs(1001);
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_FALSE);
  // A stop ends a long pulse at once.
  ASSERT_EQ(Ostrel_ST4PlusGuide(h, 2, 60000), S_OK);
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_OK);
  ASSERT_EQ(Ostrel_ST4PlusGuide(h, 4, 0), S_OK);
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_FALSE);
  const std::vector<camsim::SimSt4Port::Pulse> pulses = cam.St4Pulses();
  ASSERT_EQ(pulses.size(), 3u);
  const uint32_t kWant[][2] = {{1, 1000}, {2, 60000}, {4, 0}};
  for (size_t i = 0; i < pulses.size(); ++i) {
    EXPECT_EQ(pulses[i].direction, kWant[i][0]) << i;
    EXPECT_EQ(pulses[i].duration_ms, kWant[i][1]) << i;
  }
  Ostrel_Close(h);
}

// A camera whose FPGA sits behind the SPI bridge: the programming run goes over USB to
// the device's bridge, and a failure the FPGA reports reaches the caller.
TEST_F(AccessoryExportsTest, FpgaProgramsOverTheCameraBridge) {
  const camsim::Profile& kBridgeProfile = SimCmosWith<&camsim::Profile::fpga_spi>();
  accessory::testing::FpgaImageParams params;
  params.component_frames = {3, 2};
  params.count55 = 2;
  for (int i = 0; i < 5 * 16; ++i) params.frames.push_back(uint8_t(i * 7));
  const std::vector<uint8_t> image = accessory::testing::WriteFpgaImage(params);
  const struct {
    int fail_frame;
    int fail_transfer_at;  // one stalled request: the USB layer sends it once more
    int stall_request;     // every request of this code stalls
    HRESULT hr;
    int error;
  } kCases[] = {{0, 0, -1, S_OK, accessory::kFpgaOk},
                {2, 0, -1, E_FAIL, accessory::kFpgaFrameFailureAction45},
                {0, 6, -1, S_OK, accessory::kFpgaOk},
                {0, 0, 0x34, E_FAIL, accessory::kFpgaBadStatus}};
  for (const auto& c : kCases) {
    PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun, &kBridgeProfile);
    camsim::SimCamera& cam = *cameras_.back();
    cam.WithFpgaSpi([&](camsim::SimFpgaSpi& spi) {
      spi.fail_frame = c.fail_frame;
      spi.fail_transfer_at = c.fail_transfer_at;
    });
    HRESULT open = E_FAIL;
    std::unique_ptr<CUsb> usb = CUsbSimTest::Open(cam, open);
    ASSERT_EQ(open, S_OK);
    cam.SetFaults({.stall_request = c.stall_request});
    accessory::UsbControlChannel channel(*usb);
    int error = -1;
    const int which = int(&c - kCases);
    EXPECT_EQ(accessory::ProgramFpgaSpi(channel, 4, image, nullptr, nullptr, &error), c.hr) << which;
    EXPECT_EQ(error, c.error) << which;
    std::vector<uint8_t> streamed;
    std::vector<uint16_t> modes;
    cam.WithFpgaSpi([&](camsim::SimFpgaSpi& spi) {
      modes = spi.mode_changes;
      for (const auto& sent : spi.sent)
        if (sent.opcode == 0xEE) streamed.insert(streamed.end(), sent.args.begin(), sent.args.end());
    });
    ASSERT_FALSE(modes.empty()) << which;
    EXPECT_EQ(modes.back(), 0) << which;  // programming mode is always left
    if (c.hr == S_OK) EXPECT_EQ(streamed, params.frames) << which;
    else EXPECT_LT(streamed.size(), params.frames.size()) << which;
  }
}

// The update's FPGA section with the SPI flag goes through the camera object's SPI
// programming slot to the device's bridge, with the section's length; the slot refuses
// an image whose length nobody gave.
TEST_F(AccessoryExportsTest, UpdatePlaysTheFpgaSectionThroughTheSlot) {
  const camsim::Profile& kBridgeProfile = SimCmosWith<&camsim::Profile::fpga_spi>();
  accessory::testing::FpgaImageParams params;
  params.component_frames = {3};
  params.count55 = 1;
  for (int i = 0; i < 3 * 16; ++i) params.frames.push_back(uint8_t(i * 5 + 1));
  const std::vector<uint8_t> image = accessory::testing::WriteFpgaImage(params);
  const std::string header = "MODEL *\nMPFSPI 1\nFPGA 1.0 0 " + std::to_string(image.size()) + "\n";
  const std::vector<uint8_t> package = accessory::testing::WritePackage(header, {{0, image}});
  const std::string package_path = ::testing::TempDir() + "spi-update.fw";
  std::ofstream(package_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(package.data()), std::streamsize(package.size()));
  const std::string path = PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun,
                                         &kBridgeProfile);
  camsim::SimCamera& cam = *cameras_.back();
  std::vector<int> progress;
  ASSERT_EQ(Ostrel_Update(path.c_str(), package_path.c_str(),
                          [](int percent, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(percent); },
                          &progress),
            S_OK);
  std::vector<uint8_t> streamed;
  cam.WithFpgaSpi([&](camsim::SimFpgaSpi& spi) {
    for (const auto& sent : spi.sent)
      if (sent.opcode == 0xEE) streamed.insert(streamed.end(), sent.args.begin(), sent.args.end());
  });
  EXPECT_EQ(streamed, params.frames);
  // The player's own percentages sit on the FPGA's share: the update's keeps rising.
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  EXPECT_GT(std::count_if(progress.begin(), progress.end(), [](int p) { return p > 30 && p < 98; }), 1);

  HOstrel h = Ostrel_Open(path.c_str());
  ASSERT_NE(h, nullptr);
  void* out = nullptr;
  ASSERT_EQ(reinterpret_cast<ICam*>(h)->QueryInterface(kIID_IUpdate, &out), S_OK);
  size_t modes_before = 0, modes_after = 0;
  cam.WithFpgaSpi([&](camsim::SimFpgaSpi& spi) { modes_before = spi.mode_changes.size(); });
  EXPECT_EQ(static_cast<IUpdate*>(out)->ProgramFpga(4, image.data(), nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(static_cast<IUpdate*>(out)->ProgramFpga(4, nullptr, nullptr, nullptr), E_POINTER);
  cam.WithFpgaSpi([&](camsim::SimFpgaSpi& spi) { modes_after = spi.mode_changes.size(); });
  EXPECT_EQ(modes_after, modes_before);  // nothing reached the bridge
  Ostrel_Close(h);
}

// A focuser whose registers are the device's FPGA registers: moves sent over USB run
// on the device for their time.
TEST_F(AccessoryExportsTest, FocuserMovesOverTheFpgaRegisters) {
  const camsim::Profile& kFocuserProfile = SimCmosWith<&camsim::Profile::focuser>();
  struct Port : accessory::FocuserRegisters {
    explicit Port(CUsb& usb) : usb(usb) {}
    // Requests 0x0C (read) and 0x0D (scrambled write).
    HRESULT Read(uint16_t reg, uint16_t* value) override { return bReadFPGA(&usb, reg, value); }
    HRESULT Write(uint16_t reg, uint16_t value) override { return bWriteFPGA(&usb, reg, value); }
    CUsb& usb;
  };
  PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun, &kFocuserProfile);
  camsim::SimCamera& cam = *cameras_.back();
  cam.WithFocuser([](camsim::SimFocuser& f) { f.Write(0xFF00, 1000); });
  HRESULT open = E_FAIL;
  std::unique_ptr<CUsb> usb = CUsbSimTest::Open(cam, open);
  ASSERT_EQ(open, S_OK);
  Port port(*usb);
  accessory::Focuser focuser(port);
  accessory::FocuserSettings settings;
  settings.last_position = 1000;
  ASSERT_EQ(focuser.Open(settings.Pack(), 2), S_OK);
  int32_t v = 0;
  ASSERT_EQ(focuser.Dispatch(1, 1500, nullptr), S_OK);
  win::SleepMs(250);
  EXPECT_EQ((focuser.Dispatch(22, 0, &v), v), 1);  // still moving
  win::SleepMs(300);
  EXPECT_EQ((focuser.Dispatch(22, 0, &v), v), 0);
  EXPECT_EQ((focuser.Dispatch(2, 0, &v), v), 1500);
  uint16_t device_position = 0;
  cam.WithFocuser([&](camsim::SimFocuser& f) { device_position = f.Position(); });
  EXPECT_EQ(device_position, 1500);
}

// A filter wheel behind the FPGA registers: it answers busy over USB while it turns.
TEST_F(AccessoryExportsTest, FilterWheelTurnsOverTheFpgaRegisters) {
  const camsim::Profile& kWheelProfile = SimCmosWith<&camsim::Profile::filter_wheel>();
  struct Port : accessory::WheelRegisters {
    explicit Port(CUsb& usb) : usb(usb) {}
    HRESULT Write(uint16_t reg, uint16_t value) override { return bWriteFPGA(&usb, reg, value); }
    HRESULT ReadReply(uint16_t reg, std::array<uint8_t, 4>& reply) override {
      return usb.VenReq({1, 0x0C, 0, reg}, reply.data(), 4, nullptr, true);
    }
    CUsb& usb;
  };
  PlugStreaming(camsim::PixelEncoding::kRaw8, 8, 40, camsim::Delivery::kFreeRun, &kWheelProfile);
  camsim::SimCamera& cam = *cameras_.back();
  HRESULT open = E_FAIL;
  std::unique_ptr<CUsb> usb = CUsbSimTest::Open(cam, open);
  ASSERT_EQ(open, S_OK);
  Port port(*usb);
  accessory::FilterWheel wheel(port, false);
  ASSERT_EQ(wheel.Open({}, 0), S_OK);
  int resets = 0;
  cam.WithFilterWheel([&](camsim::SimFilterWheel& w) { resets = w.writes_of(1); });
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(wheel.GetPosition(), 0);
  ASSERT_EQ(wheel.SetPosition(3), S_OK);
  EXPECT_EQ(wheel.GetPosition(), -1);  // turning
  win::SleepMs(3 * 300 + 50);
  EXPECT_EQ(wheel.GetPosition(), 3);
}

TEST_F(AccessoryExportsTest, OpenCameraGuidesThroughItsOwnPort) {
  UseRecords({MakeTestRecord(kFlagSt4)});
  const std::string path = PlugStreaming();
  camsim::SimCamera& cam = *cameras_.back();
  HOstrel h = Ostrel_Open(path.c_str());
  ASSERT_NE(h, nullptr);
  const struct {
    uint32_t direction, duration;
    HRESULT hr;
  } kCases[] = {{5, 100, E_INVALIDARG}, {0, 0, E_INVALIDARG}, {4, 0, S_OK}, {1, 1000, S_OK}};
  for (const auto& c : kCases) {
    const size_t mark = cam.trace().All().size();
    EXPECT_EQ(Ostrel_ST4PlusGuide(h, c.direction, c.duration), c.hr) << c.direction << " " << c.duration;
    size_t pulses = 0;
    for (const camsim::Op& op : cam.trace().Since(mark, camsim::OpKind::kVendorRequest)) {
      if (op.request != 0x82 + c.direction) continue;
      ++pulses;
      EXPECT_EQ(op.wire_value, c.duration / 30);
      EXPECT_EQ(op.wire_index, c.duration % 30);
    }
    EXPECT_EQ(pulses, c.hr == S_OK ? 1u : 0u) << c.direction;
  }
  EXPECT_EQ(Ostrel_ST4PlusGuideState(h), S_FALSE);  // the simulated port reports no running pulse
  Ostrel_Close(h);
}

}  // namespace
}  // namespace ostrel::testing
