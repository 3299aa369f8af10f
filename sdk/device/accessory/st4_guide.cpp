#include "device/accessory/st4_guide.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ostrel::accessory {

HRESULT St4UsbPulse(ControlChannel& usb, uint32_t direction, uint32_t duration_ms) {
  const St4UsbPulseRequest pulse = St4UsbRequest(direction, duration_ms);
  return usb.ControlOut(pulse.request, pulse.value, pulse.index, nullptr, 0);
}

HRESULT St4UsbState(ControlChannel& usb) {
  uint8_t running = 0;
  return usb.ControlIn(kSt4StateRequest, 0, 0, &running, 1) == S_OK && running != 0 ? S_OK : S_FALSE;
}

int St4Standalone::Connect(int flag, const St4Sources& sources) {
  if (flag == 0) {
    usb_.reset();
    hid_.reset();
    return 1;
  }
  if (usb_ != nullptr || hid_ != nullptr) return 1;
  for (const auto& open : sources.cameras) {
    if ((usb_ = open()) != nullptr) return 1;
  }
  if (sources.find_adapter) hid_ = sources.find_adapter();
  return hid_ != nullptr ? 1 : 0;
}

HRESULT St4Standalone::Pulse(uint32_t direction, uint32_t duration_ms) {
  if (usb_ != nullptr) return St4UsbPulse(*usb_, direction, duration_ms);
  if (hid_ != nullptr) {
    const std::array<uint8_t, 4> report = St4HidReport(direction, duration_ms);
    return hid_->SetOutputReport(report.data(), uint32_t(report.size())) ? S_OK : E_FAIL;
  }
  return E_UNEXPECTED;
}

int St4Standalone::State() {
  if (usb_ != nullptr) return St4UsbState(*usb_) == S_OK ? 1 : 0;
  if (hid_ != nullptr) {
    std::array<uint8_t, 2> report = kSt4HidStateReport;
    return hid_->GetInputReport(report.data(), uint32_t(report.size())) && report[1] != 0 ? 1 : 0;
  }
  return 0;
}

namespace {

// The adapter's /dev/hidrawN, closed with the object.
class HidrawTransport : public HidGuideTransport {
 public:
  explicit HidrawTransport(int fd) : fd_(fd) {}
  ~HidrawTransport() override { ::close(fd_); }
  HidrawTransport(const HidrawTransport&) = delete;
  HidrawTransport& operator=(const HidrawTransport&) = delete;

  bool SetOutputReport(const uint8_t* report, uint32_t length) override {
    std::vector<uint8_t> buffer(report, report + length);
    return ::ioctl(fd_, HIDIOCSOUTPUT(length), buffer.data()) >= 0;
  }
  bool GetInputReport(uint8_t* report, uint32_t length) override {
    return ::ioctl(fd_, HIDIOCGINPUT(length), report) >= 0;
  }

 private:
  int fd_;
};

// "HID_ID=0003:000010C4:000082CD" in the device's uevent names the adapter.
bool IsGuideAdapter(const std::filesystem::path& uevent) {
  std::ifstream in(uevent);
  std::string line;
  while (std::getline(in, line)) {
    unsigned bus = 0, vendor = 0, product = 0;
    if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, &vendor, &product) == 3)
      return vendor == kHidGuideVendor && product == kHidGuideProduct;
  }
  return false;
}

}  // namespace

std::unique_ptr<HidGuideTransport> OpenHidrawGuideAdapter(const std::string& sysfs_root, const std::string& dev_root) {
  std::error_code ec;
  const std::filesystem::path classes = std::filesystem::path(sysfs_root) / "class" / "hidraw";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(classes, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!IsGuideAdapter(classes / name / "device" / "uevent")) continue;
    // Only the first adapter found is tried, as with one guide port per process.
    const int fd = ::open((std::filesystem::path(dev_root) / name).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<HidrawTransport>(fd);
  }
  return nullptr;
}

}  // namespace ostrel::accessory
