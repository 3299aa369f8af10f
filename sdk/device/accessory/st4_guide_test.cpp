#include "device/accessory/st4_guide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "camsim/sim_st4_port.h"
#include "win/clock.h"
#include "win/virtual_clock.h"

namespace ostrel::accessory {
namespace {

struct Request {
  bool in;
  uint8_t request;
  uint16_t value, index;
  bool operator==(const Request&) const = default;
};

// A camera's ST4 port: records requests, answers the state byte.
class St4Port : public ControlChannel {
 public:
  explicit St4Port(std::vector<Request>* log, uint8_t running = 0) : log_(log), running_(running) {}
  HRESULT ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t*, uint32_t) override {
    log_->push_back({false, request, value, index});
    return S_OK;
  }
  HRESULT ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint32_t) override {
    log_->push_back({true, request, value, index});
    data[0] = running_;
    return S_OK;
  }

 private:
  std::vector<Request>* log_;
  uint8_t running_;
};

class Adapter : public HidGuideTransport {
 public:
  explicit Adapter(std::vector<std::vector<uint8_t>>* log, bool ok = true, uint8_t running = 1)
      : log_(log), ok_(ok), running_(running) {}
  bool SetOutputReport(const uint8_t* report, uint32_t length) override {
    log_->emplace_back(report, report + length);
    return ok_;
  }
  bool GetInputReport(uint8_t* report, uint32_t length) override {
    log_->emplace_back(report, report + length);
    report[1] = running_;
    return ok_;
  }

 private:
  std::vector<std::vector<uint8_t>>* log_;
  bool ok_;
  uint8_t running_;
};

TEST(St4Standalone, PrefersTheCameraAndKeepsTheFirstDevice) {
  std::vector<Request> usb;
  std::vector<std::vector<uint8_t>> hid;
  int opens = 0;
  St4Sources sources;
  sources.cameras.push_back([&]() -> std::unique_ptr<ControlChannel> { return ++opens, nullptr; });  // fails
  sources.cameras.push_back([&]() -> std::unique_ptr<ControlChannel> {
    ++opens;
    return std::make_unique<St4Port>(&usb, 1);
  });
  sources.find_adapter = [&] { return std::make_unique<Adapter>(&hid); };

  St4Standalone st4;
  EXPECT_EQ(st4.Pulse(0, 100), E_UNEXPECTED);  // nothing connected
  EXPECT_EQ(st4.State(), 0);
  EXPECT_EQ(st4.Connect(1, sources), 1);
  EXPECT_EQ(st4.Connect(1, sources), 1);
  EXPECT_EQ(opens, 2);
  EXPECT_TRUE(st4.HasCamera());
  EXPECT_EQ(st4.Pulse(1, 1000), S_OK);
  EXPECT_EQ(st4.State(), 1);
  EXPECT_EQ(usb, (std::vector<Request>{{false, 0x83, 33, 10}, {true, 0x81, 0, 0}}));
  EXPECT_TRUE(hid.empty());
  EXPECT_EQ(st4.Connect(0, sources), 1);
  EXPECT_FALSE(st4.HasCamera());
}

TEST(St4Standalone, FallsBackToTheHidAdapter) {
  std::vector<std::vector<uint8_t>> hid;
  St4Sources sources;
  sources.cameras.push_back([]() -> std::unique_ptr<ControlChannel> { return nullptr; });
  sources.find_adapter = [&] { return std::make_unique<Adapter>(&hid); };
  St4Standalone st4;
  ASSERT_EQ(st4.Connect(1, sources), 1);
  EXPECT_TRUE(st4.HasAdapter());
  EXPECT_EQ(st4.Pulse(3, 70000), S_OK);
  EXPECT_EQ(st4.State(), 1);
  EXPECT_EQ(hid, (std::vector<std::vector<uint8_t>>{{0x03, 0x85, 0x70, 0x11}, {0x05, 0x00}}));

  St4Standalone failing;
  sources.find_adapter = [&] { return std::make_unique<Adapter>(&hid, false); };
  ASSERT_EQ(failing.Connect(1, sources), 1);
  EXPECT_EQ(failing.Pulse(0, 10), E_FAIL);
  EXPECT_EQ(failing.State(), 0);

  St4Standalone none;
  sources.find_adapter = [] { return std::unique_ptr<HidGuideTransport>(); };
  EXPECT_EQ(none.Connect(1, sources), 0);
  EXPECT_EQ(none.Pulse(0, 10), E_UNEXPECTED);
}

// The library's requests against the simulated port: the pulse keeps the state set for
// its whole duration on the clock.
TEST(St4Camera, PulseRunsForItsDuration) {
  class Port : public ControlChannel {
   public:
    camsim::SimSt4Port sim;
    HRESULT ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t*, uint32_t) override {
      return sim.Out(request, value, index);
    }
    HRESULT ControlIn(uint8_t request, uint16_t, uint16_t, uint8_t* data, uint32_t length) override {
      return sim.In(request, data, length);
    }
  } port;
  win::VirtualClockScope clock;
  ASSERT_EQ(St4UsbPulse(port, 2, 1000), S_OK);
  ASSERT_EQ(port.sim.pulses().size(), 1u);
  EXPECT_EQ(port.sim.pulses()[0].direction, 2u);
  EXPECT_EQ(port.sim.pulses()[0].duration_ms, 1000u);
  EXPECT_EQ(St4UsbState(port), S_OK);
  win::SleepMs(999);
  EXPECT_EQ(St4UsbState(port), S_OK);
  win::SleepMs(1);
  EXPECT_EQ(St4UsbState(port), S_FALSE);
  EXPECT_EQ(St4UsbPulse(port, 4, 0), S_OK);  // code 4 with no duration is sent
  EXPECT_EQ(port.sim.pulses().back().direction, 4u);
}

TEST(St4Hidraw, FindsTheAdapterByItsIds) {
  const char* tmp = std::getenv("OSTREL_TEST_TMP");
  const std::filesystem::path root = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "hidraw";
  std::filesystem::remove_all(root);
  const auto device = [&](const char* name, const char* id) {
    std::filesystem::create_directories(root / "sys/class/hidraw" / name / "device");
    std::ofstream(root / "sys/class/hidraw" / name / "device/uevent") << "DRIVER=hid-generic\nHID_ID=" << id << "\n";
    std::filesystem::create_directories(root / "dev");
    std::ofstream(root / "dev" / name) << "";
  };
  device("hidraw0", "0003:0000046D:0000C077");
  EXPECT_EQ(OpenHidrawGuideAdapter((root / "sys").string(), (root / "dev").string()), nullptr);
  device("hidraw3", "0003:000010C4:000082CD");
  EXPECT_NE(OpenHidrawGuideAdapter((root / "sys").string(), (root / "dev").string()), nullptr);
  std::filesystem::remove(root / "dev/hidraw3");  // listed but its node is gone
  EXPECT_EQ(OpenHidrawGuideAdapter((root / "sys").string(), (root / "dev").string()), nullptr);
}

}  // namespace
}  // namespace ostrel::accessory
