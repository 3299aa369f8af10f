// Every record of this group driven through the exported C API the way a program does:
// enumerate, open by identifier, start in pull mode, pull frames, set exposure and gain,
// switch the trigger option, read a region, stop and close, with the simulated camera's
// trace checked for requests it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log/global_options.h"
#include "base/usb/usb_test_support.h"
#include "camsim/frame_stream.h"
#include "camsim/group1_profiles.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;

void IgnoreEvent(unsigned, void*) {}

struct Key {
  size_t record;
  const char* model;
  bool counted;  // family A numbers its frames in the trailer; C1 and C2 send none
  bool trigger;  // A5 and A6 have no trigger input
};
// Both registrations of each model (the second under its twin product id).
constexpr Key kKeys[] = {
    {0, "SIM-M15D3", true, true},   {1, "SIM-M15D3", true, true},   {2, "SIM-M12A9", true, true},
    {3, "SIM-M12A9", true, true},   {4, "SIM-M15CE", true, true},          {5, "SIM-M15CE", true, true},
    {6, "SIM-M157C", true, true},   {7, "SIM-M157C", true, true},   {8, "SIM-M15BA", true, false},
    {9, "SIM-M15BA", true, false},  {10, "SIM-M1556", true, false}, {11, "SIM-M1556", true, false},
    {12, "SIM-M15B2", true, true},  {13, "SIM-M15B2", true, true},  {14, "SIM-M1558", true, true},
    {15, "SIM-M1558", true, true},  {16, "SIM-M157E", true, true},  {17, "SIM-M157E", true, true},
    {20, "SIM-M15D0", false, true}, {21, "SIM-M1541", false, true}};

constexpr int32_t kTriggerOption = 11;
constexpr uint32_t kFramesPulled = 3;

class Group1ExportFlowTest : public DriverCameraFixture, public ::testing::WithParamInterface<Key> {
 protected:
  // Waits for the next live frame and takes it as 8-bit grey, the cheapest output.
  HRESULT Pull(HOstrel h, FrameInfo& info) { return Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info); }

  // The identifier enumeration lists for this simulated camera's record.
  static std::optional<std::string> EnumeratedId(const ModelRecord& record) {
    std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
    list.resize(Ostrel_EnumV2(list.data()));
    for (const CameraDevice& d : list) {
      if (d.model == &record.info) return std::string(d.id);
    }
    return std::nullopt;
  }

  // Sets a region on the stopped camera and makes the simulated camera send the window
  // the sensor was given (what `get_Roi` reports); answers that window.
  camsim::FrameGeometry SetRegion(HOstrel h, camsim::SimCamera& cam, uint32_t x, uint32_t y, uint32_t width,
                                  uint32_t height) {
    EXPECT_EQ(Ostrel_put_Roi(h, x, y, width, height), S_OK);
    uint32_t wx = 0, wy = 0, ww = 0, wh = 0;
    EXPECT_EQ(Ostrel_get_Roi(h, &wx, &wy, &ww, &wh), S_OK);
    // The window holds the region asked for.
    EXPECT_TRUE(wx <= x && wy <= y && wx + ww >= x + width && wy + wh >= y + height)
        << "window " << wx << "," << wy << " " << ww << "x" << wh;
    camsim::FrameStream::Settings settings;
    settings.frame = *cam.profile().frame;
    settings.frame.geometry.width = ww;
    settings.frame.geometry.height = wh;
    stream_.reset();
    stream_ = std::make_unique<camsim::FrameStream>(cam, settings);
    return settings.frame.geometry;
  }

  std::vector<uint8_t> image_;
  std::unique_ptr<camsim::FrameStream> stream_;
};

// Regions inside the smallest frame (720 x 544) too, that no row's grid or smallest window
// takes as they stand (odd offsets, widths below the generic CMOS rows' smallest
// window): the frames carry the region asked for, cut from the aligned window. They
// keep the frames small, so the largest sensors stream as fast as the smallest.
struct Region {
  uint32_t x, y, width, height;
};
Region FirstRegion(const camsim::FrameGeometry& full) { return {full.width / 4 + 6, full.height / 4 + 2, 336, 272}; }
Region SecondRegion(const camsim::FrameGeometry& full) { return {full.width / 2 - 50, full.height / 2 - 30, 200, 96}; }

TEST_P(Group1ExportFlowTest, ProgramFlowThroughTheExports) {
  const Key& k = GetParam();
  const ModelRecord* record = Models().at(k.record);
  ASSERT_NE(record, nullptr);
  camsim::Profile profile = *camsim::FindProfile(k.model);
  profile.product_id = record->pid0;
  camsim::SimCamera& cam = sim.Plug(profile);
  const camsim::FrameGeometry full = cam.profile().frame->geometry;
  // 8-bit grey output of the larger region, with room to spare.
  image_.assign(size_t(336) * 272 * 4, 0);

  const std::optional<std::string> id = EnumeratedId(*record);
  ASSERT_TRUE(id.has_value()) << "the simulated camera is not enumerated under its record";
  HOstrel h = Ostrel_Open(id->c_str());  // waits for the chip id
  ASSERT_NE(h, nullptr);
  // Closed on every way out, so a failed step leaves no camera thread behind.
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);

  const Region first_region = FirstRegion(full);
  size_t mark = cam.trace().Mark();
  (void)SetRegion(h, cam, first_region.x, first_region.y, first_region.width, first_region.height);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "start-up and window";

  FrameInfo info{};
  uint32_t first = 0;
  for (uint32_t i = 0; i < kFramesPulled; ++i) {
    ASSERT_EQ(Pull(h, info), S_OK) << "frame " << i;
    if (i == 0) first = info.seq;
    if (k.counted) {
      EXPECT_EQ(info.seq, first + i);
    }
    EXPECT_EQ(info.width, first_region.width);
    EXPECT_EQ(info.height, first_region.height);
  }

  // Exposure and gain reach the camera as register writes while streaming.
  mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 20000), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "exposure";
  uint32_t expo = 0;
  ASSERT_EQ(Ostrel_get_ExpoTime(h, &expo), S_OK);
  EXPECT_EQ(expo, 20000u);
  mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoAGain(h, 200), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "gain";
  uint16_t gain = 0;
  ASSERT_EQ(Ostrel_get_ExpoAGain(h, &gain), S_OK);
  EXPECT_EQ(gain, 200);

  ASSERT_EQ(Ostrel_Stop(h), S_OK);

  // Another region, in trigger mode where the record has a trigger input: the window
  // is written again, a software trigger releases a frame and it follows the region.
  const Region second_region = SecondRegion(full);
  mark = cam.trace().Mark();
  (void)SetRegion(h, cam, second_region.x, second_region.y, second_region.width, second_region.height);
  int32_t mode = -1;
  if (k.trigger) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 1);
  } else {
    // No trigger input: the external trigger is refused (a software trigger would be
    // emulated by the grab thread) and the camera stays in video mode.
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 2), HRESULT(0x80004001));
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 0);
  }
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "window";
  if (k.trigger) {
    EXPECT_EQ(Ostrel_Trigger(h, 1), S_OK);
  }
  ASSERT_EQ(Pull(h, info), S_OK);
  EXPECT_EQ(info.width, second_region.width);
  EXPECT_EQ(info.height, second_region.height);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  if (k.trigger) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 0), S_OK);
  }

  Ostrel_Close(h);
  (void)closer.release();
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  stream_.reset();
  sim.Unplug(cam);
}

std::string KeyName(const ::testing::TestParamInfo<Key>& info) {
  return "record" + std::to_string(info.param.record);
}

INSTANTIATE_TEST_SUITE_P(Records, Group1ExportFlowTest, ::testing::ValuesIn(kKeys), KeyName);

}  // namespace
}  // namespace ostrel
