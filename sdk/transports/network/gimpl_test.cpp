// The network camera's device part against the command channel on the virtual
// clock: its slots where the camera object calls them, the sensor start's trigger
// settings, the frame path from packets to the camera object's receiver, and what
// the part answers once its connection is gone.
#include "network/gimpl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/config/implcfg.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/trace_capture.h"
#include "device/camera/front_buffer.h"
#include "network/impl_g.h"
#include "network/model_from_description.h"
#include "network/testing/device_part_harness.h"

namespace ostrel {
namespace {

using testing::DevicePart;
using testing::Part;
using testing::Sent;
using testing::VtableIndex;

TEST(NetworkCameraSlots, TheObjectAndItsPartServeTheirSlots) {
  // The camera object's own three (BaseImpl's 193 to 195).
  EXPECT_EQ(VtableIndex(&ImplG::DeleteObject), 193);
  EXPECT_EQ(VtableIndex(&ImplG::StartCamera), 194);
  EXPECT_EQ(VtableIndex(&ImplG::StopCamera), 195);
  // The part's Cam slots: slot s at vtable index s + 1 (the destructor takes two).
  struct Slot {
    int slot;
    const char* name;
    ptrdiff_t index;
  };
#define GSLOT(n, name) Slot{n, #name, VtableIndex(&GImpl::name)}
  const Slot slots[] = {
      GSLOT(2, bWriteRoi),          GSLOT(4, IsOpen),           GSLOT(5, OpenCam),
      GSLOT(7, CloseCam),           GSLOT(8, EnableAcquisition), GSLOT(9, RequeueBuffers),
      GSLOT(10, InterruptGrab),     GSLOT(11, DeviceReset),     GSLOT(12, IspEn),
      GSLOT(13, SetExpoTimeInternal), GSLOT(14, SetExpoGainInternal), GSLOT(15, SetExpoBothInternal),
      GSLOT(16, SetSpeedInternal),  GSLOT(18, ReadDefectList),  GSLOT(19, StartSensor),
      GSLOT(22, SetTriggerMode),    GSLOT(23, SoftwareTrigger), GSLOT(25, AlignRoi),
      GSLOT(26, SetLedState),       GSLOT(27, ReadEEPROM),      GSLOT(28, WriteEEPROM),
      GSLOT(29, GetEepromSize),     GSLOT(41, IspSetWB),        GSLOT(42, IspSetBB),
      GSLOT(43, IspSetMatrix),      GSLOT(44, IspSetAWBRect),   GSLOT(45, IspSetAERect),
      GSLOT(46, IspSetABBRect),     GSLOT(47, IspSetGamma),     GSLOT(48, Pause),
      GSLOT(49, DdrFlush),          GSLOT(50, SetRealtime),     GSLOT(69, SetSequencerNumber),
      GSLOT(74, GetHwEvent),        GSLOT(75, EnableHwEvent),   GSLOT(76, SetTestPattern),
      GSLOT(125, ReadNamedValue),
  };
#undef GSLOT
  for (const Slot& s : slots) EXPECT_EQ(s.index, s.slot + 1) << s.name;
}

TEST_F(DevicePart, TheConstructionTakesTheDescriptionsDefaults) {
  EXPECT_STREQ(part_->m_serial, "SN42");
  EXPECT_EQ(part_->m_serial_length, 4);
  EXPECT_EQ(part_->m_init_wb_gain, (std::array<uint32_t, 3>{300, 256, 400}));
  EXPECT_EQ(part_->trigger_source_.load(), 255) << "no trigger source yet";
  EXPECT_EQ(part_->wait_percent_override_.load(), -1);
}

TEST_F(DevicePart, TheSensorStartSendsTheTriggerSettingsThenEndsThePause) {
  part_->trigger_source_ = 3;
  part_->m_trigger_mode = 2;
  EXPECT_EQ(Run([&] { return part_->SensorStart(0); }), 0);
  ASSERT_EQ(Puts(), (std::vector<uint32_t>{8232, 8286, 8309, 8}));
  const std::vector<Sent> puts = PutsSent();
  EXPECT_EQ(puts[0].val0(), 2u);
  EXPECT_EQ(puts[1].val0(), 3u) << "the cached trigger source";
  EXPECT_EQ(puts[2].val0(), 0u);
  EXPECT_EQ(puts[3].val0(), 0u);

  // In software trigger mode the source is not sent.
  part_->m_trigger_mode = 1;
  part_->m_mixed_trigger = 1;
  EXPECT_EQ(Run([&] { return part_->SensorStart(0); }), 0);
  ASSERT_EQ(Puts(4), (std::vector<uint32_t>{8232, 8309, 8}));
  EXPECT_EQ(PutsSent(4)[1].val0(), 1u) << "software trigger always";
}

TEST_F(DevicePart, TheTriggerSourceWrittenThroughTheIoLinesIsSentAgainInTriggerMode) {
  CIo& io = *part_;
  EXPECT_EQ(Run([&] { return io.IoControl(2, 14, 0x103, nullptr); }), 0);
  EXPECT_EQ(part_->trigger_source_.load(), 3) << "the low 8 bits";
  ASSERT_EQ(Puts(), (std::vector<uint32_t>{8286}));
  EXPECT_EQ(PutsSent()[0].val0(), 2u) << "the line";
  EXPECT_EQ(PutsSent()[0].val1(), 0x103u);
  // The camera object stores the mode in the Cam base, then asks for the settings.
  part_->m_trigger_mode = 2;
  EXPECT_EQ(Run([&] {
              part_->SetTriggerMode(2);
              return 0;
            }),
            0);
  ASSERT_EQ(Puts(1), (std::vector<uint32_t>{8232, 8286, 8309}));
  EXPECT_EQ(PutsSent(1)[0].val0(), 2u);
  EXPECT_EQ(PutsSent(1)[1].val0(), 3u) << "the cached source alone";
  EXPECT_EQ(io.IoControl(0, 23, 0, nullptr), E_INVALIDARG) << "a code outside the table";
}

TEST_F(DevicePart, WithoutItsConnectionThePartSendsNothingAndAnswersUnexpected) {
  EXPECT_EQ(Run([&] {
              part_->CloseCam();
              return 0;
            }),
            0);
  const size_t closed = PutsSent().size();
  EXPECT_EQ(part_->channel(), nullptr);
  EXPECT_EQ(part_->description(), nullptr);
  EXPECT_EQ(part_->SensorStart(0), E_UNEXPECTED) << "after the pipeline step and the trigger settings";
  EXPECT_EQ(part_->EnableAcquisition(nullptr, 0), E_UNEXPECTED);
  EXPECT_EQ(part_->RequeueBuffers(nullptr, 0), E_UNEXPECTED);
  EXPECT_EQ(part_->OpenCam({}, {}), E_UNEXPECTED);
  EXPECT_FALSE(part_->InterruptGrab(true));
  EXPECT_EQ(part_->SensorStop(), S_OK);
  EXPECT_EQ(part_->DeviceReset(), E_UNEXPECTED);
  uint8_t stat[64];
  EXPECT_EQ(part_->ReadNamedValue("stat", stat, 0), E_UNEXPECTED);
  EXPECT_TRUE(Puts(closed).empty());
}

// Front buffers as the camera object hands them out, and what comes back.
struct Buffers {
  explicit Buffers(uint32_t count) : store(count, 0) { store.Init(count, 4096, {}); }
  FrontBufferSupplier supplier() {
    return [this](FrontBuffer* given) { return given != nullptr ? store.Claim(given) : store.TakeFree(); };
  }
  FrontBufferReceiver receiver() {
    return [this](FrontBuffer* b, bool ok) {
      (ok ? delivered : refused).push_back(b);
      if (!ok) store.Return(b);
    };
  }
  FrontBufferStore store;
  std::vector<FrontBuffer*> delivered, refused;
};

// One frame of the description's first resolution (64 x 16 RAW8) and `trailer`
// bytes, in packets of `payload` bytes.
struct PacketFrame {
  PacketFrame(uint32_t trailer, uint32_t payload, uint32_t seq, uint64_t ticks) : bytes(64 * 16 + trailer) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13);
    if (trailer >= 16) {
      StoreU32(&bytes[bytes.size() - 4], seq);
      StoreU32(&bytes[bytes.size() - 16], uint32_t(ticks));
      StoreU32(&bytes[bytes.size() - 12], uint32_t(ticks >> 32));
    }
    for (size_t at = 0; at < bytes.size(); at += payload) {
      GPkt p{};
      p.payload = &bytes[at];
      p.length = uint32_t(std::min<size_t>(payload, bytes.size() - at));
      packets.push_back(p);
    }
    for (GPkt& p : packets) pointers.push_back(&p);
  }
  std::vector<uint8_t> bytes;
  std::vector<GPkt> packets;
  std::vector<GPkt*> pointers;
};

TEST_F(DevicePart, PacketFramesAreCheckedCopiedAndReadForTheirTrailer) {
  Buffers buffers(2);
  part_->m_pixel_format = 0;
  // The harness holds the session already: the open answers busy, and the callbacks
  // stay stored.
  EXPECT_EQ(part_->OpenCam(buffers.supplier(), buffers.receiver()), int32_t(0x800700AAu));

  PacketFrame good(16, 300, 77, 12345);
  part_->OnPackets(good.pointers.data(), uint32_t(good.pointers.size()));
  ASSERT_EQ(buffers.delivered.size(), 1u);
  const FrontBuffer& b = *buffers.delivered[0];
  EXPECT_EQ(b.filled, good.bytes.size()) << "image and trailer";
  EXPECT_EQ(0, std::memcmp(b.data, good.bytes.data(), good.bytes.size()));
  EXPECT_EQ(b.info.seq, 77u);
  EXPECT_EQ(b.info.timestamp, 1234u) << "ticks over tsclock";
  EXPECT_EQ(b.info.flag, 0x3u);
  EXPECT_EQ(b.pixel_format, 0);
  EXPECT_FALSE(b.cropped);

  // Without a trailer nothing is read from the image; 10 bytes short is refused.
  PacketFrame bare(0, 300, 0, 0);
  part_->OnPackets(bare.pointers.data(), uint32_t(bare.pointers.size()));
  ASSERT_EQ(buffers.delivered.size(), 2u);
  EXPECT_EQ(buffers.delivered[1]->info.flag, 0u);
  {
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    PacketFrame whole(0, 300, 0, 0);
    whole.packets.back().length -= 10;
    buffers.store.Return(buffers.delivered[0]);
    part_->OnPackets(whole.pointers.data(), uint32_t(whole.pointers.size()));
    EXPECT_EQ(buffers.refused.size(), 1u);
    EXPECT_TRUE(trace.Contains("fix_extrabytes: bad length"));
  }

  // A frame's line only with the verbose bit, with the values the trailer gave.
  for (const uint32_t mask : {kFlagLevelNormal, kFlagLevelNormal | kFlagLevelVerbose}) {
    TraceCapture trace;
    g_private_flag = mask;
    buffers.store.Return(buffers.delivered.back());
    PacketFrame logged(16, 300, 79, 500);
    part_->OnPackets(logged.pointers.data(), uint32_t(logged.pointers.size()));
    const bool verbose = (mask & kFlagLevelVerbose) != 0;
    EXPECT_EQ(trace.Contains("onframe: len = 1040, seq = 79, ts = 50"), verbose) << mask;
    EXPECT_EQ(trace.Contains("onframe"), verbose) << mask;
  }

  // No free buffer: the frame is lost and nothing else happens.
  PacketFrame lost(16, 300, 78, 0);
  part_->OnPackets(lost.pointers.data(), uint32_t(lost.pointers.size()));  // takes the last free one
  const size_t before = buffers.delivered.size() + buffers.refused.size();
  part_->OnPackets(lost.pointers.data(), uint32_t(lost.pointers.size()));
  EXPECT_EQ(buffers.delivered.size() + buffers.refused.size(), before);
}

// Level-2 driver reports name the camera object's own buffers: only a buffer it holds
// free becomes a frame; a report of one it already handed on, or of a buffer it never
// had, would queue a buffer twice or write foreign memory, and is dropped.
TEST_F(DevicePart, DriverFramesComeOnlyFromBuffersTheCameraObjectHoldsFree) {
  Buffers buffers(2);
  part_->m_pixel_format = 0;
  EXPECT_EQ(part_->OpenCam(buffers.supplier(), buffers.receiver()), int32_t(0x800700AAu));
  FrontBuffer* own = buffers.store.TakeFree();
  ASSERT_NE(own, nullptr);
  buffers.store.Return(own);
  PacketFrame frame(16, 4096, 41, 0);
  auto fill = [&frame](FrontBuffer* b) { std::memcpy(b->data, frame.bytes.data(), frame.bytes.size()); };
  const uint32_t length = uint32_t(frame.bytes.size());

  fill(own);
  part_->OnDriverFrame(own, length);
  ASSERT_EQ(buffers.delivered.size(), 1u);
  EXPECT_EQ(buffers.delivered[0], own);
  EXPECT_EQ(own->info.seq, 41u);

  FrontBufferStore foreign(1, 0);
  foreign.Init(1, 4096, {});
  FrontBuffer* stray = foreign.TakeFree();
  ASSERT_NE(stray, nullptr);
  fill(stray);
  struct Report {
    const char* what;
    FrontBuffer* buffer;
  } dropped[] = {{"the buffer the camera object has handed on", own}, {"a buffer it never had", stray}};
  for (const Report& r : dropped) {
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    part_->OnDriverFrame(r.buffer, length);
    EXPECT_EQ(buffers.delivered.size(), 1u) << r.what;
    EXPECT_TRUE(buffers.refused.empty()) << r.what;
    EXPECT_TRUE(trace.Contains("onframe: buffer not free")) << r.what;
  }
  FrontBuffer* other = buffers.store.TakeFree();
  EXPECT_NE(other, nullptr) << "the other buffer is still free";
  EXPECT_NE(other, own);
  buffers.store.Return(other);

  // Back with the camera object, the same buffer is taken again.
  buffers.store.Return(own);
  fill(own);
  part_->OnDriverFrame(own, length);
  EXPECT_EQ(buffers.delivered.size(), 2u);
  foreign.Return(stray);
}

}  // namespace
}  // namespace ostrel
