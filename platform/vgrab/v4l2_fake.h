// A fake UVC camera behind the V4L2 seam: the formats YUYV, NV12, GREY and MJPEG at
// the sizes it is given, user controls (gain, exposure in 100-us units with an auto
// mode, flips, plus any rows a device family adds), memory-mapped buffers filled
// with a moving pattern at the device's frame rate on the platform clock, and faults
// injected on request. The simulated engine devices are these fakes too, so the
// source has one code path.
//
// Thread safety: every call may come from any thread; one mutex guards the devices,
// and Poll waits on the platform clock without holding it past the wait.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source.h"
#include "v4l2_io.h"
#include "win/condition_variable.h"

namespace vgrab {

struct FakeControl {
  uint32_t id = 0;
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 1;
  int32_t def = 0;
  const char* name = "";
  // A menu control's entry names from `minimum` on; an empty name is an entry the
  // device leaves out (QUERYMENU answers EINVAL for it).
  std::vector<const char*> menu{};
  bool disabled = false;
};

// What goes wrong, and at which dequeue (1 = the first frame of a stream).
enum class FakeFault : uint8_t {
  kNone,
  kBusyAtOpen,          // open answers EBUSY
  kIndexOutOfRange,     // one dequeue names a buffer that does not exist
  kShortBytesused,      // one frame carries half the format's bytes
  kBytesusedPastMapping,  // one frame claims more bytes than its buffer holds
  kSizeChange,          // the device switches to its next size without telling
  kGone,                // ENODEV from that dequeue on (unplugged)
  kIoError,             // EIO from that dequeue on
};

struct FakeDeviceConfig {
  std::string card = "Simulated UVC camera";
  std::vector<uint32_t> fourccs{};  // empty: YUYV, NV12, GREY, MJPEG
  std::vector<VideoSize> sizes = {{64, 48}, {32, 24}};
  uint32_t frames_per_second = 30;
  std::vector<FakeControl> extra_controls{};  // appended to the standard ones
  FakeFault fault = FakeFault::kNone;
  uint32_t fault_frame = 0;
};

// The standard controls every fake has: gain, exposure (absolute, 100 us), auto
// exposure (manual/aperture priority), horizontal and vertical flip.
std::vector<FakeControl> StandardFakeControls();
// The picture controls of a plain camera: brightness, contrast, hue, saturation,
// sharpness, gamma, white-balance temperature with its automatic switch (on by
// default) and the power-line frequency menu (disabled, 50 Hz, 60 Hz).
std::vector<FakeControl> ColourFakeControls();

class FakeV4l2Io final : public V4l2Io {
 public:
  FakeV4l2Io();
  ~FakeV4l2Io() override;

  // A device at `path` (replacing one there).
  void AddDevice(const std::string& path, FakeDeviceConfig config);

  // A control's current value as the device holds it; INT32_MIN when absent.
  int32_t ControlValue(const std::string& path, uint32_t id);
  // Descriptors still open (a source must close what it opened).
  int OpenCount();
  // Mappings not yet unmapped.
  int MappedCount();

  int Open(const std::string& path) override;
  int Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  void* Map(int fd, size_t length, off_t offset, int* error) override;
  int Unmap(void* address, size_t length) override;
  int Poll(int fd, int timeout_ms, short* revents) override;

  struct Device;

 private:
  Device* DeviceOf(int fd);

  std::mutex mu_;
  win::ConditionVariable changed_;
  std::map<std::string, std::unique_ptr<Device>> devices_;
  std::map<int, Device*> open_;
  int next_fd_ = 100;
  int mapped_ = 0;
};

// Bytes of one frame of `fourcc` at `width` x `height` with packed rows (MJPEG: 0,
// the size varies); 0 for a format the fake does not know.
size_t FakeFrameBytes(uint32_t fourcc, int32_t width, int32_t height);

}  // namespace vgrab
