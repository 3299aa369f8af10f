// Raw pipes and the serial channel of an open (simulated) camera: argument checks,
// transfers on the device's pipes, and which part carries the serial channel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/sensor/capability.h"
#include "base/sensor/cio.h"
#include "camsim/op_trace.h"
#include "device/camera/testing/camera_test_support.h"

namespace ostrel::testing {
namespace {

// The tests call the raw pipe and serial slots of a simulated camera and check both the answers
// and what arrived at the other end. Pipe traffic is seen in the simulated device's trace; serial
// bytes land either in the shared Settings(), for the device part, or in a RecordingSerial
// attached as the I/O part. The I/O line count given at the open and the capability bits decide
// which of the two carries the serial channel.
class RecordingSerial : public CIo {
 public:
  HRESULT IoControl(uint32_t, uint32_t, int32_t, int32_t*) override { return S_OK; }
  HRESULT SetTriggerSourceStored(uint8_t) override { return S_OK; }
  int32_t UartWrite(const uint8_t* bytes, uint16_t length) override {
    written.insert(written.end(), bytes, bytes + length);
    return length;
  }
  int32_t UartRead(uint8_t* out, uint16_t length) override {
    // The pattern differs from the bytes queued for the device part, so the data read shows which
    // part answered.
    for (uint16_t i = 0; i < length; ++i) out[i] = uint8_t(0xA0 + i);
    read_lengths.push_back(length);
    return length;
  }
  std::vector<uint8_t> written;
  std::vector<uint16_t> read_lengths;
};

class PipeSlotsTest : public CameraSimTest {
 protected:
  void TearDown() override {
    if (camera_ != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    CameraSimTest::TearDown();
  }
  void OpenCamera(uint32_t io_lines = 0) {
    ModelRecord record = MakeTestRecord();
    record.info.ioctrol = io_lines;
    UseRecords({record});
    camera_ = Open(PlugStreaming());
    ASSERT_NE(camera_, nullptr);
  }
  TestCamera* camera_ = nullptr;
};

TEST_F(PipeSlotsTest, ArgumentsAreCheckedBeforeTheDevice) {
  OpenCamera();
  uint8_t byte = 0;
  // Taken after the open, so the traffic of opening the camera does not count.
  const size_t mark = cameras_.back()->trace().Mark();
  // The six calls run while this array is being filled, after the mark and before the loop, so the
  // trace check at the end covers them all.
  const struct {
    const char* name;
    HRESULT got, expected;
  } cases[] = {
      {"read without a buffer", camera_->read_Pipe(2, nullptr, 4), E_POINTER},
      {"read of nothing", camera_->read_Pipe(2, &byte, 0), E_INVALIDARG},
      {"write without a buffer", camera_->write_Pipe(1, nullptr, 4), E_POINTER},
      {"write of nothing", camera_->write_Pipe(1, &byte, 0), E_INVALIDARG},
      {"serial read without a buffer", camera_->read_UART(nullptr, 4), E_POINTER},
      {"serial write without a buffer", camera_->write_UART(nullptr, 4), E_POINTER},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
  EXPECT_TRUE(cameras_.back()->trace().Since(mark).empty()) << "nothing reached the device";
}

TEST_F(PipeSlotsTest, TransfersReachTheDevicesPipes) {
  OpenCamera();
  const std::vector<uint8_t> sent = {1, 2, 3, 4, 5};
  cameras_.back()->PushEvent(sent);
  // The buffer is larger than the 5 bytes sent. The answer must be the short count, and the filler
  // at index 5 must survive.
  std::vector<uint8_t> got(64, 0xEE);
  ASSERT_EQ(camera_->read_Pipe(2, got.data(), uint32_t(got.size())), HRESULT(sent.size()));
  EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin()));
  EXPECT_EQ(got[sent.size()], 0xEE) << "nothing beyond what the device sent";

  const uint8_t out[7] = {9, 8, 7, 6, 5, 4, 3};
  EXPECT_EQ(camera_->write_Pipe(1, out, sizeof out), HRESULT(sizeof out));

  // A new mark leaves the two transfers above out of the search for the feed request.
  const size_t mark = cameras_.back()->trace().Mark();
  ASSERT_EQ(camera_->feed_Pipe(3), S_OK);
  bool fed = false;
  for (const camsim::Op& op : cameras_.back()->trace().Since(mark))
    fed = fed || (op.kind == camsim::OpKind::kVendorRequest && op.request == 0x36 && !op.in);
  EXPECT_TRUE(fed) << "the feed request went out";
}

TEST_F(PipeSlotsTest, SerialChannelGoesThroughThePartThatCarriesIt) {
  const struct {
    const char* name;
    uint32_t io_lines;
    uint32_t caps;
    bool device_part;  // else the I/O part, when the answer is not E_NOTIMPL
    HRESULT answer;
  } cases[] = {
      {"no I/O lines: the device part", 0, 0, true, 5},
      {"I/O lines with the serial capability: the I/O part", 2, kCapIoSerial, false, 5},
      {"I/O lines without it", 2, 0, false, E_NOTIMPL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Settings().extra_caps = c.caps;
    Settings().uart_to_read = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    OpenCamera(c.io_lines);
    RecordingSerial io;
    // The camera gets just a pointer to io, which lives until the end of this pass; the close
    // below comes before that.
    camera_->AttachIo(&io);
    const uint8_t out[5] = {'h', 'e', 'l', 'l', 'o'};
    uint8_t in[8] = {};
    // Only the low 16 bits of the length count.
    EXPECT_EQ(camera_->write_UART(out, 0x10005), c.answer);
    // 0x20005 cut to 16 bits is 5, which is why the 8-byte buffer is enough.
    EXPECT_EQ(camera_->read_UART(in, 0x20005), c.answer);
    const std::vector<uint8_t> expected_out(out, out + 5);
    // E_NOTIMPL is negative. In that case neither part may have received a byte.
    if (c.answer < 0) {
      EXPECT_TRUE(io.written.empty());
      EXPECT_TRUE(Settings().uart_written.empty());
    } else if (c.device_part) {
      EXPECT_EQ(Settings().uart_written, expected_out);
      // Six bytes were queued and five asked for, so the sixth place keeps its initial 0.
      EXPECT_EQ(std::vector<uint8_t>(in, in + 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0}));
      EXPECT_TRUE(io.written.empty());
    } else {
      EXPECT_EQ(io.written, expected_out);
      EXPECT_EQ(io.read_lengths, std::vector<uint16_t>{5});
      EXPECT_EQ(in[4], 0xA4);
      EXPECT_TRUE(Settings().uart_written.empty());
    }
    // Each row needs a camera of its own, so it is closed here, and the pointer is cleared to keep
    // TearDown from closing it again.
    Ostrel_Close(reinterpret_cast<HOstrel>(static_cast<ICam*>(camera_)));
    camera_ = nullptr;
    // Drops this row's capabilities and written bytes, which would otherwise show up in the next
    // row's checks.
    Settings() = TestCameraSettings{};
  }
}

}  // namespace
}  // namespace ostrel::testing
