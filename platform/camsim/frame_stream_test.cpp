#include "camsim/frame_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "camsim/sim_test_support.h"
#include "usb/protocol_constants.h"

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
  void OpenCamera(const char* model = "SIMCMOS") {
    cam = sim.Plug(model);
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(sim.backend().Open(sim.Path(*cam), device), 0u);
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

}  // namespace
}  // namespace camsim
