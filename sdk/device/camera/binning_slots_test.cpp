// The device's binning modes on a camera with the real pipeline base: the lists, the
// current choice, the switch's rules, and the frame size a new value gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/plbase/plbase.h"
#include "base/sensor/cam.h"
#include "base/log/global_options.h"
#include "catalogue/trace_capture.h"
#include "device/camera/testing/setting_slots_fixture.h"
#include "device/camera/testing/test_plbase_camera.h"

namespace ostrel::testing {
namespace {

void IgnoreEvent(unsigned, void*) {}

std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

class BinningSlotsTest : public SettingSlotsTest {
 protected:
  void OpenWithModes(std::vector<const char*> values, std::vector<const char*> methods) {
    PlbSettings().binning_values = std::move(values);
    PlbSettings().binning_methods = std::move(methods);
    OpenPlb(MakeTestPlbRecord(), camsim::PixelEncoding::kRaw8, 8);
  }
  Cam& device() { return *static_cast<TestPlbCamera*>(camera_); }
  PlBase& base() { return *static_cast<TestPlbCamera*>(camera_); }
  std::pair<std::string, std::string> Current() {
    const char* value = nullptr;
    const char* method = nullptr;
    EXPECT_EQ(camera_->get_Binning(&value, &method), S_OK);
    return {Text(value), Text(method)};
  }
  HRESULT StartPull() {
    return camera_->start(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &IgnoreEvent, nullptr, nullptr,
                          nullptr, 0);
  }
};

TEST_F(BinningSlotsTest, ListsHandOutTheDevicesTexts) {
  OpenWithModes({"1x1", "2x2", "3x2"}, {"average", "sum"});
  EXPECT_EQ(camera_->get_BinningNumber(), 3);
  const struct {
    bool method;
    uint32_t index;
    HRESULT result;
    const char* text;
  } cases[] = {
      {false, 0, S_OK, "1x1"}, {false, 2, S_OK, "3x2"}, {false, 3, E_INVALIDARG, nullptr},
      {true, 1, S_OK, "sum"},  {true, 2, E_INVALIDARG, nullptr},
  };
  for (const auto& c : cases) {
    const char* text = nullptr;
    const HRESULT hr = c.method ? camera_->get_BinningMethod(c.index, &text) : camera_->get_BinningValue(c.index, &text);
    EXPECT_EQ(hr, c.result) << c.method << " " << c.index;
    // The device's own text, not a copy.
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.method ? PlbSettings().binning_methods[c.index] : PlbSettings().binning_values[c.index]);
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  EXPECT_EQ(camera_->get_BinningValue(1, nullptr), S_OK) << "a null out pointer is skipped";
  EXPECT_EQ(Current(), (std::pair<std::string, std::string>{"1x1", "average"}));
}

TEST_F(BinningSlotsTest, DeviceWithoutModes) {
  OpenWithModes({}, {});
  const char* text = nullptr;
  EXPECT_EQ(camera_->get_BinningNumber(), 0);
  EXPECT_EQ(camera_->get_BinningValue(0, &text), E_NOTIMPL);
  EXPECT_EQ(camera_->get_BinningMethod(0, &text), E_NOTIMPL);
  EXPECT_EQ(camera_->get_Binning(&text, &text), E_NOTIMPL);
  EXPECT_EQ(camera_->put_Binning("2x2", nullptr), E_NOTIMPL);
  EXPECT_EQ(PlbSettings().binning_applied, 0u);
}

TEST_F(BinningSlotsTest, SwitchOnAStoppedCamera) {
  const struct {
    const char* name;
    const char* value;
    const char* method;
    HRESULT result;
    const char* value_after;
    const char* method_after;
    uint8_t bin_x, bin_y;
    const char* trace;  // a line the switch logs
  } cases[] = {
      {"nothing named", nullptr, nullptr, S_FALSE, "1x1", "average", 1, 1, "put_Binning: (null), (null)"},
      {"the choice in force", "1x1", "average", S_FALSE, "1x1", "average", 1, 1, "put_Binning: sfalse, 0, 0"},
      {"a new value, method kept", "2x2", nullptr, S_OK, "2x2", "average", 2, 2, "SetBin: bin = 2x2"},
      {"uneven factors, first method by an empty text", "3x2", "", S_OK, "3x2", "average", 3, 2,
       "put_Binning: ok, 3x2, "},
      {"a new method alone", nullptr, "sum", S_OK, "1x1", "sum", 1, 1, "put_Binning: ok, (null), sum"},
      {"an unknown value", "4x4", "sum", E_INVALIDARG, "1x1", "average", 1, 1, "put_Binning: bad, 4x4"},
      {"an unknown method", "2x2", "median", E_INVALIDARG, "1x1", "average", 1, 1, "put_Binning: bad, median"},
      // A device text that names no factors must not give an empty frame.
      {"a device value without factors", "full", nullptr, S_OK, "full", "average", 1, 1, "SetBin: bin = 1x1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithModes({"1x1", "2x2", "3x2", "full"}, {"average", "sum"});
    TraceCapture trace;
    g_private_flag = kFlagLevelNormal;
    const uint32_t applied = PlbSettings().binning_applied;
    EXPECT_EQ(camera_->put_Binning(c.value, c.method), c.result);
    EXPECT_EQ(Current(), (std::pair<std::string, std::string>{c.value_after, c.method_after}));
    EXPECT_EQ(device().m_bin_x.load(), c.bin_x);
    EXPECT_EQ(device().m_bin_y.load(), c.bin_y);
    EXPECT_EQ(base().BinnedWidth(), 64u / c.bin_x & ~1u);
    EXPECT_EQ(PlbSettings().binning_applied - applied, c.result == S_OK ? 1u : 0u) << "told the device";
    EXPECT_TRUE(trace.Contains(c.trace)) << c.trace;
    Ostrel_Close(reinterpret_cast<HOstrel>(camera_));
    camera_ = nullptr;
  }
}

TEST_F(BinningSlotsTest, NewValueWaitsForAStopAndThenShrinksTheFrames) {
  OpenWithModes({"1x1", "2x2"}, {"average", "sum"});
  ASSERT_EQ(camera_->put_Roi(8, 8, 32, 16), S_OK);
  ASSERT_EQ(StartPull(), S_OK);
  EXPECT_EQ(camera_->put_Binning("2x2", "sum"), E_UNEXPECTED);
  EXPECT_EQ(Current(), (std::pair<std::string, std::string>{"1x1", "average"})) << "a refused switch changes nothing";
  EXPECT_EQ(camera_->put_Binning(nullptr, "sum"), S_OK) << "a method alone is taken while streaming";
  ASSERT_EQ(camera_->Stop(), S_OK);

  ASSERT_EQ(camera_->put_Binning("2x2", nullptr), S_OK);
  uint32_t x = 1, y = 1, w = 0, h = 0;
  ASSERT_EQ(camera_->get_Roi(&x, &y, &w, &h), S_OK);
  EXPECT_EQ(std::vector<uint32_t>({x, y, w, h}), std::vector<uint32_t>({0, 0, 32, 24}))
      << "the region of the unbinned frame is gone";

  // The sensor now delivers half the size in each direction; the stream follows.
  ASSERT_EQ(StartPull(), S_OK);
  std::vector<uint8_t> image(64 * 48);
  FrameInfo info{};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(camera_->PullImageWait(3000, image.data(), 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, 32u);
    EXPECT_EQ(info.height, 24u);
  }
  ASSERT_EQ(camera_->Stop(), S_OK);
}

}  // namespace
}  // namespace ostrel::testing
