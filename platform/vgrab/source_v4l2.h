// Engine devices (kind 3): a V4L2 capture device, real or simulated, behind the
// V4L2 seam. The device hands over frames as it sends them (YUYV, NV12, GREY or
// MJPEG); the engine converts them.
//
// Threads: Start, Stop, queries and settings run on the caller's thread; the poll
// loop runs on the source's own thread and is the only one that touches the buffer
// mappings. `mu_` guards the format state and the poll thread's handle; the control
// access has its own lock (the interfaces handed out may outlive the source).
// Device data is outside input: a frame whose buffer index, byte count or size does
// not fit what was negotiated is dropped and counted; a device that changed its
// size without telling, or that fails (ENODEV, EIO), ends the source as lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device_sources.h"
#include "source.h"
#include "v4l2_io.h"

namespace win {
class Thread;
}

namespace vgrab {

class DeviceControls;

class DeviceSource final : public Source {
 public:
  // `subkind`: 0 plain device, 1 FBS, 2 HIS, 3 SAM (whose properties it serves).
  DeviceSource(std::shared_ptr<V4l2Io> io, std::string path, int32_t subkind);
  ~DeviceSource() override;

  int32_t Start(SourceSink& sink, const StartOptions& options) override;
  void Stop() override;

  VideoSize Video() const override;
  VideoSize Still() const override;
  std::vector<Capability> Capabilities(bool still) const override;
  // `index`: a position in the current format's size list, or a packed size
  // (height * 65536 + width) as the program's resolution menus send it.
  int32_t PutEsize(int32_t index, bool still) override;
  int32_t Flip() const override;
  void* Interface(const win::GUID* iid) override;
  std::shared_ptr<ControlAccess> Controls() override;
  int32_t GetProperty(Family family, int32_t id, int32_t* value) override;
  int32_t PutProperty(Family family, int32_t id, int32_t value) override;
  int32_t PropertyRange(Family family, int32_t id, int32_t* minimum, int32_t* maximum, int32_t* def) override;
  int32_t PutCodec(uint32_t fourcc) override;
  int32_t PutFlip(int32_t value, int32_t mask) override;
  uint32_t Fourcc() const override;
  double ProgrammedRate() const override;
  bool HasDialog() const override { return true; }

  // Frames handed to the sink, and frames dropped for bad device data.
  uint64_t DeliveredFrames() const { return delivered_.load(std::memory_order_relaxed); }
  uint64_t DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }
  // The format the stream runs at (0 before the first start).
  uint32_t StreamFourcc() const;

 private:
  struct Format {
    uint32_t fourcc = 0;
    std::vector<VideoSize> sizes;
    std::vector<std::pair<int32_t, int32_t>> intervals;  // per size, 100-ns units
  };
  struct Mapping {
    const uint8_t* address = nullptr;
    size_t length = 0;
  };
  enum class Taken { kDelivered, kDropped, kSizeChanged, kSinkStopped };

  int32_t EnsureOpenLocked() const;
  void CloseLocked() const;
  const Format* CurrentFormatLocked() const;
  int32_t StartStreamLocked();
  // Starts the stream and the poll thread delivering to sink_.
  int32_t StreamLocked();
  void StopStreamLocked();
  int32_t RestartLocked();
  void PollLoop(SourceSink& sink);
  Taken TakeBuffer(SourceSink& sink, uint32_t index, size_t bytesused, uint32_t flags, uint32_t sequence,
                  uint64_t timestamp_us);
  bool DeviceChangedFormat();

  std::shared_ptr<V4l2Io> io_;
  std::string path_;
  int32_t subkind_;
  std::shared_ptr<DeviceControls> controls_;

  mutable std::mutex mu_;
  mutable int fd_ = -1;
  mutable std::vector<Format> formats_;
  mutable uint32_t fourcc_ = 0;
  mutable VideoSize video_{}, still_{};
  SourceSink* sink_ = nullptr;
  std::unique_ptr<win::Thread> thread_;
  std::atomic<bool> stop_{false};

  // The negotiated stream; written before the poll thread starts, read by it.
  uint32_t stream_fourcc_ = 0;
  int32_t stream_width_ = 0, stream_height_ = 0;
  size_t stream_stride_ = 0, stream_bytes_ = 0;
  std::vector<Mapping> mappings_;

  std::atomic<uint64_t> delivered_{0}, dropped_{0};
};

// A device source over `io` (tests hand in a fake).
std::unique_ptr<DeviceSource> MakeDeviceSourceOn(std::shared_ptr<V4l2Io> io, std::string path, int32_t subkind);

// Capture devices named video<N> in `folder`, opened through `io` for their names.
void AppendV4l2Devices(V4l2Io& io, const std::string& folder, std::vector<ListedDevice>& out);
// The devices of a VGRAB_SIMULATE value ("uvc;fbs;sam;his:85"); entries that do not
// parse are skipped with a line of debug output.
void AppendSimulatedDevices(const std::string& spec, std::vector<ListedDevice>& out);

}  // namespace vgrab
