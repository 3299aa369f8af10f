// The GenTL device part and its stream engine against the simulated producer, on the
// virtual clock: the interface semaphore at open, the CoaXPress commands, announcing
// and queueing front buffers, failed starts, a pulled cable, hostile events and the
// frame grabber's device module.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "base/config/implcfg.h"
#include "catalogue/trace_capture.h"
#include "device/camera/front_buffer.h"
#include "gentl/gentl_test_support.h"
#include "gentl/gentl_transport.h"
#include "gentl/tl_impl.h"
#include "gentl/tl_mngr.h"
#include "win/virtual_clock.h"

namespace ostrel {
namespace {

using gentlsim::Producer;
using testing::CommandCamera;
using testing::GentlCamera;
using testing::ProducerCopy;

// This is 3072 bytes, used alike for the storage, the announced size and the simulated frames, so
// a filled buffer holds one whole frame.
constexpr uint32_t kFrameBytes = 64 * 48;

// Front buffers as the camera object hands them out: a free pool, the delivered frame
// counters, and hand-back of each delivered buffer when asked.
struct Buffers {
  // The outer vector gets its final size before any address is taken and is not resized later, so
  // the data pointers in the front buffers stay valid. At the start every buffer is in the free
  // pool.
  explicit Buffers(size_t count) : storage(count, std::vector<uint8_t>(kFrameBytes)), fronts(count) {
    for (size_t i = 0; i < count; ++i) {
      fronts[i].data = storage[i].data();
      fronts[i].capacity = kFrameBytes;
      free.push_back(&fronts[i]);
    }
  }
  // Claims a buffer by taking it out of the pool. A buffer that was already delivered and not
  // given back is missing there and yields null, which the transport reads as "not free".
  FrontBufferSupplier Supplier() {
    return [this](FrontBuffer* given) -> FrontBuffer* {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = std::find(free.begin(), free.end(), given);
      if (it == free.end()) return nullptr;
      free.erase(it);
      return given;
    };
  }
  // Runs on the stream's event thread while the test reads the results, hence the mutex. A buffer
  // reported as not ok is neither counted nor returned to the pool.
  FrontBufferReceiver Receiver() {
    return [this](FrontBuffer* b, bool ok) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (!ok) return;
        uint32_t counter;
        std::memcpy(&counter, b->data, 4);
        counters.push_back(counter);
        // The buffer must be free again before the callback below queues it, or its next delivery
        // would be dropped as not free.
        if (!keep_delivered) free.push_back(b);
      }
      // Called with the mutex released, because the callback may come back to this object and
      // std::mutex cannot be locked twice by one thread.
      if (hand_back) hand_back(b);
      delivered.Set();
    };
  }
  size_t Delivered() {
    std::lock_guard<std::mutex> lock(mutex);
    return counters.size();
  }

  std::vector<std::vector<uint8_t>> storage;
  std::vector<FrontBuffer> fronts;
  std::mutex mutex;
  std::deque<FrontBuffer*> free;
  std::vector<uint32_t> counters;
  std::function<void(FrontBuffer*)> hand_back;
  bool keep_delivered = false;  // delivered buffers stay with the "pipeline"
  // Several deliveries may collapse into one wake-up, so tests that need a number of frames check
  // Delivered() in a loop instead of counting waits.
  win::Event delivered{win::Event::ResetMode::kAuto};
};

// Adds a second pixel format and a tap geometry enumeration to the plain camera, giving a frame
// grabber start something to copy to the device module.
pcisim::CameraDescription TapCamera(const std::string& serial) {
  pcisim::CameraDescription c = GentlCamera(serial);
  c.pixel_formats = {"Mono8", "Mono12"};
  c.extra = {{.tag = "Enumeration", .name = "DeviceTapGeometry", .address = 0x30000, .length = 4,
              .children = "<EnumEntry Name=\"Geometry_1X_1Y\"><Value>0</Value></EnumEntry>"
                          "<EnumEntry Name=\"Geometry_1X2_1Y\"><Value>1</Value></EnumEntry>"}};
  return c;
}

// The port writes of a start of a frame-grabber device "G1" with a region set.
class GentlCameraTest : public ::testing::Test {
 protected:
  // X1 and X2 share the CoaXPress interface while L1 sits alone on the Camera Link one, which lets
  // tests tell a busy interface from a free one. The simulator attaches to the copied producer
  // file, so the path has to be built first.
  explicit GentlCameraTest(const std::string& producer_name = "camera.cti")
      : path_(ProducerCopy(producer_name)), sim_(path_) {
    sim_.AddInterface("cxp", "CXP");
    sim_.AddInterface("cl", "CL");
    sim_.AddDevice("cxp", "X1", CommandCamera("S1"));
    sim_.AddDevice("cxp", "X2", CommandCamera("S2"));
    sim_.AddDevice("cl", "L1", CommandCamera("S3"));
  }
  // The reset runs in the destructor body, while the simulator and the virtual clock still exist
  // as members. The parts are locals of the tests and are gone by then.
  ~GentlCameraTest() override { ResetGentlForTesting(); }
  // Devices must be added to the simulator before this call: it returns once the manager has
  // counted a first round, and Part() then looks its cameras up in the manager.
  void StartTransport() {
    const char* paths[] = {path_.c_str(), nullptr};
    ASSERT_EQ(DllInitTL(paths, nullptr, nullptr), 0);
    while (TLManager()->rounds() < 1) win::SleepMs(100);
  }
  // Builds a camera part for an id such as "^0^X1". An unknown id fails the test and returns null.
  // The part gets a raw pointer to its configuration, so the fixture owns that and outlives the
  // part.
  std::unique_ptr<TLImpl> Part(const std::string& id) {
    std::shared_ptr<TLCam> cam = TLManager()->FindTLCam(id);
    EXPECT_NE(cam, nullptr) << id;
    if (!cam) return nullptr;
    configs_.push_back(std::make_unique<Implcfg>("GentlCamera", ""));
    auto part = std::make_unique<TLImpl>(cam, cam->record, configs_.back().get());
    // Stream failures are reported from the event thread, so the list of codes has its own mutex.
    part->Cam::m_event_sink = [this](uint32_t code, uint32_t, const void*) {
      std::lock_guard<std::mutex> lock(events_mutex_);
      events_.push_back(code);
    };
    return part;
  }
  // Index of the first log line that begins with `prefix`, or -1.
  static long LineOf(const std::vector<std::string>& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) return long(i);
    return -1;
  }
  // Splits the simulator's log at newlines: "a\nb" gives "a" and "b", and "a\n" gives just "a",
  // because the loop ends when the position reaches the size.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    std::string log = sim_.Log();
    for (size_t at = 0; at < log.size();) {
      const size_t end = log.find('\n', at);
      // Without a closing newline the length is huge, and substr cuts it to what is left.
      out.push_back(log.substr(at, end - at));
      at = end == std::string::npos ? log.size() : end + 1;
    }
    return out;
  }
  std::vector<std::string> WritesOfAFrameGrabberStart();
  std::vector<uint32_t> Events() {
    std::lock_guard<std::mutex> lock(events_mutex_);
    return events_;
  }

  win::VirtualClockScope clock_;
  std::string path_;
  Producer sim_;
  std::vector<std::unique_ptr<Implcfg>> configs_;
  std::mutex events_mutex_;
  std::vector<uint32_t> events_;
};

// The interface belongs to one open camera at a time. X2 has to wait for X1 and gives up after the
// wait limit, while L1 on the other interface opens at once.
TEST_F(GentlCameraTest, ASecondCameraOfAnOpenInterfaceIsRefusedAfterThreeSeconds) {
  StartTransport();
  Buffers buffers(2);
  auto first = Part("^0^X1");
  auto second = Part("^0^X2");
  auto other = Part("^0^L1");
  ASSERT_EQ(first->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  EXPECT_EQ(sim_.Calls("IFOpenDevice").back(), "IFOpenDevice id=X1 access=4");
  const uint64_t start = win::SteadyMs();
  // This is the HRESULT form of the Windows error ERROR_BUSY, 170 or 0xAA.
  EXPECT_EQ(uint32_t(second->OpenCam(buffers.Supplier(), buffers.Receiver())), 0x800700AAu);
  EXPECT_GE(win::SteadyMs() - start, 3000u);
  EXPECT_EQ(other->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK) << "another interface";
  first->CloseCam();
  EXPECT_EQ(second->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK) << "the interface was given back";
}

// Runs the same start and stop on both kinds of interface. The order of the log lines proves the
// order of the producer calls, and the Camera Link camera must get no command although its
// description offers one.
TEST_F(GentlCameraTest, CoaXPressStartsAndStopsByCommand) {
  StartTransport();
  for (const char* id : {"^0^X1", "^0^L1"}) {
    const bool cxp = std::string(id) == "^0^X1";
    Buffers buffers(2);
    auto part = Part(id);
    ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
    sim_.ClearLog();
    EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), 1) << id;
    EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
    const auto lines = LogLines();
    // Adding 3 to the pointer skips "^0^" and leaves the device name, as the simulator logs it.
    const long start = LineOf(lines, "GCWritePort device=" + std::string(id + 3) + " port=remote address=0x20000 ");
    const long stop = LineOf(lines, "GCWritePort device=" + std::string(id + 3) + " port=remote address=0x20004 ");
    const long open = LineOf(lines, "DevOpenDataStream");
    const long kill = LineOf(lines, "DSStopAcquisition flags=1");
    ASSERT_GE(open, 0) << id;
    ASSERT_GE(kill, 0) << id;
    if (cxp) {
      EXPECT_GE(start, 0);
      EXPECT_LT(start, open) << "the command comes before the stream opens";
      EXPECT_GE(stop, 0);
    } else {
      EXPECT_EQ(start, -1);
      EXPECT_EQ(stop, -1);
    }
    part->CloseCam();
  }
}

// This camera's description lacks the start command. The error of the command write is returned
// before an engine is made, so nothing is stored and no stream has to be undone.
TEST_F(GentlCameraTest, ACoaXPressCameraWithoutTheCommandDoesNotStart) {
  sim_.AddDevice("cxp", "X3", GentlCamera("S4"));
  StartTransport();
  Buffers buffers(2);
  auto part = Part("^0^X3");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  sim_.ClearLog();
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), E_NOTIMPL);
  EXPECT_TRUE(sim_.Calls("DevOpenDataStream").empty()) << "refused before any stream opens";
  EXPECT_EQ(part->engine(), nullptr);
}

// The user pointer is the address of the FrontBuffer itself, not of its pixels, since that is what
// the event thread gets back. The producer's handle is kept in transport_value and used for
// queueing.
TEST_F(GentlCameraTest, EightBuffersAreAnnouncedWithTheirAddresses) {
  StartTransport();
  Buffers buffers(8);
  auto part = Part("^0^X1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  sim_.ClearLog();
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 8), 1);
  const auto announced = sim_.Calls("DSAnnounceBuffer");
  const auto queued = sim_.Calls("DSQueueBuffer");
  ASSERT_EQ(announced.size(), 8u);
  ASSERT_EQ(queued.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    char user[64];
    std::snprintf(user, sizeof user, "user=%p size=%u", static_cast<void*>(&buffers.fronts[i]), kFrameBytes);
    EXPECT_EQ(announced[i], "DSAnnounceBuffer " + std::string(user));
    char handle[48];
    std::snprintf(handle, sizeof handle, "handle=%p", reinterpret_cast<void*>(buffers.fronts[i].transport_value));
    EXPECT_EQ(queued[i], "DSQueueBuffer " + std::string(handle)) << "the stored producer handle";
  }
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
}

// A failed engine stays in place and keeps answering its status, so repeated start calls do not
// reach the producer. A stop removes it, closes the stream it had opened and makes a new start
// possible.
TEST_F(GentlCameraTest, AFailedStartAnswersItsCodeUntilStopped) {
  StartTransport();
  Buffers buffers(4);
  auto part = Part("^0^L1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  // Two announcements succeed and the third fails, which is why three calls are counted although
  // four buffers were given.
  sim_.Fail("DSAnnounceBuffer", 2, GC_ERR_INVALID_BUFFER);
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 4), E_INVALIDARG);
  EXPECT_EQ(sim_.Calls("DSAnnounceBuffer").size(), 3u);
  sim_.ClearLog();
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 4), E_INVALIDARG);
  EXPECT_EQ(sim_.Log(), "") << "no producer call";
  sim_.Fail("DSAnnounceBuffer", 0, 0);
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
  EXPECT_EQ(sim_.Calls("DSClose").size(), 1u);
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 4), 1) << "a new start after the stop";
}

// Ten frames pass through three buffers, which works only if each delivered buffer is queued again
// by its stored handle.
TEST_F(GentlCameraTest, FramesArriveInOrderAndAreHandedBackByTheirHandles) {
  StartTransport();
  sim_.SetFrame("X1", std::vector<uint8_t>(kFrameBytes, 0x5A), 10);
  Buffers buffers(3);
  auto part = Part("^0^X1");
  // Both are shared with the event thread, where the hand-back callback runs.
  std::atomic<bool> streaming{true};
  std::atomic<int> failed_requeues{0};
  buffers.hand_back = [&](FrontBuffer* b) {
    // Once the stop began a hand-back may find the engine gone: only earlier ones count.
    const HRESULT hr = part->RequeueBuffers(&b, 1);
    if (streaming && hr != S_OK) ++failed_requeues;
  };
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_EQ(part->EnableAcquisition(buffers.fronts.data(), 3), 1);
  while (buffers.Delivered() < 10) buffers.delivered.Wait(1000);
  streaming = false;
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
  EXPECT_EQ(failed_requeues.load(), 0);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(buffers.counters[i], i) << "the producer's frame counter";
  // The first four bytes of a frame hold the counter, so byte 4 is the first one that still shows
  // the fill pattern.
  EXPECT_EQ(buffers.storage[0][4], 0x5A);
  EXPECT_GE(sim_.Calls("DSQueueBuffer").size(), 13u) << "3 at the start and one per frame";
  // The missing engine is checked before the arguments are read, so a null list with count 0 still
  // answers E_UNEXPECTED.
  EXPECT_EQ(uint32_t(part->RequeueBuffers(nullptr, 0)), 0x8000FFFFu) << "no engine after the stop";
}

// Flag 0x40 selects the trace line with the position fields. The sequence number 7 set here must
// be replaced by 0 on arrival, while the position fields have to survive.
TEST_F(GentlCameraTest, TheVerboseTraceShowsThePositionHeader) {
  TraceCapture trace;
  g_private_flag = kFlagLevelVerbose;
  StartTransport();
  sim_.SetFrame("X1", std::vector<uint8_t>(kFrameBytes, 1), 10);
  Buffers buffers(1);
  buffers.hand_back = [](FrontBuffer*) {};
  FrameInfo& info = buffers.fronts[0].info;
  info.flag = 0x40;
  info.seq = 7;
  info.utcstart = 1704067200ull * 1000000000ull + 123456789;  // 2024-01-01 00:00:00.123456789
  // This lies beyond the year 10000, so the trace prints the plain number 18446744073709551615
  // instead of a date.
  info.utcend = ~0ull;
  // Coordinates are stored in millionths and the altitude in thousandths: -1500000 prints as
  // -1.500000 and 2500 as 2.500.
  info.longitude = -1500000;
  info.altitude = 2500;
  info.satellites = 9;
  auto part = Part("^0^X1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_EQ(part->EnableAcquisition(buffers.fronts.data(), 1), 1);
  while (buffers.Delivered() < 1) buffers.delivered.Wait(1000);
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
  // The library numbers the producer's frames itself (the first is 0) and times them.
  EXPECT_TRUE(trace.Contains("onframe: seq = 0, ts = "));
  EXPECT_TRUE(trace.Contains(", utcstart = 20240101T00:00:00.123.456.789, utcend = "
                             "18446744073709551615, longitude = -1.500000, latitude = 0.000000, altitude = 2.500, "
                             "satellite = 9"));
}

// The failed event wait ends the loop, which reports the failure once on its way out. The engine's
// status still says the start succeeded, so a further start call answers 1 until the stop.
TEST_F(GentlCameraTest, APulledCableRaisesTheEventOnceAndEndsTheThread) {
  StartTransport();
  sim_.SetFrame("X1", std::vector<uint8_t>(kFrameBytes, 1), 10);
  Buffers buffers(2);
  buffers.hand_back = [&](FrontBuffer*) {};
  auto part = Part("^0^X1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), 1);
  sim_.PullCable("X1");
  // This reference keeps the engine alive past the stop. Being declared after the part, it is
  // dropped first, so the stream closes before the part closes the device.
  const std::shared_ptr<TLEng> engine = part->engine();
  while (engine->thread_running()) win::SleepMs(10);
  // Half a second more would reveal a second event.
  win::SleepMs(500);
  EXPECT_EQ(Events(), (std::vector<uint32_t>{0x81}));
  EXPECT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), 1) << "the engine stays until the stop";
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
}

// The injected user pointer is a valid address that was never announced. The loop must report it
// and go on waiting, without passing it to the frame sink.
TEST_F(GentlCameraTest, AnEventNamingAnUnknownBufferIsIgnored) {
  TraceCapture trace;
  StartTransport();
  sim_.SetFrame("X1", std::vector<uint8_t>(kFrameBytes, 1), 1000000);  // no real frame comes
  Buffers buffers(2);
  auto part = Part("^0^X1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), 1);
  uint8_t stranger[64] = {};
  sim_.InjectEvent("X1", stranger);
  win::SleepMs(500);
  EXPECT_TRUE(trace.Contains("loop: unknown buffer"));
  EXPECT_EQ(buffers.Delivered(), 0u);
  EXPECT_TRUE(part->engine()->thread_running());
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
}

// The first event takes buffer 0 out of the free pool and nothing puts it back. The second event
// then finds it missing, so it is traced and dropped instead of delivered.
TEST_F(GentlCameraTest, ABufferDeliveredTwiceIsQueuedOnce) {
  TraceCapture trace;
  StartTransport();
  sim_.SetFrame("X1", std::vector<uint8_t>(kFrameBytes, 1), 1000000);  // no real frame comes
  Buffers buffers(2);
  buffers.keep_delivered = true;
  auto part = Part("^0^X1");
  ASSERT_EQ(part->OpenCam(buffers.Supplier(), buffers.Receiver()), S_OK);
  ASSERT_EQ(part->EnableAcquisition(buffers.fronts.data(), 2), 1);
  sim_.InjectEvent("X1", &buffers.fronts[0]);
  // Lets the first delivery finish before the same buffer is injected again.
  buffers.delivered.Wait(1000);
  sim_.InjectEvent("X1", &buffers.fronts[0]);  // still held downstream
  win::SleepMs(500);
  EXPECT_EQ(buffers.Delivered(), 1u);
  EXPECT_TRUE(trace.Contains("onframe: buffer not free"));
  EXPECT_EQ(part->EnableAcquisition(nullptr, 0), S_OK);
}

// Differs from the base fixture in nothing but the file name of the producer copy, which decides
// whether device module writes are made.
class GentlFrameGrabberTest : public GentlCameraTest {
 protected:
  GentlFrameGrabberTest() : GentlCameraTest("TLActiveSiliconCamera.cti") {}
};

// Returns the port writes made by InitAfterOpen alone, since the log is cleared after the open and
// the region change. The device is added before the transport starts so that it is found. An empty
// list means the open failed.
std::vector<std::string> GentlCameraTest::WritesOfAFrameGrabberStart() {
  sim_.AddFrameGrabberDevice("cl", "G1", TapCamera("S9"));
  StartTransport();
  Buffers buffers(2);
  auto part = Part("^0^G1");
  if (part == nullptr || part->OpenCam(buffers.Supplier(), buffers.Receiver()) != S_OK) return {};
  part->Cam::SetRoi({0, 0, 32, 16});
  sim_.ClearLog();
  EXPECT_EQ(part->InitAfterOpen(), S_OK);
  return sim_.Calls("GCWritePort");
}

TEST_F(GentlFrameGrabberTest, GeometryAndTapsReachTheDeviceModule) {
  const auto writes = WritesOfAFrameGrabberStart();
  // The region's width of 32 is 0x20, logged as the little-endian bytes 20 00 00 00.
  EXPECT_NE(LineOf(writes, "GCWritePort device=G1 port=module address=0x40000 data=20000000"), -1)
      << ::testing::PrintToString(writes);
  EXPECT_NE(LineOf(writes, "GCWritePort device=G1 port=module address=0x40008 "), -1) << "the tap geometry";
}

TEST_F(GentlCameraTest, OtherProducersWriteNothingToTheDeviceModule) {
  const auto writes = WritesOfAFrameGrabberStart();
  // Proves that the start wrote something, so the missing module writes below are not just the
  // result of a failed open.
  EXPECT_NE(LineOf(writes, "GCWritePort device=G1 port=remote"), -1);
  EXPECT_EQ(LineOf(writes, "GCWritePort device=G1 port=module"), -1);
}

}  // namespace
}  // namespace ostrel
