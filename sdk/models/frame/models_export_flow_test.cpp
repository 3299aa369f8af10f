// Every catalogue record whose family has a driver, driven through the exported C API
// the way a program does, on the simulated camera of its facts row: enumerate, open by
// identifier, start in pull mode, pull frames, set exposure and gain, switch the
// trigger option, read a region, stop and close, with the simulated camera's trace
// checked for requests it does not know. The records of a family key run in one case,
// so the cases shard by key: the first record runs the whole flow, its twin and variant
// records open, show their identity and deliver a frame; every record's camera then
// offers the trigger modes its record states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/family_drivers.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "device/camera/camera_models.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driven_records.h"
#include "ostrel.h"

namespace ostrel {
namespace {

using camsim::OpKind;
using camsim::Space;

void IgnoreEvent(unsigned, void*) {}

constexpr int32_t kTriggerOption = 11;
constexpr int32_t kFrontBufferOption = 49;
constexpr int32_t kRawOption = 4;
constexpr uint64_t kFlagTrigSoftware = 0x80000;  // the camera carries out a software trigger
constexpr uint64_t kFlagTrigSingle = 0x200000;   // one frame a trigger: the camera object refuses more
constexpr uint64_t kLargeFrameBytes = uint64_t(256) << 20;
constexpr uint32_t kFramesPulled = 3;
constexpr uint32_t kQuietMs = 200;  // several frame periods of every camera at the second region
constexpr HRESULT kNotImplemented = HRESULT(0x80004001);
constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);

// ---- Which records run, on which simulated camera ----

// A record and the simulated camera that plays it.
struct RecordCamera {
  size_t index;
  const ModelRecord* record;
  const camsim::Profile* profile;  // null: none found
};

// One family key: its facts row and its records in catalogue order.
struct KeyCase {
  std::string key;
  const camsim::ModelFacts* facts = nullptr;
  std::vector<RecordCamera> records;
};

using testing::ProfileOf;

const camsim::ModelFacts* FactsOf(std::span<const camsim::FactsFolder> folders, std::string_view key) {
  for (const camsim::FactsFolder& folder : folders) {
    for (const camsim::ModelFacts& f : folder.facts) {
      if (f.key == key) return &f;
    }
  }
  return nullptr;
}

// The image-taking records, grouped by key.
std::vector<KeyCase> DrivenKeys(std::span<const camsim::FactsFolder> folders) {
  std::vector<KeyCase> keys;
  testing::ForEachDrivenRecord([&](size_t i, const ModelRecord& r, const std::string& key) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const KeyCase& k) { return k.key == key; });
    if (it == keys.end()) {
      keys.push_back({key, FactsOf(folders, key), {}});
      it = keys.end() - 1;
    }
    it->records.push_back({i, &r, ProfileOf(folders, key, r)});
  });
  return keys;
}

// The keys of the catalogue as it stands, found once per program: every case looks up
// its own, and the walk over all records and profiles took most of a short case's time.
const std::vector<KeyCase>& CatalogueKeys() {
  static const std::vector<KeyCase> keys = DrivenKeys(camsim::FactsFolders());
  return keys;
}

// What keeps the drivers and the simulated cameras in step: a driven key needs a facts
// row and a simulated camera for each of its records.
std::vector<std::string> CoverageProblems(std::span<const camsim::FactsFolder> folders) {
  std::vector<std::string> problems;
  for (const KeyCase& k : DrivenKeys(folders)) {
    if (k.facts == nullptr) problems.push_back(k.key + ": driven, but no facts row");
    for (const RecordCamera& rc : k.records) {
      if (rc.profile == nullptr) {
        problems.push_back(k.key + ": driven, but record " + std::to_string(rc.index) + " has no simulated camera");
      }
    }
  }
  return problems;
}

TEST(ModelsExportCoverage, EveryDrivenKeyHasItsCameras) {
  EXPECT_EQ(CoverageProblems(camsim::FactsFolders()), std::vector<std::string>{});
  // Group 1's records are among those that run.
  const std::vector<KeyCase> keys = DrivenKeys(camsim::FactsFolders());
  std::set<size_t> records;
  for (const KeyCase& k : keys)
    for (const RecordCamera& rc : k.records) records.insert(rc.index);
  for (size_t i = 0; i <= 61; ++i) EXPECT_TRUE(records.contains(i)) << "record " << i;
}

TEST(ModelsExportCoverage, DoctoredListsAreCaught) {
  const std::span<const camsim::FactsFolder> folders = camsim::FactsFolders();
  ASSERT_FALSE(folders.empty());
  // A driven key whose facts rows are gone (the folder without its rows and cameras).
  std::vector<camsim::FactsFolder> fewer(folders.begin(), folders.end());
  const auto group1 = std::find_if(fewer.begin(), fewer.end(), [](const camsim::FactsFolder& f) {
    return std::any_of(f.facts.begin(), f.facts.end(), [](const camsim::ModelFacts& m) { return m.key == "M15D3"; });
  });
  ASSERT_NE(group1, fewer.end());
  fewer.erase(group1);
  const std::vector<std::string> missing = CoverageProblems(fewer);
  EXPECT_NE(std::find(missing.begin(), missing.end(), "M15D3: driven, but no facts row"), missing.end());
  EXPECT_NE(std::find(missing.begin(), missing.end(), "M15D3: driven, but record 1 has no simulated camera"),
            missing.end());
}

// Every record can be named in OSTREL_SIMULATE: some profile under its product id is the
// one its name finds (rows that repeat a key must not hide each other's cameras).
std::vector<std::string> UnnamedRecords(std::span<const camsim::FactsFolder> folders) {
  std::vector<std::string> unnamed;
  for (const KeyCase& k : DrivenKeys(folders)) {
    for (const RecordCamera& rc : k.records) {
      bool named = false;
      for (const camsim::FactsFolder& folder : folders) {
        for (const camsim::Profile& p : folder.profiles) {
          if (p.product_id == rc.record->pid0 && camsim::FindProfile(p.model) == &p) named = true;
        }
      }
      if (!named) unnamed.push_back(k.key + " record " + std::to_string(rc.index));
    }
  }
  return unnamed;
}

TEST(ModelsExportCoverage, EveryRecordHasASimulatedCameraNameThatReachesIt) {
  EXPECT_EQ(UnnamedRecords(camsim::FactsFolders()), std::vector<std::string>{});
}

// ---- The flow ----

class ModelsExportFlowTest : public DriverCameraFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    DriverCameraFixture::SetUp();
    for (const KeyCase& k : CatalogueKeys()) {
      if (k.key == GetParam()) key_ = k;
    }
    ASSERT_FALSE(key_.records.empty()) << GetParam();
    ASSERT_NE(key_.facts, nullptr) << GetParam();
    for (const RecordCamera& rc : key_.records) ASSERT_NE(rc.profile, nullptr) << "record " << rc.index;
  }
  void TearDown() override {
    stream_.reset();
    DriverCameraFixture::TearDown();
  }

  // Waits for the next live frame and takes it as 8-bit grey, the cheapest output.
  HRESULT Pull(HOstrel h, FrameInfo& info) { return Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info); }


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
    // The flow checks sizes and sequence numbers, not pixels: one picture serves every
    // frame (a sensor-sized picture is the most of a stream's cost).
    settings.pattern_period = 1;
    settings.frame.geometry.width = ww;
    settings.frame.geometry.height = wh;
    // A camera whose window crops rows only sends its lines whole.
    if (settings.frame.width_register == camsim::kNoRegister && settings.frame.height_register != camsim::kNoRegister) {
      settings.frame.geometry.width = cam.profile().frame->geometry.width;
    }
    // A record that starts in a deep format reads two bytes a sample: so the camera sends.
    const ModelRecord& record = *FindCameraRecord(Ostrel_query_Model(h));
    if (record.maxbitdepth > 8 && IsDeepFormat(StartPixelFormat(record))) {
      settings.frame.geometry.encoding = camsim::PixelEncoding::kRaw16;
      settings.frame.geometry.bits = 16;
    }
    stream_.reset();
    stream_ = std::make_unique<camsim::FrameStream>(cam, settings);
    return settings.frame.geometry;
  }

  // Buffers sized by the full frame: past 256 MB the camera keeps the fewest.
  static void KeepFewBuffers(HOstrel h, const ModelRecord& record) {
    const uint64_t bytes = std::max<uint64_t>(record.framesize, uint64_t(record.maxwidth) * record.maxheight * 2);
    if (bytes > kLargeFrameBytes) {
      EXPECT_EQ(Ostrel_put_Option(h, kFrontBufferOption, 2), S_OK);
    }
  }

  static size_t SensorWrites(camsim::SimCamera& cam, size_t mark) {
    size_t n = 0;
    for (const camsim::Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == Space::kSensor || op.space == Space::kSonyI2c) ++n;
    }
    return n;
  }

  void FullFlow(const RecordCamera& rc);
  void OpenAndPullOne(const RecordCamera& rc);
  std::vector<std::string> StreamAsProgrammed(const RecordCamera& rc, bool every_index);
  std::vector<std::string> RegionAsProgrammed(const RecordCamera& rc);
  template <typename Steps>
  std::vector<std::string> OnProgrammedCamera(const RecordCamera& rc, Steps&& steps);

  KeyCase key_;
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(336) * 272 * 4);  // the larger region, with room
  std::unique_ptr<camsim::FrameStream> stream_;
};

// Regions inside the smallest frame (720 x 544) too, that no row's grid or smallest window
// takes as they stand (odd offsets, widths below the generic CMOS rows' smallest
// window): the frames carry the region asked for, cut from the aligned window. They
// keep the frames small, so the largest sensors stream as fast as the smallest.
struct Region {
  uint32_t x, y, width, height;
};
// Offsets are even: the library takes regions on the colour filter's 2 x 2 grid.
// Sensors smaller than that take a region of at most half their size.
Region FirstRegion(const camsim::FrameGeometry& full) {
  return {(full.width / 4 + 6) & ~1u, (full.height / 4 + 2) & ~1u, std::min(336u, full.width / 2),
          std::min(272u, full.height / 2)};
}
// The readout the camera starts in: the record's default resolution, which a binned
// default makes smaller than the sensor.
camsim::FrameGeometry StartReadout(const ModelRecord& record, camsim::FrameGeometry full) {
  if (record.defres != 0 && record.defres < record.info.preview) {
    full.width = std::min(full.width, record.info.res[record.defres].width);
    full.height = std::min(full.height, record.info.res[record.defres].height);
  }
  return full;
}
Region SecondRegion(const camsim::FrameGeometry& full) {
  return {(full.width / 2 - 50) & ~1u, (full.height / 2 - 30) & ~1u, 200, 96};
}

// Keys whose simulated camera still streams in software-trigger mode before any
// trigger: named by the flow, which fails once one of them waits for its trigger. The
// flow sets the mode on a stopped camera and then starts it; what these cameras receive
// on that road gives them nothing to hold the frames by:
//   M10B9, M120D, M1495, M1497: the start writes the trigger count 0, then the video
//     count 0xFFFF whatever the mode, so the frames flow until the first trigger;
//   M132D, M12FA, M12FC, M12FE: the start in trigger mode arms one frame (a count of 1);
//   M12AF, M12D6, M12F4: the start in trigger mode writes the frame count 0 (0x7400), but
//     no video start writes it back, so a camera holding it would stay dark in the next
//     session in video mode: the count is not modelled;
//   M11C6, M11FD, M11FF, M121C, M121E, M12D1: a trigger restarts the stream (stop and
//     start steps) and the start in trigger mode sends the start command a video start
//     sends; only the frame memory's realtime switch differs;
//   M1332, M1592, M15A6, M15B6: the I/O block's mode register 0xEC00 is written only when
//     the mode is switched on a streaming camera;
//   MA312: the start is the video start; the sensor's restart (0x0B) is its trigger.
bool IgnoresTriggerMode(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "M10B9", "M11C6", "M11FD", "M11FF", "M120D", "M121C", "M121E", "M12AF",
      "M12D1", "M12D6", "M12F4", "M12FA", "M12FC", "M12FE", "M132D", "M1332",
      "M1495", "M1497", "M1592", "M15A6", "M15B6", "MA312",
  };
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The trigger modes a record offers, on its stopped camera: without a trigger input the
// external mode is refused and the camera stays in video mode; the software mode is taken
// where the camera carries it out or has no input at all (the camera object then carries
// it out), and refused where the camera has only an input; a camera of one frame a
// trigger refuses a larger count before the camera sees it. The camera is left in video
// mode.
void ExpectTheRecordsTriggerModes(HOstrel h, camsim::SimCamera& cam, const ModelRecord& record) {
  SCOPED_TRACE("trigger modes");
  const bool software = (record.info.flag & kFlagTrigSoftware) != 0;
  const bool external = (record.info.flag & kFlagTrigExternal) != 0;
  int32_t mode = -1;
  if (!external) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 2), kNotImplemented);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 0);
  }
  if (software || !external) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 1);
  } else {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), kNotImplemented);
  }
  if (software && (record.info.flag & kFlagTrigSingle) != 0) {
    const size_t mark = cam.trace().Mark();
    EXPECT_EQ(Ostrel_Trigger(h, 3), E_INVALIDARG);
    EXPECT_EQ(Ostrel_Trigger(h, 2), E_INVALIDARG);
    EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "a refused trigger count";
  }
  EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 0), S_OK);
  ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
  EXPECT_EQ(mode, 0);
}

void ModelsExportFlowTest::FullFlow(const RecordCamera& rc) {
  SCOPED_TRACE(std::string(rc.profile->model) + ", record " + std::to_string(rc.index));
  const ModelRecord& record = *rc.record;
  camsim::SimCamera& cam = sim.Plug(*rc.profile);
  // The regions lie inside the readout the camera starts in: the record's default
  // resolution, which a binned default makes smaller than the sensor.
  const camsim::FrameGeometry full = StartReadout(record, cam.profile().frame->geometry);
  const bool counted = camsim::TrailerOf(*key_.facts).sequence.bytes != 0;
  const bool software_trigger = (record.info.flag & kFlagTrigSoftware) != 0;
  const bool external_trigger = (record.info.flag & kFlagTrigExternal) != 0;

  const std::optional<std::string> id = EnumeratedId(record);
  ASSERT_TRUE(id.has_value()) << "the simulated camera is not enumerated under its record";
  HOstrel h = Ostrel_Open(id->c_str());  // waits for the chip id
  ASSERT_NE(h, nullptr);
  // Closed on every way out, so a failed step leaves no camera thread behind.
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  EXPECT_EQ(Ostrel_query_Model(h), &record.info);

  const Region first_region = FirstRegion(full);
  size_t mark = cam.trace().Mark();
  (void)SetRegion(h, cam, first_region.x, first_region.y, first_region.width, first_region.height);
  // Frames pulled into a region-sized buffer must come at the region's size.
  ASSERT_FALSE(HasFailure()) << "the region was not taken";
  KeepFewBuffers(h, record);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "start-up and window";

  FrameInfo info{};
  uint32_t first = 0;
  for (uint32_t i = 0; i < kFramesPulled; ++i) {
    ASSERT_EQ(Pull(h, info), S_OK) << "frame " << i;
    if (i == 0) first = info.seq;
    if (counted) {
      EXPECT_EQ(info.seq, first + i);
    }
    EXPECT_EQ(info.width, first_region.width);
    EXPECT_EQ(info.height, first_region.height);
  }

  // Exposure and gain reach the camera as register writes while streaming. Auto
  // exposure (on from the start on some records) would move the time on its own, and
  // may already have reached the time asked for.
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  uint32_t expo = 0;
  ASSERT_EQ(Ostrel_get_ExpoTime(h, &expo), S_OK);
  const uint32_t manual_time = expo == 20000 ? 30000 : 20000;
  mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, manual_time), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "exposure";
  ASSERT_EQ(Ostrel_get_ExpoTime(h, &expo), S_OK);
  EXPECT_EQ(expo, manual_time);
  mark = cam.trace().Mark();
  // M15B6's record carries the default gain range, but its sensor has no gain step.
  const bool no_gain_step = key_.key == "M15B6";
  if (record.gainmin < record.gainmax && !no_gain_step) {
    ASSERT_EQ(Ostrel_put_ExpoAGain(h, 200), S_OK);
    EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "gain";
    uint16_t gain = 0;
    ASSERT_EQ(Ostrel_get_ExpoAGain(h, &gain), S_OK);
    EXPECT_EQ(gain, 200);
  } else {
    // A record without a gain range (fixed gain), or a sensor without a gain step,
    // refuses a gain and sends nothing.
    EXPECT_EQ(Ostrel_put_ExpoAGain(h, 200), kNotImplemented);
    EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "gain";
  }

  ASSERT_EQ(Ostrel_Stop(h), S_OK);

  // Another region, in software-trigger mode where the camera carries the trigger out:
  // the window is written again, a software trigger releases a frame and it follows
  // the region.
  const Region second_region = SecondRegion(full);
  mark = cam.trace().Mark();
  (void)SetRegion(h, cam, second_region.x, second_region.y, second_region.width, second_region.height);
  int32_t mode = -1;
  if (software_trigger) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 1), S_OK);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 1);
  } else {
    // No software trigger on the camera: without a trigger input the external trigger is
    // refused (a software trigger would be emulated by the grab thread); with only an
    // input the software trigger is. The camera stays in video mode.
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, external_trigger ? 1 : 2), kNotImplemented);
    ASSERT_EQ(Ostrel_get_Option(h, kTriggerOption, &mode), S_OK);
    EXPECT_EQ(mode, 0);
  }
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  EXPECT_GT(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "window";
  if (software_trigger) {
    // In trigger mode nothing comes before the trigger.
    FrameInfo early{};
    const bool came = Ostrel_WaitImageV4(h, kQuietMs, image_.data(), 0, 8, 0, &early) == S_OK;
    if (IgnoresTriggerMode(key_.key)) {
      EXPECT_TRUE(came) << "honours trigger mode now: take it off the list of cameras that ignore it";
      if (came) std::printf("ignores trigger mode: %s\n", key_.key.c_str());
    } else {
      EXPECT_FALSE(came) << "a frame came in trigger mode without a trigger";
    }
    if ((record.info.flag & kFlagTrigSingle) != 0) {
      mark = cam.trace().Mark();
      EXPECT_EQ(Ostrel_Trigger(h, 2), E_INVALIDARG) << "one frame a trigger";
      EXPECT_EQ(cam.trace().CountSince(mark, OpKind::kRegisterWrite), 0u) << "a refused trigger";
    }
    EXPECT_EQ(Ostrel_Trigger(h, 1), S_OK);
  }
  ASSERT_EQ(Pull(h, info), S_OK);
  EXPECT_EQ(info.width, second_region.width);
  EXPECT_EQ(info.height, second_region.height);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  if (software_trigger) {
    EXPECT_EQ(Ostrel_put_Option(h, kTriggerOption, 0), S_OK);
  }
  ExpectTheRecordsTriggerModes(h, cam, record);

  Ostrel_Close(h);
  (void)closer.release();
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  stream_.reset();
  sim.Unplug(cam);
}

void ModelsExportFlowTest::OpenAndPullOne(const RecordCamera& rc) {
  SCOPED_TRACE(std::string(rc.profile->model) + ", record " + std::to_string(rc.index));
  camsim::SimCamera& cam = sim.Plug(*rc.profile);
  const std::optional<std::string> id = EnumeratedId(*rc.record);
  ASSERT_TRUE(id.has_value()) << "the simulated camera is not enumerated under its record";
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr);
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  EXPECT_EQ(Ostrel_query_Model(h), &rc.record->info);
  const Region region = SecondRegion(StartReadout(*rc.record, cam.profile().frame->geometry));
  (void)SetRegion(h, cam, region.x, region.y, region.width, region.height);
  KeepFewBuffers(h, *rc.record);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  FrameInfo info{};
  ASSERT_EQ(Pull(h, info), S_OK);
  EXPECT_EQ(info.width, region.width);
  EXPECT_EQ(info.height, region.height);
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  ExpectTheRecordsTriggerModes(h, cam, *rc.record);
  Ostrel_Close(h);
  (void)closer.release();
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  stream_.reset();
  sim.Unplug(cam);
}

TEST_P(ModelsExportFlowTest, ProgramFlowThroughTheExports) {
  ASSERT_NO_FATAL_FAILURE(FullFlow(key_.records.front()));
  for (size_t i = 1; i < key_.records.size(); ++i) ASSERT_NO_FATAL_FAILURE(OpenAndPullOne(key_.records[i]));
}

// ---- Streaming as the driver programs the camera ----

// Attaches a stream that sends what the driver programmed (window, sample depth), as the
// cameras a program sees do; the test tells it nothing.
void AttachProgrammedStream(camsim::SimCamera& cam, std::unique_ptr<camsim::FrameStream>& stream) {
  camsim::FrameStream::Settings settings;
  settings.frame = *cam.profile().frame;
  settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
  settings.pattern_period = 1;
  stream.reset();
  stream = std::make_unique<camsim::FrameStream>(cam, settings);
}

std::string Code(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
  return code;
}

// Plugs `rc`'s camera with the stream above, opens it through the exports and runs
// `steps` on the handle; answers what went wrong, one line a step (empty: nothing did).
// The camera is closed and unplugged on every way out.
template <typename Steps>
std::vector<std::string> ModelsExportFlowTest::OnProgrammedCamera(const RecordCamera& rc, Steps&& steps) {
  camsim::SimCamera& cam = sim.Plug(*rc.profile);
  AttachProgrammedStream(cam, stream_);
  std::vector<std::string> problems;
  const std::optional<std::string> id = EnumeratedId(*rc.record);
  HOstrel h = id ? Ostrel_Open(id->c_str()) : nullptr;
  if (!id) {
    problems.push_back("not enumerated");
  } else if (h == nullptr) {
    problems.push_back("does not open");
  } else {
    KeepFewBuffers(h, *rc.record);
    steps(h, cam, problems);
    Ostrel_Close(h);
  }
  stream_.reset();
  sim.Unplug(cam);
  return problems;
}

// Starts `rc`'s camera at its default settings and then at each resolution index, and
// pulls a frame each time: every frame must come at the size the record's resolution
// table gives for that index.
std::vector<std::string> ModelsExportFlowTest::StreamAsProgrammed(const RecordCamera& rc, bool every_index) {
  const ModelRecord& record = *rc.record;
  return OnProgrammedCamera(rc, [&](HOstrel h, camsim::SimCamera&, std::vector<std::string>& problems) {
    // Raw output: the frames' size is the point here, and the pipeline's colour work on
    // every full frame would cost most of the time (the library's own option: the camera
    // is told nothing of it).
    if (Ostrel_put_Option(h, kRawOption, 1) != S_OK) problems.push_back("raw output refused");
    // Left unwritten: the library writes each frame into it, and zeroing a buffer of
    // the whole sensor first touched every page of it once more for each record.
    const std::unique_ptr<uint8_t[]> image =
        std::make_unique_for_overwrite<uint8_t[]>(size_t(record.maxwidth) * record.maxheight * 2 + 4096);
    const uint32_t count = record.info.preview;
    const auto pull = [&](const std::string& step, uint32_t index) {
      FrameInfo info{};
      const HRESULT hr = Ostrel_WaitImageV4(h, 5000, image.get(), 0, 8, 0, &info);
      const OstrelResolution& want = record.info.res[index];
      if (hr != S_OK) {
        problems.push_back(step + ": no frame (" + Code(hr) + ")");
      } else if (info.width != want.width || info.height != want.height) {
        problems.push_back(step + ": " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                           ", the table gives " + std::to_string(want.width) + "x" + std::to_string(want.height));
      }
    };
    // At the defaults: nothing set before the start.
    if (Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr) != S_OK) {
      problems.push_back("defaults: does not start");
    } else {
      pull("defaults (index " + std::to_string(record.defres) + ")", record.defres < count ? record.defres : 0);
      (void)Ostrel_Stop(h);
    }
    for (uint32_t index = 0; every_index && index < count; ++index) {
      if (index == record.defres) continue;  // the defaults' start streamed it
      const std::string step = "index " + std::to_string(index);
      if (Ostrel_put_eSize(h, index) != S_OK) {
        problems.push_back(step + ": refused");
        continue;
      }
      if (Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr) != S_OK) {
        problems.push_back(step + ": does not start");
        continue;
      }
      pull(step, index);
      (void)Ostrel_Stop(h);
    }
  });
}

// Records whose simulated camera does not yet send what their driver programs, and why
// they stay so: each is named by the test that streams every record, and one that streams
// again fails it until it leaves this list.
struct Unreached {
  std::string_view model;
  std::string_view why;
};
const std::vector<Unreached> kUnreached = {};

const Unreached* FindUnreached(std::string_view model) {
  for (const Unreached& u : kUnreached) {
    if (u.model == model) return &u;
  }
  return nullptr;
}

// Every record of the key streams at its default settings, and the first at each
// resolution index, with the simulated camera sending only what the driver programmed.
// (The key's further records run the same driver on the same sensor under other ids or
// ports: their default start shows that their rows reach it.)
TEST_P(ModelsExportFlowTest, EveryRecordStreamsWhatItsDriverProgrammed) {
  for (const RecordCamera& rc : key_.records) {
    const std::vector<std::string> problems = StreamAsProgrammed(rc, &rc == &key_.records.front());
    const std::string name = std::string(rc.profile->model) + " (record " + std::to_string(rc.index) + ")";
    std::string text;
    for (const std::string& p : problems) text += "\n  " + p;
    if (const Unreached* u = FindUnreached(rc.profile->model)) {
      EXPECT_FALSE(problems.empty()) << name << " streams now: take it off the unreached list (" << u->why << ")";
      if (!problems.empty()) std::printf("unreached: %s:%s\n", name.c_str(), text.c_str());
    } else {
      EXPECT_TRUE(problems.empty()) << name << " could not be reached:" << text;
    }
  }
}

// ---- A region as the driver programs it ----

// A region at the picture's bottom-right corner: its window ends at the sensor's last row
// and column, where rounding a window outward overruns a frame whose size is no multiple
// of the sensor's step.
Region CornerRegion(uint32_t full_width, uint32_t full_height) {
  const uint32_t width = std::min(336u, full_width / 2), height = std::min(272u, full_height / 2);
  return {(full_width - width) & ~1u, (full_height - height) & ~1u, width, height};
}

// Sets each region on `rc`'s camera through the exports and pulls two frames: each must
// come at the region's size, cut by the library from the window the camera sent.
std::vector<std::string> ModelsExportFlowTest::RegionAsProgrammed(const RecordCamera& rc) {
  return OnProgrammedCamera(rc, [&](HOstrel h, camsim::SimCamera& cam, std::vector<std::string>& problems) {
    // The corner of the picture the library reports (a record may read less than the sensor).
    int32_t width = 0, height = 0;
    if (Ostrel_get_Size(h, &width, &height) != S_OK) {
      problems.push_back("no size");
      return;
    }
    const Region inner = FirstRegion(StartReadout(*rc.record, cam.profile().frame->geometry));
    for (const auto& [name, region] : {std::pair{"inner", inner}, std::pair{"corner", CornerRegion(uint32_t(width), uint32_t(height))}}) {
      const std::string at = std::string(name) + " region " + std::to_string(region.x) + "," + std::to_string(region.y) + ": ";
      if (Ostrel_put_Roi(h, region.x, region.y, region.width, region.height) != S_OK) {
        problems.push_back(at + "refused");
        return;
      }
      if (Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr) != S_OK) {
        problems.push_back(at + "does not start");
        return;
      }
      for (int i = 0; i < 2 && problems.empty(); ++i) {
        FrameInfo info{};
        const HRESULT hr = Pull(h, info);
        const std::string frame = at + "frame " + std::to_string(i) + ": ";
        if (hr != S_OK) {
          problems.push_back(frame + "none (" + Code(hr) + ")");
        } else if (info.width != region.width || info.height != region.height) {
          problems.push_back(frame + std::to_string(info.width) + "x" + std::to_string(info.height) +
                             " for a region of " + std::to_string(region.width) + "x" + std::to_string(region.height));
        }
      }
      (void)Ostrel_Stop(h);
    }
  });
}

// A region set through the exports reaches the frames of every record of the key (its
// twins and variants may program another window), with the simulated camera sending only
// the window the driver programmed for it.
TEST_P(ModelsExportFlowTest, ARegionReachesTheFramesAsTheDriverProgramsIt) {
  for (const RecordCamera& rc : key_.records) {
    std::string text;
    for (const std::string& p : RegionAsProgrammed(rc)) text += "\n  " + p;
    EXPECT_EQ(text, "") << rc.profile->model << " (record " << rc.index << "): the region did not reach the frames";
  }
}

// A camera answering another chip id than its row's: the open keeps the time-out, the
// start answers it and the sensor is never written.
TEST_P(ModelsExportFlowTest, AWrongChipIdFailsTheOpenWithoutTouchingTheSensor) {
  const camsim::ModelFacts& facts = *key_.facts;
  if (facts.chip_source == camsim::ChipIdSource::kNone) GTEST_SKIP() << "the open checks no chip id";
  const RecordCamera& rc = key_.records.front();
  camsim::Profile profile = *rc.profile;
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  ASSERT_FALSE(answers.empty());
  ASSERT_EQ(answers[0].address, facts.chip_register);  // the generator puts the chip id first
  answers[0].value = uint16_t(~facts.chip_id);
  profile.responders = answers;
  camsim::SimCamera& cam = sim.Plug(profile);
  const std::optional<std::string> id = EnumeratedId(*rc.record);
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr) << "the failed open is kept with the handle";
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  const size_t mark = cam.trace().Mark();
  EXPECT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), kChipIdTimeout);
  EXPECT_EQ(SensorWrites(cam, mark), 0u);
  Ostrel_Close(h);
  (void)closer.release();
  sim.Unplug(cam);
}

std::vector<std::string> DrivenKeyNames() {
  std::vector<std::string> names;
  for (const KeyCase& k : CatalogueKeys()) names.push_back(k.key);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Keys, ModelsExportFlowTest, ::testing::ValuesIn(DrivenKeyNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace ostrel
