/*
 * Drives a DeviceSource against a fake V4L2 device and checks what reaches a recording sink and
 * what stays open or mapped afterwards. The streaming tests install a virtual clock first, build
 * the fixture under it, start the source and wait on the sink, since frames arrive from the
 * source's own thread. Faults come from the device configuration, so each one strikes at a known
 * frame. Control tests go through the access object that the source hands out and need no started
 * stream. The last test puts a wrapper between the source and the fake to bend one kind of answer.
 */
#include "source_v4l2.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_device.h"
#include "camera_control.h"
#include "testing/recording_sink.h"
#include "v4l2_fake.h"
#include "win/virtual_clock.h"

namespace vgrab {
namespace {

constexpr const char* kPath = testing::FakeDevice::kPath;

// The sink belongs to the derived part, so it is destroyed before anything in the base. A test
// that has a stream running must therefore call Stop before the fixture leaves scope, or the poll
// thread could deliver to a dead sink.
struct Fixture : testing::FakeDevice {
  using FakeDevice::FakeDevice;
  testing::RecordingSink sink;
};

// Waits for frames until one satisfies `wanted` (at most 100 more).
template <class Predicate>
bool WaitForFrame(testing::RecordingSink& sink, Predicate wanted) {
  // The end is fixed on entry: with 2 frames recorded, n runs from 3 to 102. Each pass looks at
  // the newest frame, which may be later than the nth, so frames can be skipped; the predicate
  // should be one that stays true once the switch has taken effect.
  for (size_t n = sink.Frames().size() + 1, end = n + 100; n < end; ++n) {
    if (!sink.WaitFrames(n)) return false;
    if (wanted(sink.Frames().back())) return true;
  }
  return false;
}

TEST(DeviceSource, FramesArriveAsTheDeviceSendsThemAtItsRate) {
  struct Case {
    uint32_t fourcc;
    PixelForm form;
    // With 64x48 pixels, YUYV takes 2 bytes each (stride 128, 6144 bytes), NV12 a full luma plane
    // plus half as much chroma (3072 + 1536 = 4608) and GREY one byte each (3072). The compressed
    // form has no rows, hence stride 0.
    size_t stride, bytes;  // bytes 0: compressed
  };
  const Case cases[] = {
      {V4L2_PIX_FMT_YUYV, PixelForm::kYuyv, 128, 64 * 48 * 2},
      {V4L2_PIX_FMT_NV12, PixelForm::kNv12, 64, 64 * 48 * 3 / 2},
      {V4L2_PIX_FMT_GREY, PixelForm::kGrey, 64, 64 * 48},
      {V4L2_PIX_FMT_MJPEG, PixelForm::kMjpeg, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourcc);
    // Declared before the fixture so that it is in force when the source starts and is still there
    // when the fixture is torn down.
    win::VirtualClockScope clock;
    Fixture f(FakeDeviceConfig{.fourccs = {c.fourcc}, .frames_per_second = 25});
    // Read before Start, as the expected timestamps below are counted from this instant; they
    // match exactly because virtual time does not creep on between the two calls.
    const uint64_t start_ns = win::SteadyNs();
    ASSERT_EQ(f.source->Start(f.sink, {}), 0);
    ASSERT_TRUE(f.sink.WaitFrames(5));
    // Stopping before the frames are copied means the list no longer grows. It may hold more than
    // the five waited for, so the loop checks however many came.
    f.source->Stop();
    const auto frames = f.sink.Frames();
    for (size_t i = 0; i < frames.size(); ++i) {
      const SourceFrame& frame = frames[i];
      EXPECT_EQ(frame.form, c.form);
      EXPECT_EQ(frame.width, 64);
      EXPECT_EQ(frame.height, 48);
      EXPECT_FALSE(frame.bottom_up);
      EXPECT_EQ(frame.stride, c.stride);
      if (c.bytes != 0) {
        EXPECT_EQ(frame.data.size(), c.bytes);
      } else {
        ASSERT_GE(frame.data.size(), 4u);
        EXPECT_EQ(frame.data[0], 0xFF);  // a JPEG's start-of-image marker
        EXPECT_EQ(frame.data[1], 0xD8);
      }
      EXPECT_EQ(frame.info.seq, i);
      // Frame i is due (i + 1) / 25 s after the stream started, on the virtual clock.
      EXPECT_EQ(frame.info.timestamp, (start_ns + (i + 1) * 40000000u) / 1000u);
    }
    EXPECT_EQ(f.source->DroppedFrames(), 0u);
    EXPECT_EQ(f.io->OpenCount(), 0) << "Stop closes the device";
    EXPECT_EQ(f.io->MappedCount(), 0) << "Stop unmaps every buffer";
  }
}

TEST(DeviceSource, CapabilitiesListEveryFormatAndSizeWithItsInterval) {
  Fixture f(FakeDeviceConfig{.fourccs = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG},
                             .sizes = {{64, 48}, {32, 24}},
                             .frames_per_second = 30});
  const auto caps = f.source->Capabilities(false);
  // Two formats times two sizes; the order is format first, then the sizes within it.
  ASSERT_EQ(caps.size(), 4u);
  const struct {
    int32_t width, height;
    uint32_t fourcc;
  } expected[] = {{64, 48, V4L2_PIX_FMT_YUYV}, {32, 24, V4L2_PIX_FMT_YUYV}, {64, 48, V4L2_PIX_FMT_MJPEG},
                  {32, 24, V4L2_PIX_FMT_MJPEG}};
  for (size_t i = 0; i < caps.size(); ++i) {
    EXPECT_EQ(caps[i].width, expected[i].width) << i;
    EXPECT_EQ(caps[i].height, expected[i].height) << i;
    EXPECT_EQ(caps[i].fourcc, expected[i].fourcc) << i;
    // One frame at 30 per second is 10,000,000 / 30 = 333333.3 units of 100 ns, cut to a whole
    // number. Minimum and maximum agree because the device offers a single rate.
    EXPECT_EQ(caps[i].min_interval_100ns, 333333) << i;
    EXPECT_EQ(caps[i].max_interval_100ns, 333333) << i;
  }
  EXPECT_EQ(caps[0].fourcc, FourCc('Y', 'U', 'Y', 'V'));
  EXPECT_EQ(f.source->Video().width, 64);
  // The still size defaults to the largest.
  EXPECT_EQ(f.source->Still().width, 64);
  EXPECT_TRUE(f.source->HasDialog());
}

TEST(DeviceSource, SizeAndCodecSwitchWhileStreaming) {
  win::VirtualClockScope clock;
  Fixture f(FakeDeviceConfig{.fourccs = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_GREY}, .sizes = {{64, 48}, {32, 24}}});
  ASSERT_EQ(f.source->Start(f.sink, {}), 0);
  ASSERT_TRUE(f.sink.WaitFrames(2));
  // The resolution menus send a packed size.
  ASSERT_EQ(f.source->PutEsize(24 * 65536 + 32, false), 0);
  EXPECT_EQ(f.source->Video().width, 32);
  // Video() reports the new size at once, but frames recorded before the switch are still 64 wide,
  // so the stream itself is checked by waiting for a narrow one.
  ASSERT_TRUE(WaitForFrame(f.sink, [](const SourceFrame& frame) { return frame.width == 32; }));
  ASSERT_EQ(f.source->PutCodec(V4L2_PIX_FMT_GREY), 0);
  ASSERT_TRUE(WaitForFrame(f.sink, [](const SourceFrame& frame) { return frame.form == PixelForm::kGrey; }));
  const SourceFrame last = f.sink.Frames().back();
  EXPECT_EQ(last.width, 32) << "the size is kept across a codec switch";
  EXPECT_EQ(last.data.size(), 32u * 24u);
  EXPECT_EQ(f.source->PutCodec(V4L2_PIX_FMT_NV12), kEInvalidArg) << "a format the device lacks";
  // 7 is past the end of the two-entry size list, and read as a packed size it would have height
  // 0, so neither reading fits.
  EXPECT_EQ(f.source->PutEsize(7, false), kEInvalidArg);
  EXPECT_EQ(f.source->PutEsize(48 * 65536 + 64, true), 0);
  EXPECT_EQ(f.source->Still().width, 64);
  f.source->Stop();
  EXPECT_EQ(f.io->OpenCount(), 0);
  EXPECT_EQ(f.io->MappedCount(), 0);
}

TEST(DeviceSource, BadDeviceDataIsDroppedOrEndsTheSource) {
  struct Case {
    const char* what;
    FakeFault fault;
    bool ends;  // else: that frame is dropped and the stream goes on
  };
  const Case cases[] = {
      {"buffer index out of range", FakeFault::kIndexOutOfRange, false},
      {"short bytesused", FakeFault::kShortBytesused, false},
      {"bytesused past the mapping", FakeFault::kBytesusedPastMapping, false},
      {"size change without a format event", FakeFault::kSizeChange, true},
      {"ENODEV mid-stream", FakeFault::kGone, true},
      {"EIO mid-stream", FakeFault::kIoError, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win::VirtualClockScope clock;
    // Fault frames count from one: with 3, two good frames come first and the faulty one would
    // carry sequence number 2.
    Fixture f(FakeDeviceConfig{.fourccs = {V4L2_PIX_FMT_YUYV}, .fault = c.fault, .fault_frame = 3});
    ASSERT_EQ(f.source->Start(f.sink, {}), 0);
    if (c.ends) {
      ASSERT_TRUE(f.sink.WaitEnded());
      EXPECT_TRUE(f.sink.Lost());
      EXPECT_EQ(f.sink.Frames().size(), 2u) << "the frames before the fault arrive";
    } else {
      // Five delivered frames need six from the device, so the wait also proves that the stream
      // carried on past the bad one.
      ASSERT_TRUE(f.sink.WaitFrames(5));
      EXPECT_FALSE(f.sink.Ended());
      EXPECT_EQ(f.source->DroppedFrames(), 1u);
      const auto frames = f.sink.Frames();
      // The sequence numbers received are 0, 1, 3, 4, 5. The device's own numbering is passed on,
      // which leaves a gap where the frame was dropped instead of closing it up.
      EXPECT_EQ(frames[2].info.seq, 3u) << "the third frame is the one missing";
      for (const SourceFrame& frame : frames) EXPECT_EQ(frame.data.size(), 64u * 48u * 2u);
    }
    // Stop is also called on a source that has already ended as lost; the descriptor and the
    // mappings must be gone after it in either case.
    f.source->Stop();
    EXPECT_EQ(f.io->OpenCount(), 0);
    EXPECT_EQ(f.io->MappedCount(), 0);
  }
}

TEST(DeviceSource, FlipsAreTheDevicesFlipControls) {
  Fixture f;
  EXPECT_EQ(f.source->Flip(), 0);
  // Another opener (a control panel) turns the picture over.
  const int fd = f.io->Open(kPath);
  ASSERT_GE(fd, 0);
  v4l2_control vflip{V4L2_CID_VFLIP, 1};
  ASSERT_EQ(f.io->Ioctl(fd, VIDIOC_S_CTRL, &vflip), 0);
  // Horizontal flip is bit 0 and vertical flip bit 1, so vertical alone gives 2 and both give 3.
  // The value changes with no call on the source in between, so a value remembered from the
  // earlier query would fail here.
  EXPECT_EQ(f.source->Flip(), 2);
  v4l2_control hflip{V4L2_CID_HFLIP, 1};
  ASSERT_EQ(f.io->Ioctl(fd, VIDIOC_S_CTRL, &hflip), 0);
  EXPECT_EQ(f.source->Flip(), 3);
  f.io->Close(fd);
}

TEST(DeviceSource, OpenFailuresAnswerTheCodesTheProgramMaps) {
  Fixture busy(FakeDeviceConfig{.fault = FakeFault::kBusyAtOpen});
  EXPECT_EQ(busy.source->Start(busy.sink, {}), kDeviceBusy);
  // Shares the fake of the busy device but names a path that was not added to it, so the two
  // failures must be told apart by their codes.
  auto missing = MakeDeviceSourceOn(busy.io, "/fake/video9", 0);
  EXPECT_EQ(missing->Start(busy.sink, {}), kDeviceGone);
  EXPECT_TRUE(missing->Capabilities(false).empty());
  // No format the engine can take (a bare Bayer stream): not supported, nothing held.
  Fixture bayer(FakeDeviceConfig{.fourccs = {V4L2_PIX_FMT_SRGGB10}});
  EXPECT_EQ(bayer.source->Start(bayer.sink, {}), int32_t(0x80070032u));
  EXPECT_EQ(bayer.io->OpenCount(), 0);
}

TEST(DeviceSource, ASinkThatStopsAcceptingEndsTheLoopWithoutLoss) {
  win::VirtualClockScope clock;
  Fixture f;
  // Set before Start so that the very first delivery is refused; the sink still records that
  // frame, which is why one is expected below.
  f.sink.StopAccepting();
  ASSERT_EQ(f.source->Start(f.sink, {}), 0);
  ASSERT_TRUE(f.sink.WaitFrames(1));
  // The loop has ended: no further frame comes however long we wait.
  win::SleepMs(1000);
  EXPECT_EQ(f.sink.Frames().size(), 1u);
  // A refusal by the sink is not a device failure, so the sink is not told that the source ended.
  EXPECT_FALSE(f.sink.Ended());
  f.source->Stop();
}

}  // namespace
}  // namespace vgrab

namespace vgrab {
namespace {

// A device whose enumeration never moves on: it answers every "next control" query
// with its first control again.
class StuckEnumerationIo final : public V4l2Io {
 public:
  explicit StuckEnumerationIo(std::shared_ptr<FakeV4l2Io> inner) : inner_(std::move(inner)) {}
  int Open(const std::string& path) override { return inner_->Open(path); }
  int Close(int fd) override { return inner_->Close(fd); }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    if (request == VIDIOC_QUERYCTRL) {
      auto* q = static_cast<v4l2_queryctrl*>(arg);
      // The caller passes the flag combined with the last id it saw. Keeping the flag alone drops
      // that position, so the inner fake searches from id 0 and finds its first control again.
      // Queries for one exact id pass through unchanged.
      if ((q->id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0) q->id = V4L2_CTRL_FLAG_NEXT_CTRL;  // always from the start
      ++queries;
    }
    return inner_->Ioctl(fd, request, arg);
  }
  void* Map(int fd, size_t length, off_t offset, int* error) override { return inner_->Map(fd, length, offset, error); }
  int Unmap(void* address, size_t length) override { return inner_->Unmap(address, length); }
  int Poll(int fd, int timeout_ms, short* revents) override { return inner_->Poll(fd, timeout_ms, revents); }
  int queries = 0;

 private:
  std::shared_ptr<FakeV4l2Io> inner_;
};

TEST(DeviceSource, EveryControlIsListedAsTheDeviceDescribesIt) {
  FakeDeviceConfig config;
  config.extra_controls = {
      {.id = V4L2_CID_COLORFX, .minimum = 0, .maximum = 3, .def = 0, .name = "Colour Effects",
       .menu = {"None", "Black & White", "", "Negative"}},  // entry 2 left out by the device
      {.id = V4L2_CID_ROTATE, .minimum = 0, .maximum = 270, .step = 90, .def = 0, .name = "Rotate"},
      {.id = V4L2_CID_BAND_STOP_FILTER, .minimum = 0, .maximum = 10, .name = "Band Stop", .disabled = true},
  };
  testing::FakeDevice f(config);
  const std::shared_ptr<ControlAccess> access = f.source->Controls();
  ASSERT_NE(access, nullptr);
  const std::vector<ControlInfo> list = access->List();
  std::vector<uint32_t> ids;
  for (const ControlInfo& c : list) ids.push_back(c.id);
  // In id order, the disabled one left out.
  EXPECT_EQ(ids, (std::vector<uint32_t>{V4L2_CID_GAIN, V4L2_CID_HFLIP, V4L2_CID_VFLIP, V4L2_CID_COLORFX,
                                        V4L2_CID_ROTATE, V4L2_CID_EXPOSURE_AUTO, V4L2_CID_EXPOSURE_ABSOLUTE}));
  // The result is dereferenced unchecked, so ask only for ids that are in the list; the pointer is
  // valid as long as the list is.
  const auto find = [&](uint32_t id) { return &*std::find_if(list.begin(), list.end(), [id](const ControlInfo& c) { return c.id == id; }); };
  EXPECT_EQ(find(V4L2_CID_GAIN)->kind, ControlInfo::Kind::kInteger);
  EXPECT_EQ(find(V4L2_CID_GAIN)->name, "Gain");
  EXPECT_EQ(find(V4L2_CID_HFLIP)->kind, ControlInfo::Kind::kBoolean);
  const ControlInfo& rotate = *find(V4L2_CID_ROTATE);
  EXPECT_EQ(rotate.maximum, 270);
  EXPECT_EQ(rotate.step, 90);
  const ControlInfo& effects = *find(V4L2_CID_COLORFX);
  EXPECT_EQ(effects.kind, ControlInfo::Kind::kMenu);
  using Entries = std::vector<std::pair<int32_t, std::string>>;
  // The gap keeps its place: "Negative" stays at index 3 and is not moved down to 2, because the
  // index is the value written to the control, as the write of 3 below does.
  EXPECT_EQ(effects.menu, (Entries{{0, "None"}, {1, "Black & White"}, {3, "Negative"}}));
  EXPECT_EQ(find(V4L2_CID_EXPOSURE_AUTO)->menu.size(), 4u);
  // Written through the same access.
  ASSERT_EQ(access->Write(V4L2_CID_COLORFX, 3), 0);
  EXPECT_EQ(f.io->ControlValue(kPath, V4L2_CID_COLORFX), 3);
}

TEST(DeviceSource, AMenuOfBillionsOfEntriesIsAskedOnlyUpToTheBound) {
  FakeDeviceConfig config;
  // The range claims over two billion entries while only two exist. Asking for each index in turn
  // would keep List busy far too long, so this relies on the walk having a limit of its own.
  config.extra_controls = {{.id = V4L2_CID_COLORFX, .minimum = 0, .maximum = INT32_MAX, .name = "Effects",
                            .menu = {"None", "Sepia"}}};
  testing::FakeDevice f(config);
  const std::vector<ControlInfo> list = f.source->Controls()->List();
  const auto effects = std::find_if(list.begin(), list.end(), [](const ControlInfo& c) { return c.id == V4L2_CID_COLORFX; });
  ASSERT_NE(effects, list.end());
  using Entries = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(effects->menu, (Entries{{0, "None"}, {1, "Sepia"}}));
}

TEST(DeviceSource, AnEnumerationThatDoesNotMoveOnEnds) {
  auto fake = std::make_shared<FakeV4l2Io>();
  fake->AddDevice(kPath, {});
  // Kept in a variable of its own as well as handed to the source, so that the query count can be
  // read afterwards.
  auto stuck = std::make_shared<StuckEnumerationIo>(fake);
  const std::unique_ptr<DeviceSource> source = MakeDeviceSourceOn(stuck, kPath, 0);
  const std::vector<ControlInfo> list = source->Controls()->List();
  // The first control once, then the repeated answer ends the walk.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, uint32_t(V4L2_CID_GAIN));
  // The first query yields the gain control, the second asks for what follows it and gets the same
  // id back, which ends the walk.
  EXPECT_EQ(stuck->queries, 2);
}

}  // namespace
}  // namespace vgrab
