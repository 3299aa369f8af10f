#include "camsim/frame_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "camsim/model_facts.h"
#include "camsim/sim_test_support.h"
#include "usb/protocol_constants.h"
#include "win/thread.h"

namespace camsim {
namespace {

struct Transfer {
  uint32_t error = 0;
  std::vector<uint8_t> bytes;
  uint64_t time_ms = 0;
};

class FrameStreamTest : public SimulatorTest {
 protected:
  // A RAW8 frame of 64 x 32 = 2048 bytes, no trailer, 40 ms apart.
  static FrameStream::Settings Raw8(uint32_t trailer = 0) {
    FrameStream::Settings s;
    s.frame.geometry = {64, 32, PixelEncoding::kRaw8, 8};
    s.frame.period_ms = 40;
    s.frame.trailer.length = trailer;
    s.frame.trailer.sequence = {.offset = 0, .from_end = false, .bytes = 4};
    return s;
  }
  // Raw8 with trigger mode at 0x0600, the pulse at 0x0601, the burst count at 0x0602,
  // the line mode at 0x0603 and the combined flag at 0x0604.
  static FrameStream::Settings Triggered() {
    FrameStream::Settings s = Raw8();
    s.frame.hold_register = 0x0600;
    s.frame.pulse_register = 0x0601;
    s.frame.burst_register = 0x0602;
    s.frame.line_mode_register = 0x0603;
    s.frame.combined_register = 0x0604;
    return s;
  }
  // Triggered, with a counting stream gate at 0x0610.
  static FrameStream::Settings CountingGate() {
    FrameStream::Settings s = Triggered();
    s.frame.gate_register = 0x0610;
    s.frame.gate_counts = true;
    return s;
  }
  void OpenCamera(const char* model = "SIMCMOS") {
    cam = sim.Plug(model);
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  }
  // The plain camera without its sensor window (writes to 0x10xx reach its registers as
  // they are, for a port to read), and stream settings of its frame description.
  FrameStream::Settings OpenPlainCamera() {
    Profile plain = *FindProfile("SIMCMOS");
    plain.window = SensorWindow::kNone;
    cam = &sim.Plug(plain);
    EXPECT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
    FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    return s;
  }
  Transfer Read(uint32_t length, uint32_t timeout_ms = 5000) {
    std::vector<uint8_t> buffer(length);
    usb::BulkRead read(buffer.data(), length);
    Transfer t;
    t.error = device->SubmitBulkRead(cam->profile().frame_endpoint, read);
    if (t.error != 0) return t;
    if (read.done.Wait(timeout_ms) != WAIT_OBJECT_0) {
      device->AbortPipe(cam->profile().frame_endpoint);
      read.done.Wait(INFINITE);
      t.error = WAIT_TIMEOUT;
      return t;
    }
    t.error = read.error;
    t.bytes.assign(buffer.begin(), buffer.begin() + read.bytes);
    t.time_ms = win::SteadyMs();
    return t;
  }
  // Reads transfers of `length` until a short one ends the frame; their sizes.
  std::vector<size_t> ReadFrame(uint32_t length, std::vector<uint8_t>* frame = nullptr) {
    std::vector<size_t> sizes;
    for (;;) {
      const Transfer t = Read(length);
      if (t.error != 0) {
        sizes.push_back(size_t(-1));
        return sizes;
      }
      sizes.push_back(t.bytes.size());
      if (frame != nullptr) frame->insert(frame->end(), t.bytes.begin(), t.bytes.end());
      if (t.bytes.size() < length) return sizes;
    }
  }
  // The open camera's profile, its geometry followed from the registers the host writes.
  FrameStream::Settings FollowingTheRegisters() const {
    FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    s.geometry_source = GeometrySource::kRegistersLenient;
    return s;
  }
  // A scrambled register write as the host sends it (token 0: no open-time check ran).
  void WriteRegisterOnWire(uint16_t reg, uint16_t value) {
    const uint16_t key = usb::protocol::RequestKey(cam->Token());
    usb::ControlSetup setup{usb::kVendorOut, 0x0B, uint16_t(value ^ key), uint16_t(reg ^ key)};
    ASSERT_EQ(device->ControlTransfer(setup, nullptr, 0, nullptr), 0u);
  }
  // An opened camera streaming RAW8 frames with a 16-byte trailer and these faults.
  std::unique_ptr<FrameStream> StartWithFaults(const StreamFaults& faults) {
    OpenCamera();
    auto stream = std::make_unique<FrameStream>(*cam, Raw8(16));
    stream->SetFaults(faults);
    stream->Start();
    return stream;
  }
  void Request(uint8_t request, uint16_t value = 0) {
    usb::ControlSetup setup{usb::kVendorOut, request, value, 0};
    ASSERT_EQ(device->ControlTransfer(setup, nullptr, 0, nullptr), 0u);
  }

  SimCamera* cam = nullptr;
  std::unique_ptr<usb::Device> device;  // closed before the stream goes
};

TEST_F(FrameStreamTest, FramesAreCutIntoTransfersWithAnEmptyOneAfterAnExactMultiple) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, Raw8());
  stream->Start();
  std::vector<uint8_t> frame;
  EXPECT_EQ(ReadFrame(512, &frame), (std::vector<size_t>{512, 512, 512, 512, 0}));
  EXPECT_EQ(frame, stream->ExpectedFrame(0, 0, 0));
  EXPECT_EQ(ReadFrame(1000), (std::vector<size_t>{1000, 1000, 48}));
  device.reset();
}

TEST_F(FrameStreamTest, TrailerCarriesTheSequenceAndFramesComeOnePeriodApart) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, Raw8(16));
  const uint64_t t0 = win::SteadyMs();
  stream->Start();
  std::vector<uint64_t> ends;
  for (uint32_t k = 0; k < 3; ++k) {
    std::vector<uint8_t> frame;
    EXPECT_EQ(ReadFrame(4096, &frame), (std::vector<size_t>{2064}));
    ASSERT_EQ(frame.size(), 2064u);
    EXPECT_EQ(frame[2048], k);  // sequence, little-endian at the trailer's start
    ends.push_back(win::SteadyMs() - t0);
  }
  EXPECT_EQ(ends, (std::vector<uint64_t>{40, 80, 120}));
  device.reset();
}

TEST_F(FrameStreamTest, CountAndTriggerDeliveryGateTheFrames) {
  OpenCamera();
  FrameStream::Settings s = Raw8();
  s.delivery = Delivery::kCount;
  s.frame_count = 2;
  {
    auto stream = std::make_unique<FrameStream>(*cam, s);
    stream->Start();
    EXPECT_EQ(ReadFrame(4096).size(), 1u);
    EXPECT_EQ(ReadFrame(4096).size(), 1u);
    EXPECT_EQ(Read(4096, 1000).error, WAIT_TIMEOUT);  // two frames and no more
    EXPECT_EQ(stream->FramesSent(), 2u);
    device.reset();
  }
  ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  s.delivery = Delivery::kTriggered;
  auto stream = std::make_unique<FrameStream>(*cam, s);
  stream->Start();
  EXPECT_EQ(Read(4096, 500).error, WAIT_TIMEOUT);
  stream->Trigger();
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 500).error, WAIT_TIMEOUT);
  device.reset();
}

// In trigger mode a software pulse counts only with the software line mode or the
// combined flag; each trigger releases the burst count; the loop count keeps frames coming.
TEST_F(FrameStreamTest, TriggerModeReleasesBurstsPerTrigger) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, Triggered());
  stream->Start();
  WriteRegisterOnWire(0x0600, 1);
  WriteRegisterOnWire(0x0602, 2);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0601, 1);  // external line mode, no combined flag: not a trigger
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0604, 1);
  WriteRegisterOnWire(0x0601, 1);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);  // the burst of two, no more
  stream->ExternalTrigger();
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0602, 0xFFFF);  // loop trigger
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  WriteRegisterOnWire(0x0600, 0);  // video: frames flow without triggers
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  device.reset();
}

// The stream gate holds frames in video mode only: in trigger mode it is closed by
// design and the triggers release frames; reopening a running stream keeps its pause.
TEST_F(FrameStreamTest, GateHoldsFramesOnlyOutsideTriggerMode) {
  OpenCamera();
  FrameStream::Settings s = Triggered();
  s.frame.gate_register = 0x0610;
  auto stream = std::make_unique<FrameStream>(*cam, s);
  EXPECT_FALSE(stream->Running());
  WriteRegisterOnWire(0x0610, 0xFFFF);  // opening the gate starts the stream
  EXPECT_TRUE(stream->Running());
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  WriteRegisterOnWire(0x0610, 0);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0602, 2);
  stream->ExternalTrigger();  // video mode: the input line does not count
  // Trigger mode with the gate still closed: each trigger releases the burst.
  WriteRegisterOnWire(0x0600, 1);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  stream->ExternalTrigger();
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  // A gate write of 0 in trigger mode neither stops nor drops a pending trigger.
  stream->ExternalTrigger();
  WriteRegisterOnWire(0x0610, 0);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  // Back in video mode the closed gate holds frames again, until it opens.
  WriteRegisterOnWire(0x0600, 0);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  Request(0x89, 1);
  WriteRegisterOnWire(0x0610, 0xFFFF);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);  // still paused
  Request(0x89, 0);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  // Closing the gate in video mode in the middle of a frame drops the rest of it.
  EXPECT_EQ(Read(1024).bytes.size(), 1024u);
  WriteRegisterOnWire(0x0610, 0);
  WriteRegisterOnWire(0x0610, 0xFFFF);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));  // whole: not the 1024 bytes left over
  // Leaving trigger mode with the gate open frees a read that already waits.
  WriteRegisterOnWire(0x0600, 1);
  std::vector<uint8_t> buffer(4096);
  usb::BulkRead waiting(buffer.data(), 4096);
  ASSERT_EQ(device->SubmitBulkRead(cam->profile().frame_endpoint, waiting), 0u);
  EXPECT_NE(waiting.done.Wait(300), WAIT_OBJECT_0);
  WriteRegisterOnWire(0x0600, 0);
  const bool freed = waiting.done.Wait(1000) == WAIT_OBJECT_0;
  if (!freed) {
    device->AbortPipe(cam->profile().frame_endpoint);
    waiting.done.Wait(INFINITE);
  }
  EXPECT_TRUE(freed);
  EXPECT_EQ(waiting.bytes, 2048u);
  device.reset();
}

// A counting gate sends as many frames as its value says and holds the rest until it is
// written again; 0xFFFF runs without end and 0 holds.
TEST_F(FrameStreamTest, ACountingGateSendsItsCountOfFrames) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, CountingGate());
  WriteRegisterOnWire(0x0610, 2);
  EXPECT_TRUE(stream->Running());
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);  // two, no more
  WriteRegisterOnWire(0x0610, 0);
  WriteRegisterOnWire(0x0610, 1);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0610, 0xFFFF);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  WriteRegisterOnWire(0x0610, 0);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  device.reset();
}

// A software trigger writes a counting gate 0 and then its count: the frame the last
// count released is read out whole, where a stop (0 after 0xFFFF) drops it.
TEST_F(FrameStreamTest, ACountingGateRearmedMidFrameSendsThatFrameWhole) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, CountingGate());
  WriteRegisterOnWire(0x0610, 1);
  const Transfer first = Read(512);
  ASSERT_EQ(first.error, 0u);
  ASSERT_EQ(first.bytes.size(), 512u);
  std::vector<uint8_t> frame = first.bytes;
  WriteRegisterOnWire(0x0610, 0);
  WriteRegisterOnWire(0x0610, 1);
  EXPECT_EQ(ReadFrame(512, &frame), (std::vector<size_t>{512, 512, 512, 0}));
  EXPECT_EQ(frame.size(), 2048u);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));  // the second count's frame
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  device.reset();
}

// A sensor board switched to trigger mode through its port holds frames like 0xEC00.
TEST_F(FrameStreamTest, PortProgrammedTriggerModeHoldsFramesToo) {
  OpenCamera();
  FrameStream::Settings s = Triggered();
  s.frame.port_register = 0x0605;
  s.frame.port_trigger_address = 0x0B;
  auto stream = std::make_unique<FrameStream>(*cam, s);
  stream->Start();
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  WriteRegisterOnWire(0x0605, 0x0B01);
  WriteRegisterOnWire(0x0602, 1);
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0603, 5);  // software line mode: the pulse triggers
  WriteRegisterOnWire(0x0601, 1);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  stream->ExternalTrigger();
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  WriteRegisterOnWire(0x0605, 0x0A00);  // another board register
  EXPECT_EQ(Read(4096, 300).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0605, 0x0B00);
  EXPECT_EQ(ReadFrame(4096), (std::vector<size_t>{2048}));
  device.reset();
}

TEST_F(FrameStreamTest, TheHostsRequestsStartPauseFlushAndStopTheStream) {
  OpenCamera();
  FrameStream stream(*cam);  // the profile's frame: 64 x 48 RAW16 + 16-byte trailer
  const uint32_t frame = uint32_t(stream.FrameBytes());
  ASSERT_EQ(frame, 64u * 48 * 2 + 16);
  EXPECT_EQ(Read(8192, 200).error, WAIT_TIMEOUT);
  WriteRegisterOnWire(0x0100, 1);
  EXPECT_TRUE(stream.Running());
  EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{6160}));
  Request(0x89, 1);  // pause
  EXPECT_EQ(Read(8192, 300).error, WAIT_TIMEOUT);
  Request(0x89, 0);
  // A flush in the middle of a frame drops the rest of it: the next frame starts whole.
  EXPECT_EQ(Read(4096).bytes.size(), 4096u);
  Request(0x2A);
  std::vector<uint8_t> next;
  EXPECT_EQ(ReadFrame(8192, &next), (std::vector<size_t>{6160}));
  EXPECT_EQ(next[6144], 2);  // frame 1 was the one cut short
  Request(0x88);  // close
  EXPECT_FALSE(stream.Running());
  device.reset();
}

TEST_F(FrameStreamTest, RegisterGeometryIsCheckedInStrictModeAndFollowedInLenientMode) {
  OpenCamera();
  FrameStream::Settings s;
  s.frame = *cam->profile().frame;
  s.geometry_source = GeometrySource::kRegistersStrict;
  {
    FrameStream stream(*cam, s);
    WriteRegisterOnWire(0x0300, 32);  // width 32, height 48: not the 64 x 48 the host expects
    WriteRegisterOnWire(0x0302, 48);
    const size_t mark = cam->trace().Mark();
    stream.Start();
    EXPECT_EQ(Read(8192, 100).error, WAIT_TIMEOUT);
    const auto withheld = cam->trace().Since(mark, OpKind::kFrameWithheld);
    ASSERT_FALSE(withheld.empty());
    EXPECT_EQ(withheld[0].value, 32u << 16 | 48u);
    EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kFrame), 0u);
    WriteRegisterOnWire(0x0300, 64);
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{6160}));
    device.reset();
  }
  ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  s.geometry_source = GeometrySource::kRegistersLenient;
  FrameStream stream(*cam, s);
  WriteRegisterOnWire(0x0300, 32);
  stream.Start();
  EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{32u * 48 * 2 + 16}));
  device.reset();
}

// Width and height registers that carry units and rows beyond those sent: the lenient
// stream sends the window less them (and never below 0 for a smaller word).
TEST_F(FrameStreamTest, WidthRegisterExtraUnitsAndHeightExtraRowsAreNotSent) {
  OpenCamera();
  FrameStream::Settings s;
  s.frame = *cam->profile().frame;
  s.frame.width_extra_units = 1;
  s.frame.height_extra_rows = 2;
  s.geometry_source = GeometrySource::kRegistersLenient;
  FrameStream stream(*cam, s);
  WriteRegisterOnWire(0x0300, 65);
  WriteRegisterOnWire(0x0302, 50);
  stream.Start();
  EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{64u * 48 * 2 + 16}));
  device.reset();
}

// A packed-samples register switches the lenient stream to 12-bit pairs in three
// bytes while it holds its value: 64 x 48 gives 32 pairs x 3 bytes x 48 rows.
TEST_F(FrameStreamTest, PackedRegisterSendsTwelveBitPairs) {
  OpenCamera();
  FrameStream::Settings s;
  s.frame = *cam->profile().frame;
  s.frame.packed_register = 0x0304;
  s.geometry_source = GeometrySource::kRegistersLenient;
  FrameStream stream(*cam, s);
  WriteRegisterOnWire(0x0300, 64);
  WriteRegisterOnWire(0x0302, 48);
  WriteRegisterOnWire(0x0304, 1);
  stream.Start();
  EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{32u * 3 * 48 + 16}));
  WriteRegisterOnWire(0x0304, 2);  // another value: the profile's samples
  std::vector<size_t> sizes = ReadFrame(8192);
  if (sizes.front() != 64u * 48 * 2 + 16) sizes = ReadFrame(8192);  // a frame begun before the write
  EXPECT_EQ(sizes, (std::vector<size_t>{64u * 48 * 2 + 16}));
  device.reset();
}

// A depth register whose other bits hold a readout path: only the masked bit picks
// two-byte samples (64 x 48 one-byte frames from the profile).
TEST_F(FrameStreamTest, AMaskedDepthRegisterIgnoresThePathCodeBesideTheDepth) {
  const struct {
    uint32_t value;
    size_t bytes;
  } cases[] = {{0, 64u * 48}, {1, 64u * 48 * 2}, {2, 64u * 48}, {3, 64u * 48 * 2}, {4, 64u * 48}, {5, 64u * 48 * 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    OpenCamera();
    FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    s.frame.geometry.encoding = PixelEncoding::kRaw8;
    s.frame.depth_register = 0x0306;
    s.frame.depth_mask = 1;
    s.geometry_source = GeometrySource::kRegistersLenient;
    FrameStream stream(*cam, s);
    WriteRegisterOnWire(0x0300, 64);
    WriteRegisterOnWire(0x0302, 48);
    WriteRegisterOnWire(0x0306, c.value);
    stream.Start();
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{c.bytes + 16}));
    device.reset();
  }
}

// A reduced readout shrinks the programmed 64 x 48 window by the code's powers of two
// (bits 0-1 the columns, 2-3 the rows, bit 4 binned or skipped alike), only while its
// switch is on.
TEST_F(FrameStreamTest, AReductionCodeShrinksTheWindowWhileItsSwitchIsOn) {
  const struct {
    uint16_t on, code;
    size_t width, height;
  } cases[] = {{0, 0x05, 64, 48}, {1, 0x00, 64, 48}, {1, 0x01, 32, 48}, {1, 0x12, 16, 48},
               {1, 0x04, 64, 24}, {1, 0x18, 64, 12}, {1, 0x1A, 16, 12}, {1, 0x09, 32, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.on << " " << c.code);
    OpenCamera();
    FrameStream::Settings s = FollowingTheRegisters();
    s.frame.reduction_switch_register = 0x0308;
    s.frame.reduction_register = 0x030A;
    FrameStream stream(*cam, s);
    for (const auto& [reg, value] : {std::pair<uint16_t, uint16_t>{0x0300, 64}, {0x0302, 48}, {0x0308, c.on},
                                     {0x030A, c.code}}) {
      WriteRegisterOnWire(reg, value);
    }
    stream.Start();
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{c.width * c.height * 2 + 16}));
    device.reset();
  }
}

// A read-mode register's listed values divide the programmed window (40 x 32 here), or
// the profile's 64 x 48 where no window registers are named, by their divisor both ways;
// any other value sends it whole.
TEST_F(FrameStreamTest, AReadModeValueDividesTheWindowOrTheWholeFrame) {
  const struct {
    bool window;
    uint16_t mode;
    size_t width, height;
  } cases[] = {{true, 0, 40, 32},   {true, 12, 20, 16},  {true, 48, 10, 8},  {true, 13, 40, 32},
               {false, 0, 64, 48},  {false, 12, 32, 24}, {false, 48, 16, 12}, {false, 4, 64, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.window ? "window, " : "whole, ") << c.mode);
    OpenCamera();
    FrameStream::Settings s = FollowingTheRegisters();
    if (!c.window) s.frame.width_register = s.frame.height_register = kNoRegister;
    s.frame.divisor_mode_register = 0x030C;
    s.frame.divisors_by_mode = {{{12, 2}, {48, 4}}};
    FrameStream stream(*cam, s);
    WriteRegisterOnWire(0x0300, 40);
    WriteRegisterOnWire(0x0302, 32);
    WriteRegisterOnWire(0x030C, c.mode);
    stream.Start();
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{c.width * c.height * 2 + 16}));
    device.reset();
  }
}

// A camera whose on-sensor controller sets the output size sends the size held in the
// variables of the state the controller is in (64 x 48 from the profile before a command
// or while the state's variables are unwritten).
TEST_F(FrameStreamTest, AControllerSendsTheOutputSizeOfTheStateItIsIn) {
  static constexpr ControllerCommand kCommands[] = {{2, 7}, {1, 3}};
  static constexpr SensorController kController = {.page_register = 0xF0, .page = 1, .address_register = 0xC6,
                                                   .data_register = 0xC8, .command_variable = 0xA103,
                                                   .state_variable = 0xA104, .commands = kCommands};
  const struct {
    uint16_t command;  // 0: none written
    bool sizes;        // the output sizes written
    size_t width, height;
  } cases[] = {{0, true, 64, 48}, {2, true, 32, 24}, {1, true, 16, 8}, {2, false, 64, 48}, {5, true, 64, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << (c.sizes ? "" : ", no sizes"));
    Profile profile = *FindProfile("SIMCMOS");
    profile.controller = &kController;
    cam = &sim.Plug(profile);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
    FrameStream::Settings s = FollowingTheRegisters();
    s.frame.width_register = s.frame.height_register = kNoRegister;
    s.frame.controller_outputs = {{{7, 0x2703, 0x2705}, {3, 0x2707, 0x2709}}};
    FrameStream stream(*cam, s);
    const auto variable = [&](uint16_t address, uint16_t value) {
      WriteRegisterOnWire(0xF0, 1);
      WriteRegisterOnWire(0xC6, address);
      WriteRegisterOnWire(0xC8, value);
    };
    if (c.sizes) {
      for (const auto& [address, value] : {std::pair<uint16_t, uint16_t>{0x2703, 32}, {0x2705, 24}, {0x2707, 16},
                                           {0x2709, 8}}) {
        variable(address, value);
      }
    }
    if (c.command != 0) variable(0xA103, c.command);
    stream.Start();
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{c.width * c.height * 2 + 16}));
    device.reset();
  }
}

// Two-byte samples carry the sensor's significant bits: the chart's white is that
// depth's full scale and its quarter-grey ground a quarter of it.
TEST_F(FrameStreamTest, TwoByteChartSamplesKeepToTheSensorsDepth) {
  const struct {
    uint8_t bits;
    uint16_t white, ground;
  } cases[] = {{14, 0x3FFF, 4096}, {16, 0xFFFF, 16384}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.bits));
    OpenCamera();
    FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    s.frame.depth_register = 0x0306;
    s.frame.depth_bits = c.bits;
    s.geometry_source = GeometrySource::kRegistersLenient;
    s.chart = true;
    s.chart_layout.mono = true;
    FrameStream stream(*cam, s);
    WriteRegisterOnWire(0x0300, 64);
    WriteRegisterOnWire(0x0302, 48);
    WriteRegisterOnWire(0x0306, 1);
    stream.Start();
    std::vector<uint8_t> frame;
    ASSERT_EQ(ReadFrame(8192, &frame), (std::vector<size_t>{64u * 48 * 2 + 16}));
    const auto at = [&](size_t x, size_t y) {
      const size_t i = (y * 64 + x) * 2;
      return uint16_t(frame[i] | frame[i + 1] << 8);
    };
    uint16_t most = 0;
    for (size_t i = 0; i < 64u * 48; ++i) most = std::max(most, at(i % 64, i / 64));
    EXPECT_EQ(most, c.white);
    EXPECT_EQ(at(4, 9), c.white) << "the marker's stem";
    EXPECT_EQ(at(0, 0), c.ground);
    device.reset();
  }
}

// Rows after the picture: sent after the profile's geometry, and counted in a
// programmed line count (48 lines programmed: a 40-row picture and its 8 rows).
TEST_F(FrameStreamTest, RowsAfterThePictureFollowItAndCountInTheProgrammedLines) {
  OpenCamera();
  FrameStream::Settings s;
  s.frame = *cam->profile().frame;
  s.frame.rows_after = 8;
  {
    FrameStream stream(*cam, s);
    stream.Start();
    EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{64u * (48 + 8) * 2 + 16}));
    device.reset();
  }
  ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
  s.geometry_source = GeometrySource::kRegistersLenient;
  FrameStream stream(*cam, s);
  WriteRegisterOnWire(0x0300, 32);
  WriteRegisterOnWire(0x0302, 48);
  stream.Start();
  EXPECT_EQ(ReadFrame(8192), (std::vector<size_t>{32u * 48 * 2 + 16}));
  device.reset();
}

// The trailer patch lands on every frame's trailer at its offset, cut at the trailer's
// end; the sequence before it is left alone.
TEST_F(FrameStreamTest, TrailerPatchOverwritesEveryFramesTrailer) {
  StreamFaults f;
  f.trailer_patch_at = 12;
  f.trailer_patch = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  const auto stream = StartWithFaults(f);
  for (uint8_t k = 0; k < 2; ++k) {
    std::vector<uint8_t> frame;
    EXPECT_EQ(ReadFrame(4096, &frame), (std::vector<size_t>{2064}));
    ASSERT_EQ(frame.size(), 2064u);
    EXPECT_EQ(frame[2048], k);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 2060, frame.end()), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  }
  device.reset();
}

// The C2630 framing, per frame size with 32768-byte transfers: an empty transfer after
// an exact multiple or a remainder off the 16384 granule, none after a remainder on it,
// and an early end splits the last data transfer.
TEST_F(FrameStreamTest, C2630FramingEndsFramesAsItsFirmwareDoes) {
  OpenCamera("SIM2630");
  struct Case {
    uint32_t height;  // width 1024, RAW8
    uint32_t early_end;
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      {96, 0, {32768, 32768, 32768, 0}},
      {96, 32, {32768, 32768, 32736, 32, 0}},
      {112, 0, {32768, 32768, 32768, 16384}},
      {112, 20, {32768, 32768, 32768, 16364, 20, 0}},
      {97, 0, {32768, 32768, 32768, 1024, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(device != nullptr || sim.backend().Open(sim.Path(*cam), device) == 0u);
    FrameStream::Settings s;
    s.frame = *cam->profile().frame;
    s.frame.geometry = {1024, c.height, PixelEncoding::kRaw8, 8};
    FrameStream stream(*cam, s);
    StreamFaults f;
    f.early_end = c.early_end;
    stream.SetFaults(f);
    stream.Start();
    std::vector<size_t> sizes;
    for (size_t i = 0; i < c.sizes.size(); ++i) sizes.push_back(Read(32768).bytes.size());
    EXPECT_EQ(sizes, c.sizes) << c.height << ", " << c.early_end;
    device.reset();
  }
}

TEST_F(FrameStreamTest, FaultsShortenStallSilenceAndGarbleAsAsked) {
  StreamFaults f;
  f.short_block_at = 1;
  f.short_by = 100;
  f.stall_at = 0;
  f.stall_count = 2;
  f.silence_at = 2;
  f.silence_ms = 700;
  f.sequence_gap = 5;
  f.corrupt_trailer = true;
  const auto stream = StartWithFaults(f);
  EXPECT_EQ(Read(1024).error, usb::kErrorStall);
  EXPECT_EQ(Read(1024).error, usb::kErrorStall);
  EXPECT_EQ(Read(1024).bytes.size(), 1024u);
  EXPECT_EQ(Read(1024).bytes.size(), 924u);  // short: the rest follows
  const uint64_t before = win::SteadyMs();
  const Transfer late = Read(1024, 5000);
  EXPECT_EQ(late.time_ms - before, 700u);
  EXPECT_EQ(late.bytes.size(), 116u);  // 2064 - 1024 - 924
  EXPECT_EQ(late.bytes[100], uint8_t(5 ^ 0xA5));  // sequence 5 (gap), garbled
  // The next frame is whole and clean again.
  std::vector<uint8_t> frame;
  EXPECT_EQ(ReadFrame(4096, &frame), (std::vector<size_t>{2064}));
  EXPECT_EQ(frame[2048], 6);
  device.reset();
}

TEST_F(FrameStreamTest, UnplugInTheMiddleOfAFrameFailsTheTransfersWithTheDeviceGone) {
  OpenCamera();
  auto stream = std::make_unique<FrameStream>(*cam, Raw8(), [this] { sim.Unplug(*cam); });
  StreamFaults f;
  f.unplug_at = 2;
  stream->SetFaults(f);
  stream->Start();
  EXPECT_EQ(Read(512).error, 0u);
  EXPECT_EQ(Read(512).error, 0u);
  EXPECT_EQ(Read(512).error, ERROR_GEN_FAILURE);
  EXPECT_EQ(Read(512).error, ERROR_GEN_FAILURE);  // now refused at submission
  bool gone = false;
  EXPECT_EQ(device->QueryDeviceGone(gone), 0u);
  EXPECT_TRUE(gone);
  device.reset();
}

// The live picture: the pattern with a bright bar whose rows move down frame by frame,
// in every wire encoding (the bar is cut on row boundaries of the encoded bytes).
TEST_F(FrameStreamTest, MovingBarCoversItsRowsOverThePatternAndMoves) {
  const FrameGeometry geometries[] = {{64, 120, PixelEncoding::kRaw8, 8},
                                      {64, 120, PixelEncoding::kRaw16, 12},
                                      {64, 120, PixelEncoding::kRaw12Packed, 12},
                                      {62, 120, PixelEncoding::kRgb888, 8}};
  OpenCamera();
  for (const FrameGeometry& g : geometries) {
    SCOPED_TRACE(int(g.encoding));
    FrameStream::Settings s = Raw8();
    s.frame.geometry = g;
    s.pattern_period = 1;
    s.moving_bar = true;
    auto stream = std::make_unique<FrameStream>(*cam, s);
    stream->Start();
    const size_t row = RowBytes(g);
    const std::vector<uint8_t> band = EncodeBand(g);
    std::vector<std::vector<uint8_t>> frames(2);
    for (uint64_t k = 0; k < 2; ++k) {
      ReadFrame(1 << 16, &frames[k]);
      std::vector<uint8_t> expected = stream->ExpectedFrame(k, k, 0);
      const auto [first, rows] = FrameStream::BarRows(k, g.height);
      EXPECT_EQ(rows, 6u);
      std::copy_n(band.begin(), size_t(rows) * row, expected.begin() + ptrdiff_t(size_t(first) * row));
      EXPECT_EQ(frames[k], expected) << "frame " << k;
    }
    EXPECT_EQ(FrameStream::BarRows(1, g.height).first, 2u);  // a sixtieth further down
    EXPECT_NE(frames[0], frames[1]);
    stream->Stop();
    stream.reset();
  }
  device.reset();
}

TEST(FrameStreamBar, BarStaysInsideThePictureAndBandsAreFullScale) {
  for (uint32_t height : {1u, 7u, 1080u}) {
    for (uint64_t k : {0u, 1u, 59u, 60u, 1000u}) {
      const auto [first, rows] = FrameStream::BarRows(k, height);
      EXPECT_LT(first, height);
      EXPECT_GE(rows, 1u);
      EXPECT_LE(first + rows, height);
    }
  }
  EXPECT_EQ(EncodeBand({2, 1, PixelEncoding::kRaw16, 12}), (std::vector<uint8_t>{0xFF, 0x0F, 0xFF, 0x0F}));
  EXPECT_EQ(EncodeBand({2, 1, PixelEncoding::kUyvy, 8}), (std::vector<uint8_t>{0x80, 0xFF, 0x80, 0xFF}));
  // Less light, a darker bar (the chroma stays grey); more saturates it.
  EXPECT_EQ(EncodeBand({2, 1, PixelEncoding::kRaw16, 12}, 0.5f), (std::vector<uint8_t>{0x00, 0x08, 0x00, 0x08}));
  EXPECT_EQ(EncodeBand({2, 1, PixelEncoding::kUyvy, 8}, 0.25f), (std::vector<uint8_t>{0x80, 0x40, 0x80, 0x40}));
  EXPECT_EQ(EncodeBand({2, 1, PixelEncoding::kRaw8, 8}, 4.0f), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(RowBytes({5, 3, PixelEncoding::kRaw12Packed, 12}), 9u);
}

// Frame length x line period at the line clock paces the frames once the host writes
// them; a new frame length reschedules the frame being exposed.
TEST_F(FrameStreamTest, PeriodFollowsTheProgrammedFrameLengthAndLinePeriod) {
  OpenCamera();
  FrameStream::Settings s = Raw8();
  s.frame.frame_length_high = 0x0500;
  s.frame.frame_length_low = 0x0600;
  s.frame.line_period_register = 0x0700;
  s.frame.line_clock_hz = 1000000;  // one tick per microsecond
  auto stream = std::make_unique<FrameStream>(*cam, s);
  EXPECT_EQ(stream->PeriodNs(), 40000000u) << "nothing programmed: the profile's period";
  WriteRegisterOnWire(0x0700, 100);  // 100 us lines
  EXPECT_EQ(stream->PeriodNs(), 40000000u) << "no frame length yet";
  WriteRegisterOnWire(0x0600, 200);  // 200 lines: 20 ms
  EXPECT_EQ(stream->PeriodNs(), 20000000u);

  const uint64_t t0 = win::SteadyMs();
  stream->Start();
  ReadFrame(4096);
  ReadFrame(4096);
  EXPECT_EQ(win::SteadyMs() - t0, 40u);
  // 0x1 << 16 lines of 40 us: 2.62144 s per frame.
  WriteRegisterOnWire(0x0700, 40);
  WriteRegisterOnWire(0x0500, 0x0001);
  WriteRegisterOnWire(0x0600, 0);
  EXPECT_EQ(stream->PeriodNs(), 2621440000u);
  const uint64_t t1 = win::SteadyMs();
  ReadFrame(4096);
  EXPECT_EQ(win::SteadyMs() - t1, 2622u);  // the stream waits whole milliseconds, rounded up
  // Back to 20 ms while the next frame is being exposed: it comes 20 ms after its start.
  win::Thread shorten;
  shorten.Start([&] {
    win::SleepMs(5);
    WriteRegisterOnWire(0x0500, 0);
    WriteRegisterOnWire(0x0600, 500);
  });
  const uint64_t t2 = win::SteadyMs();
  ReadFrame(4096);
  EXPECT_EQ(win::SteadyMs() - t2, 20u);
  shorten.Join();
  device.reset();
}

// Exposure and gain as the sensor is programmed: the exposure is the frame length less
// the shutter line, in lines of the programmed period, and the gain a code of decibel
// steps, each against its reference; the chart's ground follows and saturates. The
// shutter and gain go straight to registers here, or through the board's sensor port.
TEST_F(FrameStreamTest, TheChartFollowsTheProgrammedExposureAndGain) {
  struct Write {
    uint16_t reg, value;
  };
  const struct Case {
    const char* what;
    bool port;
    std::vector<Write> writes;
    float level;
  } cases[] = {
      {"nothing programmed: the chart as drawn", false, {}, 1.0f},
      {"the reference: 500 lines of 100 ticks", false,
       {{0x0700, 100}, {0x0600, 1000}, {0x0380, 0xF4}, {0x0381, 1}}, 1.0f},
      {"half the lines", false, {{0x0700, 100}, {0x0600, 1000}, {0x0380, 0xEE}, {0x0381, 2}}, 0.5f},
      {"the same lines, twice as long", false, {{0x0700, 200}, {0x0600, 1000}, {0x0380, 0xF4}, {0x0381, 1}}, 2.0f},
      {"a frame over 16 bits of lines", false,
       {{0x0700, 100}, {0x0500, 1}, {0x0600, 0}, {0x0380, 0}, {0x0381, 0}, {0x0382, 0x10 | 0}}, 65536.0f / 500},
      {"a shutter past the frame's end: one line", false, {{0x0700, 100}, {0x0600, 1000}, {0x0381, 4}}, 1.0f / 500},
      {"20 gain codes of 0.3 dB", false,
       {{0x0700, 100}, {0x0600, 1000}, {0x0380, 0xF4}, {0x0381, 1}, {0x0390, 20}}, 1.9953f},
      {"the gain's high bits outside its mask", false,
       {{0x0700, 100}, {0x0600, 1000}, {0x0380, 0xF4}, {0x0381, 1}, {0x0390, 20}, {0x0391, 0xF1}}, 1.9953f},
      {"through the port: a quarter", true,
       {{0x0700, 100}, {0x0600, 1000}, {0x1003, 0x806B}, {0x1003, 0x8103}}, 0.25f},
      {"through the port: gain", true,
       {{0x0700, 100}, {0x0600, 1000}, {0x1003, 0x80F4}, {0x1003, 0x8101}, {0x1003, 0x9000 | 20}}, 1.9953f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameStream::Settings s = OpenPlainCamera();
    s.geometry_source = GeometrySource::kRegistersLenient;
    s.chart = true;
    s.chart_layout.mono = true;
    s.moving_bar = true;
    ExposureForm& e = s.frame.exposure;
    e = ShutterLineExposure(Space::kRegister, 0x0500, 0x0600, 0x0700, Space::kRegister, 0x0380, 3, 0x0390, 0, 0.3f);
    if (c.port) {
      // The sensor's registers 0x0380.. behind the port 0x1000 | high byte.
      e.shutter.behind_port = e.gain.behind_port = true;
      e.sensor_port = 0x1000;
    }
    s.frame.reference_exposure_ticks = 500 * 100;
    FrameStream stream(*cam, s);
    for (const Write& w : c.writes) WriteRegisterOnWire(w.reg, w.value);
    EXPECT_NEAR(stream.ExposureLevel(), c.level, c.level * 1e-4f);
    stream.Start();
    std::vector<uint8_t> frame;
    ASSERT_EQ(ReadFrame(8192, &frame), (std::vector<size_t>{64u * 48 * 2 + 16}));
    // The ground's quarter scale in 12 bits, scaled and saturated, below the moving
    // bar, which covers the first frame's top rows in the same light (full scale at 1).
    const size_t below = 2 * 64 * FrameStream::BarRows(0, 48).second;
    const float ground = std::min(kChartGround * c.level, 1.0f) * 4095 + 0.5f;
    EXPECT_EQ(frame[below] | frame[below + 1] << 8, int(ground));
    const float bar = std::min(c.level, 1.0f) * 4095 + 0.5f;
    EXPECT_EQ(frame[0] | frame[1] << 8, int(bar)) << "the bar";
    device.reset();
    sim.Unplug(*cam);
  }
}

// The other exposure and gain forms: a timer's ticks in two registers, a count down
// from a fixed start, whole frames before a count-down (of the count-down's length or
// of their own), and the gain rules that are not decibel steps, each against the
// values at the defaults (a timer of 20000 ticks, a gain code of 16).
TEST_F(FrameStreamTest, TheTimerCountDownAndGainRulesFollowTheirRegisters) {
  struct Write {
    uint16_t reg, value;
  };
  const ProgrammedNumber timer{Space::kRegister, {{{0x0580, 16, 16}, {0x0581, 0, 16}}}};
  const ProgrammedNumber code{Space::kRegister, {{{0x0590, 0, 8}}}};
  const auto with = [](ExposureForm e, GainRule rule, float parameter, const ProgrammedNumber& gain) {
    e.gain = gain;
    e.gain_rule = rule;
    e.gain_parameter = parameter;
    return e;
  };
  ExposureForm ticks;
  ticks.length = timer;
  ExposureForm count_down;
  count_down.length_constant = 60000;
  count_down.shutter = timer;
  // Frames counted from 4 at 0x0582; the count-down's 60000 ticks run in frames of
  // 50000 where the frame has a length of its own.
  ExposureForm frames = count_down;
  frames.frames = {Space::kRegister, {{{0x0582, 0, 16}}}};
  frames.frames_offset = 4;
  ExposureForm short_frames = frames;
  short_frames.frame_constant = 50000;
  const struct Case {
    const char* what;
    ExposureForm form;
    std::vector<Write> writes;
    float level;
  } cases[] = {
      {"a timer at the reference", ticks, {{0x0581, 20000}}, 1.0f},
      {"a timer over 16 bits", ticks, {{0x0580, 1}, {0x0581, 14464}}, 4.0f},
      {"a timer not yet programmed", ticks, {}, 1.0f},
      {"counted down to a quarter", count_down, {{0x0581, 55000}}, 0.25f},
      {"counted down past its start: one tick", count_down, {{0x0580, 1}}, 1.0f / 20000},
      {"no whole frame yet", frames, {{0x0582, 4}, {0x0581, 55000}}, 0.25f},
      {"frames not yet counted: none", frames, {{0x0581, 55000}}, 0.25f},
      {"two whole frames of the count-down's length", frames, {{0x0582, 6}, {0x0581, 55000}}, 6.25f},
      {"a frame count below its offset: none", frames, {{0x0582, 3}, {0x0581, 55000}}, 0.25f},
      {"two whole frames of their own length", short_frames, {{0x0582, 6}, {0x0581, 55000}}, 5.25f},
      {"frames of their own length, none yet", short_frames, {{0x0582, 4}, {0x0581, 55000}}, 0.25f},
      {"a gain never programmed: the chart's", with(ticks, GainRule::kLinear, 0, code), {{0x0581, 20000}}, 1.0f},
      {"linear gain, twice the code", with(ticks, GainRule::kLinear, 0, code), {{0x0581, 20000}, {0x0590, 32}}, 2.0f},
      {"linear gain with an offset", with(ticks, GainRule::kLinear, 1, code), {{0x0581, 20000}, {0x0590, 50}}, 3.0f},
      {"inverse gain: half the way to 32", with(ticks, GainRule::kInverse, 32, code), {{0x0581, 20000}, {0x0590, 24}},
       2.0f},
      {"inverse gain at its full scale: the largest", with(ticks, GainRule::kInverse, 32, code),
       {{0x0581, 20000}, {0x0590, 32}}, 16.0f},
      {"reciprocal gain: a quarter of the code", with(ticks, GainRule::kReciprocal, 0, code),
       {{0x0581, 20000}, {0x0590, 4}}, 4.0f},
      {"reciprocal gain at code 0: the largest", with(ticks, GainRule::kReciprocal, 0, code),
       {{0x0581, 20000}, {0x0590, 0}}, 16.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameStream::Settings s = OpenPlainCamera();
    s.frame.exposure = c.form;
    s.frame.reference_exposure_ticks = 20000;
    s.frame.reference_gain_code = 16;
    FrameStream stream(*cam, s);
    for (const Write& w : c.writes) WriteRegisterOnWire(w.reg, w.value);
    EXPECT_NEAR(stream.ExposureLevel(), c.level, c.level * 1e-4f);
    device.reset();
    sim.Unplug(*cam);
  }
}

// What OSTREL_SIMULATE plugs streams by itself: the size the host programs, a moving
// picture, and after a re-plug again; cameras without frames and cameras plugged for
// a test's own stream get none.
TEST_F(FrameStreamTest, LiveCamerasStreamWhatTheHostProgramsAndAgainAfterAReplug) {
  setenv("OSTREL_SIMULATE", " SIM-M15B2,NOSUCH , SIMCCD", 1);
  EXPECT_EQ(sim.PlugFromEnvironment(), 2u);
  unsetenv("OSTREL_SIMULATE");
  EXPECT_EQ(sim.Stream(*sim.Plug("SIMCCD", Frames::kLive)), nullptr);
  EXPECT_EQ(sim.Stream(*sim.Plug("SIM-FOCUSER", Frames::kLive)), nullptr);
  EXPECT_EQ(sim.Stream(*sim.Plug("SIM-M15B2")), nullptr);

  cam = sim.Plug("SIM-M15B2", Frames::kLive);
  ASSERT_NE(sim.Stream(*cam), nullptr);
  const auto stream_frames = [&] {
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
    WriteRegisterOnWire(0x0800, 16);  // 64 pixels
    WriteRegisterOnWire(0x0900, 40);
    WriteRegisterOnWire(0x0100, 0xFFFF);
    std::vector<uint8_t> first, second;
    EXPECT_EQ(ReadFrame(1 << 16, &first), (std::vector<size_t>{64 * 40 + 68}));
    EXPECT_EQ(ReadFrame(1 << 16, &second), (std::vector<size_t>{64 * 40 + 68}));
    first.resize(64 * 40);
    second.resize(64 * 40);
    EXPECT_NE(first, second) << "the picture does not move";
  };
  stream_frames();
  ASSERT_TRUE(sim.Unplug(*cam));
  EXPECT_NE(Read(1 << 16).error, 0u);
  device.reset();
  ASSERT_TRUE(sim.PlugBack(*cam));
  stream_frames();
  device.reset();
}

}  // namespace
}  // namespace camsim
