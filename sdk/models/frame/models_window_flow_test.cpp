// A sensor that windows in hardware sends the part of its frame the window covers:
// through the exported C API, a region at the picture's top-left and one at its
// bottom-right hold exactly the samples of the whole raw frame at the same sensor
// positions, and the whole frame holds the chart where it is drawn, on one simulated
// camera of each window family (the offset registers, their units and the edge they
// count from, as the cameras' drivers program them). A driver that places its window
// wrongly (rows mirrored, columns counted from the other edge, an offset off by its
// alignment) then shows another part of the chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "camsim/test_chart.h"
#include "camsim/window_rows.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driven_records.h"
#include "ostrel.h"

namespace ostrel {
namespace {

void IgnoreEvent(unsigned, void*) {}

constexpr int32_t kRawOption = 4;

// A driven record and the simulated camera that plays it.
struct RecordCamera {
  size_t index = 0;
  const camsim::Profile* profile = nullptr;
};

bool Windows(const camsim::Profile& p) { return p.frame != nullptr && p.frame->height_register != camsim::kNoRegister; }

// The simulated cameras that play driven records, one record each.
const std::vector<RecordCamera>& Records() {
  static const std::vector<RecordCamera> records = [] {
    std::vector<RecordCamera> out;
    std::set<const camsim::Profile*> seen;
    testing::ForEachDrivenRecord([&](size_t i, const ModelRecord& r, const std::string& key) {
      const camsim::Profile* p = testing::ProfileOf(camsim::FactsFolders(), key, r);
      if (p != nullptr && seen.insert(p).second) out.push_back({i, p});
    });
    return out;
  }();
  return records;
}

// One camera of each window family, the one of the smallest frame (cheapest to pull whole).
const std::vector<RecordCamera>& OnePerFamily() {
  static const std::vector<RecordCamera> cameras = [] {
    std::vector<RecordCamera> out;
    const auto pixels = [](const RecordCamera& c) {
      return uint64_t(c.profile->frame->geometry.width) * c.profile->frame->geometry.height;
    };
    for (const camsim::WindowFamily& family : camsim::WindowFamilies()) {
      std::optional<RecordCamera> chosen;
      for (const RecordCamera& rc : Records()) {
        if (!Windows(*rc.profile) || std::find(family.models.begin(), family.models.end(), rc.profile->model) ==
                                         family.models.end()) {
          continue;
        }
        if (!chosen || pixels(rc) < pixels(*chosen)) chosen = rc;
      }
      if (chosen) out.push_back(*chosen);
    }
    return out;
  }();
  return cameras;
}

// ---- How far the forms reach ----

// Every family names simulated cameras that window in hardware (another camera would
// place nothing), each in one family; the windowed cameras without a form are printed.
TEST(ModelsWindowCoverage, TheWindowFamiliesNameWindowedCamerasAndTheRestArePrinted) {
  std::set<std::string_view> windowed;
  for (const RecordCamera& rc : Records()) {
    if (Windows(*rc.profile)) windowed.insert(rc.profile->model);
  }
  std::set<std::string_view> with_form;
  for (const camsim::WindowFamily& family : camsim::WindowFamilies()) {
    for (std::string_view model : family.models) {
      EXPECT_TRUE(windowed.contains(model)) << model << " has a window form but no window of its own";
      EXPECT_TRUE(with_form.insert(model).second) << model << " is in two families";
    }
  }
  std::vector<std::string_view> without;
  for (std::string_view model : windowed) {
    if (!with_form.contains(model)) without.push_back(model);
  }
  std::printf("windowed simulated cameras: %zu; placed by a window form: %zu in %zu families; without a form: %zu\n",
              windowed.size(), with_form.size(), camsim::WindowFamilies().size(), without.size());
  for (std::string_view model : without) std::printf("  %.*s\n", int(model.size()), model.data());
}

// ---- Through the exports ----

constexpr size_t kSlices = 8;

class ModelsWindowFlowTest : public DriverCameraFixture, public ::testing::WithParamInterface<size_t> {
 protected:
  void ExpectRegionsOfTheWholeFrame(const RecordCamera& rc);

  // Starts `h` and pulls its third frame (the first may predate a region) of `width` x
  // `height` raw samples of `bytes` each, rows top-down, into `image`.
  static void Pull(HOstrel h, uint32_t width, uint32_t height, uint32_t bytes, std::vector<uint8_t>& image) {
    ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
    image.assign(size_t(width) * height * bytes, 0);
    FrameInfo info{};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Ostrel_WaitImageV4(h, 20000, image.data(), 0, 8, -1, &info), S_OK);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    ASSERT_EQ(Ostrel_Stop(h), S_OK);
  }
};

// One camera of a family: its whole raw frame, then the two regions.
void ModelsWindowFlowTest::ExpectRegionsOfTheWholeFrame(const RecordCamera& rc) {
  SCOPED_TRACE(std::string(rc.profile->model));
  camsim::SimCamera& cam = sim.Plug(*rc.profile, camsim::Frames::kLiveStatic);
  const std::optional<std::string> id = EnumeratedId(*Models().at(rc.index));
  ASSERT_TRUE(id.has_value());
  CameraHandle h(Ostrel_Open(id->c_str()), &Ostrel_Close);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Ostrel_put_Option(h.get(), kRawOption, 1), S_OK);
  ASSERT_EQ(Ostrel_put_AutoExpoEnable(h.get(), 0), S_OK);
  int32_t width = 0, height = 0;
  ASSERT_EQ(Ostrel_get_Size(h.get(), &width, &height), S_OK);
  // Raw samples past 8 bits travel in two bytes.
  uint32_t fourcc = 0, bits = 0;
  ASSERT_EQ(Ostrel_get_RawFormat(h.get(), &fourcc, &bits), S_OK);
  const uint32_t bytes = bits > 8 ? 2 : 1;
  std::vector<uint8_t> whole;
  Pull(h.get(), uint32_t(width), uint32_t(height), bytes, whole);
  // The whole frame is the sensor's: the marker's top-left corner where the chart draws
  // it, white on the grey ground whatever the mosaic (a window placed off by a constant
  // shows every picture shifted alike, which the regions alone cannot tell).
  const auto level = [&](uint32_t x, uint32_t y) {
    const size_t i = size_t(y) * uint32_t(width) + x;
    return bytes == 1 ? uint32_t(whole[i]) : uint32_t(whole[2 * i] | whole[2 * i + 1] << 8) >> (bits - 8);
  };
  const camsim::ChartPatch& stem = camsim::kChartMarker[0];
  // The first sample brighter than halfway from the line's darkest to its brightest.
  const auto first_bright = [&](uint32_t count, auto&& at) {
    uint32_t low = 255, high = 0;
    for (uint32_t i = 0; i < count; ++i) {
      low = std::min(low, at(i));
      high = std::max(high, at(i));
    }
    EXPECT_GT(high, low + 32) << "no marker to find: the frame is too dark or saturated";
    for (uint32_t i = 0; i < count; ++i) {
      if (at(i) > (low + high) / 2) return i;
    }
    return count;
  };
  // The first pixel whose centre lies on the stem, each way.
  const auto edge = [](float fraction, int32_t size) {
    return uint32_t(std::ceil(fraction * float(size) - 0.5f));
  };
  const uint32_t mid_x = camsim::ChartX((stem.x0 + stem.x1) / 2, uint32_t(width));
  const uint32_t mid_y = camsim::ChartY((stem.y0 + stem.y1) / 2, uint32_t(height));
  EXPECT_EQ(first_bright(uint32_t(width), [&](uint32_t x) { return level(x, mid_y); }), edge(stem.x0, width))
      << "the stem's left edge";
  EXPECT_EQ(first_bright(uint32_t(height), [&](uint32_t y) { return level(mid_x, y); }), edge(stem.y0, height))
      << "the marker's top edge";
  // A quarter each way, at the top-left and at the bottom-right, where the driver's
  // alignment puts them.
  const uint32_t w = std::max<uint32_t>(64, (uint32_t(width) / 4) & ~63u);
  const uint32_t hgt = std::max<uint32_t>(64, (uint32_t(height) / 4) & ~63u);
  for (const auto& [asked_x, asked_y] : {std::pair{0u, 0u}, std::pair{uint32_t(width) - w, uint32_t(height) - hgt}}) {
    ASSERT_EQ(Ostrel_put_Roi(h.get(), asked_x, asked_y, w, hgt), S_OK);
    uint32_t x = 0, y = 0, rw = 0, rh = 0;
    ASSERT_EQ(Ostrel_get_Roi(h.get(), &x, &y, &rw, &rh), S_OK);
    SCOPED_TRACE("region " + std::to_string(rw) + " x " + std::to_string(rh) + " at " + std::to_string(x) + "," +
                 std::to_string(y));
    ASSERT_LE(x + rw, uint32_t(width));
    ASSERT_LE(y + rh, uint32_t(height));
    std::vector<uint8_t> region;
    Pull(h.get(), rw, rh, bytes, region);
    size_t differing = 0;
    std::optional<uint32_t> first;
    const size_t row_bytes = size_t(rw) * bytes, whole_row_bytes = size_t(width) * bytes;
    for (uint32_t row = 0; row < rh; ++row) {
      const auto from = whole.begin() + ptrdiff_t(size_t(y + row) * whole_row_bytes + size_t(x) * bytes);
      const auto at = region.begin() + ptrdiff_t(size_t(row) * row_bytes);
      if (!std::equal(at, at + ptrdiff_t(row_bytes), from)) {
        ++differing;
        if (!first) first = row;
      }
    }
    // The first differing row's first bytes, there and in the whole frame.
    std::string samples;
    for (size_t i = 0; first && i < std::min<size_t>(row_bytes, 8); ++i) {
      samples += " " + std::to_string(region[size_t(*first) * row_bytes + i]) + "/" +
                 std::to_string(whole[size_t(y + *first) * whole_row_bytes + size_t(x) * bytes + i]);
    }
    EXPECT_EQ(differing, 0u) << "rows of the region unlike the whole frame's; the first, " << first.value_or(0)
                             << ", begins (region/whole)" << samples;
  }
  h.reset();
  sim.Unplug(cam);
}

// The cameras in slices of every kSlices-th, each slice a case of its own, so that the
// cases spread over the test's shards.
TEST_P(ModelsWindowFlowTest, ARegionHoldsTheSamplesOfTheWholeFrameWhereItLies) {
  size_t cameras = 0;
  for (size_t i = GetParam(); i < OnePerFamily().size(); i += kSlices, ++cameras) {
    ExpectRegionsOfTheWholeFrame(OnePerFamily()[i]);
  }
  EXPECT_GT(cameras, 0u);
}
INSTANTIATE_TEST_SUITE_P(Slices, ModelsWindowFlowTest, ::testing::Range<size_t>(0, kSlices));

}  // namespace
}  // namespace ostrel
