// Model and format queries and the requests handed on to the device part or the
// pipeline base, on a camera with the real pipeline base and a simulated device.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/log/global_options.h"
#include "base/plbase/plbase.h"
#include "camsim/op_trace.h"
#include "catalogue/trace_capture.h"
#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "usb/protocol_constants.h"

namespace ostrel::testing {
namespace {

constexpr uint64_t kFlagFocusMotor = 1ULL << 37;
constexpr uint64_t kFlagSelfTrigger = 1ULL << 54;
constexpr uint64_t kFlagHwDefect = 1ULL << 56;

void IgnoreEvent(unsigned, void*) {}

class DeviceSlotsTest : public SettingSlotsTest {
 protected:
  void Open(const ModelRecord& record) { OpenPlb(record, camsim::PixelEncoding::kRaw8, 8); }
  void Close() {
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
  // The vendor requests with code `request` the device saw since `mark`.
  std::vector<camsim::Op> Requests(size_t mark, uint8_t request) {
    std::vector<camsim::Op> found;
    for (const camsim::Op& op : cameras_.back()->trace().Since(mark, camsim::OpKind::kVendorRequest))
      if (op.request == request) found.push_back(op);
    return found;
  }
};

TEST_F(DeviceSlotsTest, BitDepthAndPixelFormatAreTheirOptions) {
  const struct {
    const char* name;
    bool deep;
    int32_t deep_now;
    HRESULT bit_depth_1;  // put_BitDepth(1)
    int32_t format_after;
  } cases[] = {
      {"8-bit model", false, 0, E_NOTIMPL, 0},
      {"12-bit model: a deep format, then RAW8 and back", true, 1, S_OK, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(MakeTestPlbRecord(c.deep));
    int32_t deep = -1, format = -1;
    ASSERT_EQ(camera_->get_BitDepth(&deep), S_OK);
    EXPECT_EQ(deep, c.deep_now);
    EXPECT_EQ(camera_->get_BitDepth(nullptr), E_POINTER);
    if (c.deep) {
      ASSERT_EQ(camera_->put_BitDepth(0), S_OK);
      ASSERT_EQ(camera_->get_PixelFormat(&format), S_OK);
      EXPECT_EQ(format, 0) << "RAW8";
      ASSERT_EQ(camera_->get_BitDepth(&deep), S_OK);
      EXPECT_EQ(deep, 0);
    }
    EXPECT_EQ(camera_->put_BitDepth(1), c.bit_depth_1);
    ASSERT_EQ(camera_->get_PixelFormat(&format), S_OK);
    EXPECT_EQ(format, c.format_after);
    EXPECT_EQ(camera_->get_PixelFormat(nullptr), E_POINTER);
    EXPECT_EQ(camera_->put_PixelFormat(c.format_after), S_FALSE) << "the format in force";
    Close();
  }
}

TEST_F(DeviceSlotsTest, ModelFlagsAndPixelSize) {
  ModelRecord record = MakeTestPlbRecord(false, kFlagSelfTrigger);
  record.info.xpixsz = 2.5f;
  record.info.ypixsz = 3.0f;
  PlbSettings().binning_values = {"1x1", "2x2"};
  Open(record);
  uint64_t flags = 0;
  ASSERT_EQ(camera_->get_ModelFlags(&flags), S_OK);
  EXPECT_EQ(flags, record.info.flag);
  EXPECT_EQ(camera_->get_ModelFlags(nullptr), E_POINTER);

  const struct {
    const char* name;
    const char* binning;
    uint32_t index;
    HRESULT result;
    float x, y;
  } cases[] = {
      {"full size", "1x1", 0, S_OK, 2.5f, 3.0f},
      {"half-size resolution (ratio 2/1)", "1x1", 1, S_OK, 5.0f, 6.0f},
      {"binned 2x2", "2x2", 0, S_OK, 5.0f, 6.0f},
      {"binned half-size resolution", "2x2", 1, S_OK, 10.0f, 12.0f},
      {"no such resolution", "1x1", 2, E_INVALIDARG, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera_->put_Binning(c.binning, nullptr);
    float x = 0, y = 0;
    EXPECT_EQ(camera_->get_PixelSize(c.index, &x, &y), c.result);
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
  float y = 0;
  EXPECT_EQ(camera_->get_PixelSize(0, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_PixelSize(0, nullptr, &y), S_OK) << "either output may be left out";
}

TEST_F(DeviceSlotsTest, FormatListsOfThePipelineBaseAndOfTheDevice) {
  PlbSettings().device_formats = {0, 4, 2};
  Open(MakeTestPlbRecord(true));  // RAW8 and RAW12 by its flags, RAW16 listed too
  const struct {
    int8_t index;
    HRESULT result;
    int32_t supported;   // get_PixelFormatSupport
    HRESULT device_result;
    uint32_t listed;     // get_DevicePixelFormats, in the device's order
  } cases[] = {
      {-1, S_OK, 3, S_OK, 3}, {0, S_OK, 0, S_OK, 0},   {1, S_OK, 2, S_OK, 4},
      {2, S_OK, 4, S_OK, 2},  {3, E_INVALIDARG, -7, E_INVALIDARG, 77}, {-2, E_INVALIDARG, -7, E_INVALIDARG, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.index));
    int32_t supported = -7;
    uint32_t listed = 77;
    EXPECT_EQ(camera_->get_PixelFormatSupport(c.index, &supported), c.result);
    EXPECT_EQ(supported, c.supported);
    EXPECT_EQ(camera_->get_DevicePixelFormats(c.index, &listed), c.device_result);
    EXPECT_EQ(listed, c.listed);
  }
  EXPECT_EQ(camera_->get_PixelFormatSupport(0, nullptr), E_POINTER);
  EXPECT_EQ(camera_->get_DevicePixelFormats(0, nullptr), E_POINTER);
  Close();

  PlbSettings().device_formats = {};
  Open(MakeTestPlbRecord());
  uint32_t listed = 0;
  EXPECT_EQ(camera_->get_DevicePixelFormats(-1, &listed), E_NOTIMPL) << "a device that lists none";
}

TEST_F(DeviceSlotsTest, RawVendorRequestsAndHardwareEvents) {
  Open(MakeTestPlbRecord());
  const uint16_t key = usb::protocol::RequestKey(cameras_.back()->Token());
  const struct {
    const char* name;
    uint8_t scramble;
    uint16_t wire_value, wire_index;
  } cases[] = {
      {"as given", 0, 0x1234, 0x0056},
      {"masked with this open's key", 1, uint16_t(0x1234 ^ key), uint16_t(0x0056 ^ key)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t mark = cameras_.back()->trace().Mark();
    uint8_t answer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    uint32_t got = 99;
    EXPECT_EQ(camera_->VenReq(c.scramble, 0x36, 1, 0x1234, 0x0056, answer, 4, &got), S_OK);
    const std::vector<camsim::Op> sent = Requests(mark, 0x36);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].in);
    EXPECT_EQ(sent[0].wire_value, c.wire_value);
    EXPECT_EQ(sent[0].wire_index, c.wire_index);
    EXPECT_EQ(got, 4u);
  }
  // The hardware event switch: on reduced to 0 or 1. This simulated camera has no
  // event sources and refuses the request; what it was sent is what counts here.
  AllowUnknownRequests();
  const size_t mark = cameras_.back()->trace().Mark();
  camera_->SetHwEvent(0xF001, 7, 123);
  const std::vector<camsim::Op> sent = Requests(mark, 0x94);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].wire_value, 0xF001);
  EXPECT_EQ(sent[0].wire_index, 1);
}

TEST_F(DeviceSlotsTest, SelfTriggerAndFocusMotorNeedTheirModelFlags) {
  Open(MakeTestPlbRecord());
  std::array<uint8_t, 36> record{};
  EXPECT_EQ(camera_->put_SelfTrigger(record.data()), E_NOTIMPL);
  EXPECT_EQ(camera_->get_SelfTrigger(record.data()), E_NOTIMPL);
  EXPECT_EQ(camera_->get_FocusMotor(record.data()), E_NOTIMPL);
  Close();

  Open(MakeTestPlbRecord(false, kFlagSelfTrigger | kFlagFocusMotor));
  // Area (0, 0, 32, 24), thresholds 10 and 20, 10 ms at gain 100, counts 3 and 4.
  const uint32_t words[7] = {0, 0, 32, 24, 10, 20, 10000};
  const uint16_t halves[3] = {100, 3, 4};
  std::memcpy(record.data(), words, sizeof words);
  std::memcpy(record.data() + 28, halves, sizeof halves);
  EXPECT_EQ(camera_->put_SelfTrigger(nullptr), E_POINTER);
  camera_->put_SelfTrigger(record.data());
  std::array<uint8_t, 36> read{};
  ASSERT_EQ(camera_->get_SelfTrigger(read.data()), S_OK);
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 34, read.begin()));
  std::array<uint8_t, 36> bad = record;
  bad[30] = 0;  // first count 0
  bad[31] = 0;
  EXPECT_EQ(camera_->put_SelfTrigger(bad.data()), E_INVALIDARG);
  ASSERT_EQ(camera_->get_SelfTrigger(read.data()), S_OK);
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 34, read.begin())) << "a refused record keeps the old one";

  std::array<uint8_t, 32> motor;
  motor.fill(0xAB);
  ASSERT_EQ(camera_->get_FocusMotor(motor.data()), S_OK);
  EXPECT_TRUE(std::all_of(motor.begin(), motor.begin() + 28, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(motor[28], 0xAB) << "28 bytes, nothing beyond";
  EXPECT_EQ(camera_->get_FocusMotor(nullptr), E_POINTER);
}

TEST_F(DeviceSlotsTest, ResetDefectReloadsTheTablesOrAsksTheDevice) {
  const struct {
    const char* name;
    uint64_t flags;
    bool streaming;
    const char* line;  // what the reset logs besides its own line
  } cases[] = {
      {"stopped camera: tables cleared and read again", 0, false, "PlbInitDefect: "},
      {"streaming camera: the stream pauses and goes on", 0, true, "PlbInitDefect: "},
      {"device keeping its own list", kFlagHwDefect, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(MakeTestPlbRecord(false, c.flags));
    if (c.streaming) {
      ASSERT_EQ(camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                               nullptr, 0),
                S_OK);
    }
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    const HRESULT hr = camera_->ResetDefect();
    EXPECT_TRUE(trace.Contains("ResetDefect"));
    if (c.line != nullptr) {
      EXPECT_TRUE(trace.Contains("DefectClear"));
      EXPECT_TRUE(trace.Contains(c.line));
      // The simulated device keeps no defect list: the reload fails and says so.
      EXPECT_EQ(hr, E_FAIL);
    } else {
      EXPECT_FALSE(trace.Contains("DefectClear")) << "the camera's tables stay";
      EXPECT_EQ(hr, E_NOTIMPL) << "the device part's answer";
    }
    if (c.streaming) {
      std::vector<uint8_t> image(64 * 48);
      FrameInfo info{};
      EXPECT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK);
      EXPECT_EQ(camera_->Stop(), S_OK);
    }
    Close();
  }
}

}  // namespace
}  // namespace ostrel::testing
