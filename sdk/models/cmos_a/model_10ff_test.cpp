// Cameras 10FF and 10FE: the arithmetic of both FPGA generations as tables of cases
// (exposure, gain, line length, black level, window, region, tables), then each camera
// under both product ids on its simulated camera (the first id runs the legacy FPGA, the
// second reads version 0x0300): open, start, frames (deep ones turned back on the new
// FPGA only), exposure, gain, speed, black level, region, depth, the still switch, a
// counted trigger, a guide pulse, stop; and the faults mended: a guide pulse whose count
// does not fit, a sensor or FPGA that never answers its identity, a failed exposure row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "camsim/frame_pattern.h"
#include "models/cmos_a/model_10ff.h"
#include "models/cmos_a/model_14ff.h"
#include "models/frame/driver_test_support.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::OpKind;
using camsim::Space;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr HRESULT kChipIdTimeout = HRESULT(0x8007001F);

Pairs PairsOfRows(const HwList& list) {
  Pairs out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// ---- Arithmetic ----------------------------------------------------------------------

struct Exposure10FFCase {
  const char* what;
  const Row10FF* row;
  bool fresh;
  uint32_t time_us, line_length, height;
  uint32_t lines, shutter, frame;
};

class Exposure10FFTest : public ::testing::TestWithParam<Exposure10FFCase> {};

TEST_P(Exposure10FFTest, LinesShutterAndFrameLength) {
  const Exposure10FFCase& c = GetParam();
  const Exposure10FF e = Exposure10FFOf(c.time_us, c.line_length, c.height, c.row->forms, c.fresh);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(e.shutter, c.shutter);
  EXPECT_EQ(e.frame, c.frame);
  // Sensor hold, the shutter's three bytes (0x3022 one bit, or two on camera 1219's new
  // FPGA), the FPGA's frame length halves, release; sensor rows through the bridge on
  // the new FPGA.
  const uint32_t high = c.fresh ? c.row->forms.new_shutter_high : 1;
  const Pairs sensor = {{0x3001, 1},
                        {0x3020, c.shutter & 0xFF},
                        {0x3021, (c.shutter >> 8) & 0xFF},
                        {0x3022, (c.shutter >> 16) & high},
                        {0x4000, c.frame >> 16},
                        {0x5000, c.frame & 0xFFFF},
                        {0x3001, 0}};
  Pairs expected;
  for (const auto& [reg, value] : sensor) {
    const bool fpga = reg == 0x4000 || reg == 0x5000 || !c.fresh;
    expected.emplace_back(fpga ? reg : 0x1002, fpga ? value : ((reg & 0xFF) << 8) | value);
  }
  EXPECT_EQ(PairsOfRows(e.rows), expected);
  EXPECT_EQ(e.rows.triples()[4].target, kTargetFpga);
  EXPECT_EQ(e.rows.triples()[1].target, c.fresh ? kTargetFpga : kTargetCmos);
}

const Row10FF* const k10FF = &RowCModel10FF();
const Row10FF* const k1219 = &RowCModel1219();

INSTANTIATE_TEST_SUITE_P(
    Cases, Exposure10FFTest,
    ::testing::Values(
        Exposure10FFCase{"10 ms at the start line", k10FF, false, 10000, 3400, 1080, 196, 928, 1125},
        Exposure10FFCase{"0 us is one line", k10FF, false, 0, 3400, 1080, 1, 1123, 1125},
        Exposure10FFCase{"line length 0 is one line", k10FF, false, 10000, 0, 1080, 1, 1123, 1125},
        Exposure10FFCase{"h + 37 lines stay in the frame", k10FF, false, 11170, 665, 1080, 1117, 7, 1125},
        Exposure10FFCase{"h + 38 lines lengthen the frame", k10FF, false, 11180, 665, 1080, 1118, 7, 1126},
        Exposure10FFCase{"1 s at level 0", k10FF, false, 1000000, 6800, 1080, 9779, 7, 9787},
        Exposure10FFCase{"the shutter's bit 16", k10FF, false, 0, 3400, 0xFFFF, 1, 0x1002A, 0x1002C},
        Exposure10FFCase{"a count past 32 bits is one line", k10FF, false, 0xFFFFFFFF, 1, 1080, 1, 1123, 1125},
        Exposure10FFCase{"a small window", k10FF, false, 20000, 3400, 304, 391, 7, 399},
        Exposure10FFCase{"new FPGA in integers", k10FF, true, 10000, 3400, 1080, 79, 1045, 1125},
        Exposure10FFCase{"new FPGA line length 0", k10FF, true, 10000, 0, 1080, 1, 1123, 1125},
        Exposure10FFCase{"new FPGA one bit of 0x3022", k10FF, true, 0, 3400, 0x20000, 1, 0x2002B, 0x2002D},
        Exposure10FFCase{"1219 legacy at 35.7", k1219, false, 10000, 3720, 1080, 96, 1028, 1125},
        Exposure10FFCase{"1219 new in double precision", k1219, true, 10000, 2600, 1080, 104, 1020, 1125},
        Exposure10FFCase{"1219 new line length 0", k1219, true, 10000, 0, 1080, 1, 1123, 1125},
        Exposure10FFCase{"1219 new two bits of 0x3022", k1219, true, 0, 2600, 0x20000, 1, 0x2002B, 0x2002D},
        Exposure10FFCase{"1219 long exposure", k1219, true, 1000000, 1336, 1080, 20210, 7, 20218}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p != 0; ++p) name += std::isalnum(uint8_t(*p)) ? *p : '_';
      return name;
    });

TEST(Gain10FFTest, ThreeTenthsDecibelStepsFromUnityUp) {
  const std::pair<uint16_t, uint16_t> cases[] = {{100, 0}, {200, 20}, {5000, 113}, {1000, 66}, {65535, 187},
                                                 // Below unity (0 included) the law has no answer: unity.
                                                 {99, 0}, {1, 0}, {0, 0}};
  for (const auto& [gain, code] : cases) EXPECT_EQ(GainCode10FF(gain), code) << gain;
}

TEST(LineLength10FFTest, LevelsOfBothGenerationsAndTheirDeepDoubles) {
  const std::tuple<const Row10FF*, bool, uint16_t, uint16_t, uint16_t> cases[] = {
      {k10FF, false, 0, 6800, 13600}, {k10FF, false, 1, 5100, 10200}, {k10FF, false, 2, 3400, 6800},
      {k10FF, false, 7, 3400, 6800},  {k10FF, true, 0, 2600, 5200},   {k10FF, true, 1, 1950, 3900},
      {k10FF, true, 2, 1340, 2680},   {k10FF, true, 3, 3400, 6800},   {k10FF, true, 9, 3400, 6800},
      {k1219, false, 0, 3720, 7440},  {k1219, false, 1, 2500, 5000},  {k1219, false, 5, 1860, 3720},
      {k1219, true, 0, 2600, 5200},   {k1219, true, 1, 1950, 3900},   {k1219, true, 3, 1336, 2672}};
  for (const auto& [row, fresh, level, shallow, deep] : cases) {
    EXPECT_EQ(LineLength10FF(level, false, fresh, row->forms), shallow) << row->label << fresh << " " << level;
    EXPECT_EQ(LineLength10FF(level, true, fresh, row->forms), deep) << row->label << fresh << " " << level;
  }
}

TEST(BlackLevel10FFTest, SixteenTimesInEightBitFrames) {
  const std::tuple<uint32_t, bool, uint16_t> cases[] = {{10, false, 160}, {10, true, 10}, {0x1F, false, 0x1F0},
                                                        {0, false, 0}};
  for (const auto& [level, deep, value] : cases) EXPECT_EQ(BlackLevelValue10FF(level, deep), value) << level;
}

TEST(Window10FFTest, LegacyWindowInSensorRowsAndTheFpgaWindowAt8200) {
  EXPECT_EQ(PairsOfRows(LegacyWindow10FF(1920, 1080, 0, 0, k10FF->forms)),
            (Pairs{{0x303C, 8}, {0x303D, 0}, {0x303E, 0x38}, {0x303F, 4}, {0x3040, 12}, {0x3041, 0},
                   {0x3042, 0x80}, {0x3043, 7}, {0x8200, 1920}, {0x8400, 1080}, {0x8600, 0}, {0x8800, 13}}));
  // Camera 1219's legacy FPGA takes the width in 4-pixel groups and 1 at 0x8600.
  EXPECT_EQ(PairsOfRows(LegacyWindow10FF(1920, 1080, 0, 0, k1219->forms)),
            (Pairs{{0x303C, 8}, {0x303D, 0}, {0x303E, 0x38}, {0x303F, 4}, {0x3040, 12}, {0x3041, 0},
                   {0x3042, 0x80}, {0x3043, 7}, {0x8200, 480}, {0x8400, 1080}, {0x8600, 1}, {0x8800, 13}}));
  const HwList small = LegacyWindow10FF(368, 304, 1544, 708, k10FF->forms);
  EXPECT_EQ(PairsOfRows(small).front(), (std::pair<uint32_t, uint32_t>{0x303C, (708 + 8) & 0xFF}));
  EXPECT_EQ(PairsOfRows(small)[5], (std::pair<uint32_t, uint32_t>{0x3041, ((1544 + 12) >> 8) & 7}));
}

TEST(AlignRoi10FFTest, FourPixelStepsOnTheLegacyFpgaSixteenOnTheNew) {
  const std::tuple<const Row10FF*, bool, RoiRect, RoiRect> cases[] = {
      {k10FF, true, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {k10FF, false, {0, 0, 0, 0}, {0, 0, 1920, 1080}},
      {k10FF, true, {0, 0, 100, 100}, {0, 0, 368, 304}},
      {k10FF, true, {1900, 1000, 1910, 1010}, {1552, 720, 1920, 1024}},
      {k10FF, false, {1900, 1000, 1910, 1010}, {1544, 708, 1912, 1012}},
      {k10FF, false, {2, 3, 370, 307}, {0, 0, 372, 308}},
      {k10FF, true, {2, 3, 370, 307}, {0, 0, 384, 320}},
      {k10FF, false, {100, 100, 900, 700}, {100, 100, 900, 700}},
      // Camera 1219's legacy FPGA: columns in steps of 8, rows of 4.
      {k1219, false, {2, 3, 370, 307}, {0, 0, 376, 308}},
      {k1219, false, {1900, 1000, 1910, 1010}, {1544, 708, 1912, 1012}},
      {k1219, false, {100, 102, 900, 702}, {96, 100, 904, 704}},
      {k1219, true, {1900, 1000, 1910, 1010}, {1552, 720, 1920, 1024}},
  };
  for (const auto& [row, fresh, in, out] : cases) {
    const RoiRect got = AlignRoi10FF(in, fresh, row->forms);
    EXPECT_TRUE(got.left == out.left && got.top == out.top && got.right == out.right && got.bottom == out.bottom)
        << row->label << " " << fresh << ": " << in.left << "," << in.top << "," << in.right << "," << in.bottom
        << " -> " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

TEST(Tables10FFTest, RowCountsGivenRowsAndTheBridgeForm) {
  const std::span<const uint16_t> a = TableA10FF(false);
  ASSERT_EQ(a.size(), 2u * 49);
  const uint16_t head[] = {0x305C, 0x18, 0x305D, 0x00, 0x305E, 0x20, 0x305F, 0x01, 0x315E, 0x1A, 0x3164, 0x1A,
                           0x3480, 0x49, 0xFFFF, 10,   0x300F, 0x00, 0x3010, 0x21, 0x3012, 0x64, 0x3016, 0x09};
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), a.begin()));
  EXPECT_EQ(a[a.size() - 2], 0x33B3);
  // The same pairs through the bridge: 0xHHLL = v as 0x1000 + (0xHH - 0x2E), 0xLL << 8 | v.
  const std::span<const uint16_t> bridged = TableA10FF(true);
  ASSERT_EQ(bridged.size(), a.size());
  for (size_t i = 0; i < a.size(); i += 2) {
    if (a[i] == 0xFFFF) {
      EXPECT_EQ(bridged[i], 0xFFFF);
      EXPECT_EQ(bridged[i + 1], a[i + 1]);
      continue;
    }
    EXPECT_EQ(bridged[i], 0x1000 + ((a[i] >> 8) - 0x2E)) << i;
    EXPECT_EQ(bridged[i + 1], ((a[i] & 0xFF) << 8) | a[i + 1]) << i;
  }
  EXPECT_EQ(bridged[12], 0x1006);  // 0x3480 = 0x49
  EXPECT_EQ(bridged[13], 0x8049);
  ASSERT_EQ(TableB10FF().size(), 2u * 10);
  EXPECT_EQ(TableB10FF()[10], 0x3046);
  EXPECT_EQ(TableB10FF()[11], 0xE1);
  ASSERT_EQ(TableC10FF().size(), 2u * 3);
  EXPECT_EQ(TableC10FF()[5], 0x40);
  ASSERT_EQ(TableD10FF().size(), 2u * 8);
  EXPECT_EQ(TableD10FF()[8], 0x300E);
  EXPECT_EQ(TableD10FF()[9], 0xF0);
  // Camera 1219: table A up to its wait, E, F (ending in operate), G, H.
  const std::tuple<char, size_t, uint16_t, uint16_t> counts[] = {
      {'A', 8, 0xFFFF, 10}, {'E', 6, 0x313B, 0x61}, {'F', 10, 0x3000, 0x00}, {'G', 6, 0x3007, 0x40},
      {'H', 3, 0x300E, 0x00}};
  for (const auto& [name, pairs, last_reg, last_value] : counts) {
    const std::span<const uint16_t> t = Tables1219(name);
    ASSERT_EQ(t.size(), 2 * pairs) << name;
    EXPECT_EQ(t[t.size() - 2], last_reg) << name;
    EXPECT_EQ(t[t.size() - 1], last_value) << name;
  }
}

// ---- On the simulated camera ---------------------------------------------------------------

struct Record10FF {
  size_t record;
  const char* profile;
  const Row10FF* row;
  bool new_fpga;
  bool older_board = false;  // camera 1219 with the legacy FPGA: version 0x0200, identity 0x290C
};

class Model10FFSimTest : public ostrel::testing::DriverSimTest<CModel10FF, Row10FF>,
                         public ::testing::WithParamInterface<Record10FF> {
 protected:
  CModel10FF& OpenIt() {
    if (!GetParam().older_board) return Open(GetParam().record, GetParam().profile, *GetParam().row);
    PlugWith(Profile());
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  // The record's simulated camera; camera 1219's older board answers the legacy version
  // and identity.
  camsim::Profile Profile() {
    camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
    if (GetParam().older_board) {
      answers_.assign(profile.responders.begin(), profile.responders.end());
      for (camsim::Responder& r : answers_) {
        if (r.address == 0xFFFF) r.value = kLegacyFpgaId1219;
        if (r.address == 0xFEFF || r.address == 0xFCFF) r.value = 0x0200;
      }
      profile.responders = answers_;
    }
    return profile;
  }
  bool Fresh() const { return GetParam().new_fpga; }
  bool Is1219() const { return GetParam().row == &RowCModel1219(); }
  const Forms10FF& Forms() const { return GetParam().row->forms; }
  std::vector<camsim::Responder> answers_;
  void PlugWith(camsim::Profile profile) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel10FF>(*GetParam().row, Models().at(GetParam().record), config.get(),
                                          sim.Path(*cam));
  }
  // Writes since `mark` in `space`, in order: the CMOS register request lands in the
  // register space, bWriteFPGA in the FPGA space.
  Pairs Writes(size_t mark, Space space) const {
    Pairs out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
      if (op.space == space) out.emplace_back(op.address, op.value);
    }
    return out;
  }
  // Sensor writes since `mark` as {sensor register, value}, whichever way they went.
  Pairs SensorWrites(size_t mark) const {
    Pairs out;
    if (!Fresh()) return Writes(mark, Space::kRegister);
    for (const auto& [reg, value] : Writes(mark, Space::kFpga)) {
      if (reg >= 0x1002 && reg <= 0x1006) out.emplace_back(((reg - 0x1000 + 0x2E) << 8) | (value >> 8), value & 0xFF);
    }
    return out;
  }
  std::vector<camsim::Op> Requests(size_t mark, uint8_t request) const {
    std::vector<camsim::Op> out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == request) out.push_back(op);
    }
    return out;
  }
  std::vector<int32_t> ReadFrames(CModel10FF& d, uint32_t w, uint32_t h, uint8_t format,
                                  std::vector<uint8_t>& buffer, int count) {
    std::vector<int32_t> results;
    win::ForeignWaitScope foreign;
    std::thread reader = ostrel::testing::ClockThread([&] {
      for (int i = 0; i < count; ++i) {
        PlbFrame f;
        f.data = buffer.data();
        f.pixel_format = format;
        results.push_back(d.ReadFrame(f, w, h, nullptr));
      }
    });
    reader.join();
    return results;
  }
};

TEST_P(Model10FFSimTest, OpensOnTheIdentityOfItsGeneration) {
  CModel10FF& d = OpenIt();
  EXPECT_EQ(d.new_fpga(), Fresh());
  uint16_t version = 0x1111;
  const std::vector<camsim::Op> fpga_reads = Requests(0, 0x0C);
  const std::vector<camsim::Op> sensor_reads = Requests(0, 0x0A);
  if (Is1219()) {
    // Always a version (0xFCFF under id 0x1219), then the FPGA's identity.
    EXPECT_EQ(d.fpga_version(), Fresh() ? 0x0300 : 0x0200);
    EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, d.fpga_version());
    ASSERT_EQ(fpga_reads.size(), 2u);
    EXPECT_EQ(fpga_reads[0].wire_index, d.product_id() == 0x1219 ? 0xFCFF : 0xFEFF);
    EXPECT_EQ(fpga_reads[1].wire_index, 0xFFFF);
    EXPECT_TRUE(sensor_reads.empty());
  } else if (Fresh()) {
    EXPECT_EQ(d.fpga_version(), 0x0300);
    EXPECT_EQ(d.ReadFpgaVersion(&version), S_OK);
    EXPECT_EQ(version, 0x0300);
    ASSERT_EQ(fpga_reads.size(), 2u);  // the version, then the identity at once
    EXPECT_EQ(fpga_reads[0].wire_index, 0xFEFF);
    EXPECT_EQ(fpga_reads[1].wire_index, 0xFFFF);
    EXPECT_TRUE(sensor_reads.empty());
  } else {
    // The first product id never reads the version: the legacy generation, whose
    // version query fails honestly.
    EXPECT_EQ(d.fpga_version(), 0);
    EXPECT_EQ(d.ReadFpgaVersion(&version), E_NOTIMPL);
    EXPECT_EQ(version, 0x1111);
    EXPECT_TRUE(fpga_reads.empty());
    ASSERT_EQ(sensor_reads.size(), 1u);
    EXPECT_EQ(sensor_reads[0].wire_index, 0x301E);
  }
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(Model10FFSimTest, StartsInVideoModeAndStreamsFramesOfTheWindow) {
  CModel10FF& d = OpenIt();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Pairs sensor = SensorWrites(mark);
  ASSERT_GT(sensor.size(), 40u);
  // Camera 1219 goes from table A's head to its table E.
  if (Is1219()) {
    EXPECT_EQ(sensor[8], (std::pair<uint32_t, uint32_t>{0x3011, 0x02}));
  }
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));  // reset first
  EXPECT_EQ(sensor[1], (std::pair<uint32_t, uint32_t>{0x305C, 0x18}));
  // The record's conversion gain is high; the sensor operates again after the window.
  EXPECT_NE(std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x3009, 0x12}), sensor.end());
  EXPECT_NE(std::find(sensor.begin(), sensor.end(), std::pair<uint32_t, uint32_t>{0x3000, 0}), sensor.end());
  const Pairs fpga = Writes(mark, Space::kFpga);
  EXPECT_EQ(fpga.back(), (std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}));
  const std::vector<camsim::Op> depth = Requests(mark, 0x22);
  EXPECT_EQ(depth.empty(), !Fresh() && !Forms().depth_request_always);
  if (!depth.empty()) {
    EXPECT_EQ(depth[0].wire_value, 1);
  }
  if (Fresh()) {
    EXPECT_EQ(Fpga(0xA200), 480u);
    EXPECT_EQ(Fpga(0xA400), 1080u);
    EXPECT_EQ(Fpga(0x5C00), 16200u);  // 480 x 1080 four-pixel groups = 16200 x 32
  } else {
    EXPECT_EQ(Fpga(0x8200), Forms().legacy_window_in_groups ? 480u : 1920u);
    EXPECT_EQ(Fpga(0x8400), 1080u);
    EXPECT_EQ(Fpga(0x8800), 13u);
    // The FPGA's depth register, where the camera takes no depth request.
    EXPECT_EQ(std::find(fpga.begin(), fpga.end(), std::pair<uint32_t, uint32_t>{0x0200, 0}) != fpga.end(),
              !Forms().depth_request_always);
  }
  EXPECT_EQ(Fpga(0x8000), LineLength10FF(d.m_speed, false, Fresh(), d.row().forms));
  EXPECT_EQ(d.line_length(), Fpga(0x8000));

  // A region: its aligned window, then frames of that size.
  const RoiRect region = d.AlignRoi({1900, 1000, 1910, 1010});
  d.WriteRoiRegisters(region);
  const uint32_t w = uint32_t(region.right - region.left), h = uint32_t(region.bottom - region.top);
  EXPECT_EQ(w, 368u);
  EXPECT_EQ(d.window_height(), h);
  EXPECT_EQ(Fpga(Fresh() ? 0xA200 : 0x8200), Fresh() || Forms().legacy_window_in_groups ? w / 4 : w);
  camsim::FrameStream stream(*cam, SmallFrames({w, h, camsim::PixelEncoding::kRaw8, 8}));
  (void)bWriteFPGA(&d, 0x0A00, 0xFFFF);
  std::vector<uint8_t> buffer(size_t(w) * h * 2);
  for (int32_t r : ReadFrames(d, w, h, 0, buffer, 3)) EXPECT_EQ(r, 1);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Deep samples come with turned nibbles from the new FPGA only (camera 1219: from both).
TEST_P(Model10FFSimTest, DeepSamplesAreTurnedBackWhereTheCameraTurnsThem) {
  CModel10FF& d = OpenIt();
  d.m_pixel_format = 2;
  if (!d.PlbIsHighDepth()) GTEST_SKIP() << "the record takes 8-bit samples only";
  ASSERT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.line_length(), LineLength10FF(d.m_speed, true, Fresh(), d.row().forms));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 16, 16}));
  const bool turned = Fresh() || Forms().rotate_always;
  const camsim::FrameGeometry sent{368, 304,
                                   turned ? camsim::PixelEncoding::kRaw16Rotated : camsim::PixelEncoding::kRaw16, 12};
  camsim::FrameStream stream(*cam, SmallFrames(sent));
  (void)bWriteFPGA(&d, 0x0A00, 0xFFFF);
  std::vector<uint8_t> buffer(size_t(368) * 304 * 2);
  ASSERT_EQ(ReadFrames(d, 368, 304, 2, buffer, 1), std::vector<int32_t>{1});
  camsim::FrameGeometry plain = sent;
  plain.encoding = camsim::PixelEncoding::kRaw16;
  EXPECT_EQ(buffer, camsim::EncodePattern(plain, 0));
}

TEST_P(Model10FFSimTest, ExposureGainSpeedBlackLevelAndDepthReachTheCamera) {
  CModel10FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  const uint32_t line = LineLength10FF(2, false, Fresh(), Forms());
  EXPECT_EQ(Fpga(0x8000), line);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  const Exposure10FF e = Exposure10FFOf(10000, line, 1080, Forms(), Fresh());
  EXPECT_EQ(Fpga(0x5000), e.frame);
  EXPECT_EQ(SensorWrites(mark), (Pairs{{0x3001, 1},
                                       {0x3020, e.shutter & 0xFF},
                                       {0x3021, (e.shutter >> 8) & 0xFF},
                                       {0x3022, 0},
                                       {0x3001, 0}}));
  if (!Fresh() && !Is1219()) {
    // The example: 10 ms at 3400 is 196 lines, frame 1125, shutter 928.
    EXPECT_EQ(e.shutter, 928u);
    EXPECT_EQ(Writes(mark, Space::kFpga), (Pairs{{0x4000, 0}, {0x5000, 1125}}));
  }
  // The long-exposure switch: past h + 37 lines the frame grows.
  ASSERT_EQ(d.SetExpoTimeInternal(1000000), S_OK);
  EXPECT_GT(Fpga(0x5000), 1125u);

  for (const auto& [gain, code] : {std::pair<uint16_t, uint32_t>{200, 20}, {5000, 113}, {50, 0}}) {
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(gain), S_OK);
    EXPECT_EQ(SensorWrites(mark), (Pairs{{0x3014, code}})) << gain;
  }
  d.m_pixel_format = 0;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBlackLevel(10), S_OK);
  EXPECT_EQ(SensorWrites(mark), (Pairs{{0x3001, 1}, {0x300A, 160}, {0x300B, 0}, {0x3001, 0}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  // The argument chooses on the legacy FPGA and on camera 1219; else the pipeline's
  // conversion gain (high on this record).
  const uint32_t chosen = !Fresh() || Forms().gain_mode_from_argument ? 0x02 : (d.PlbGetCG() != 0 ? 0x12 : 0x02);
  EXPECT_EQ(SensorWrites(mark), (Pairs{{0x3009, chosen}}));

  // Realtime: the FPGA's buffered mode on the new generation, nothing on the legacy one.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Writes(mark, Space::kFpga), Fresh() ? (Pairs{{0xB600, 0}}) : Pairs{});

  // Depth: announced by request 0x22 (new) or FPGA 0x0200 (legacy); the line length doubles.
  d.m_pixel_format = 2;
  const bool deep = d.PlbIsHighDepth();
  mark = cam->trace().Mark();
  d.SetHighBitDepth(deep);
  if (Fresh() || Forms().depth_request_always) {
    EXPECT_EQ(Requests(mark, 0x22).size(), 2u);
  } else {
    EXPECT_EQ(Writes(mark, Space::kFpga).front(), (std::pair<uint32_t, uint32_t>{0x0200, deep ? 1u : 0u}));
  }
  EXPECT_EQ(Fpga(0x8000), LineLength10FF(2, deep, Fresh(), d.row().forms));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// Trigger count 1 sends one frame; the camera then holds its output until the next count.
TEST_P(Model10FFSimTest, TriggerModeHoldsTheFramesUntilACountedTrigger) {
  CModel10FF& d = OpenIt();
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  Pairs output;
  for (const auto& wr : Writes(mark, Space::kFpga)) {
    if (wr.first == 0x0A00) output.push_back(wr);
  }
  // Legacy: each trigger is 0, then the count.
  EXPECT_EQ(output, Fresh() ? (Pairs{{0x0A00, 0xFFFF}, {0x0A00, 0}})
                            : (Pairs{{0x0A00, 0}, {0x0A00, 0xFFFF}, {0x0A00, 0}, {0x0A00, 0}}));
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 16, 16}));
  camsim::FrameStream stream(*cam, SmallFrames({368, 304, camsim::PixelEncoding::kRaw8, 8}));
  std::vector<uint8_t> buffer(size_t(368) * 304);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(Writes(mark, Space::kFpga), (Pairs{{0x0A00, 0}, {0x0A00, 1}}));
  EXPECT_EQ(ReadFrames(d, 368, 304, 0, buffer, 1), std::vector<int32_t>{1});
  d.m_trigger_mode = 0;  // a read with a time limit finds no second frame
  EXPECT_EQ(ReadFrames(d, 368, 304, 0, buffer, 1), std::vector<int32_t>{0});
  EXPECT_EQ(stream.FramesSent(), 1u);

  // Back to video: the output runs again, then a stream reset.
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  const Pairs back = Writes(mark, Space::kFpga);
  EXPECT_NE(std::find(back.begin(), back.end(), std::pair<uint32_t, uint32_t>{0x0A00, 0xFFFF}), back.end());
  EXPECT_EQ(Requests(mark, 0x2A).size(), Fresh() ? 2u : 1u);  // the new FPGA flushes too
  EXPECT_EQ(Requests(mark, 0x01).size(), Fresh() ? 2u : 0u);  // legacy steps 0 and 3
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(Model10FFSimTest, GuidePulsesStillSwitchAndTheStop) {
  CModel10FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.St4PlusGuide(0, 100), S_OK);
  const std::vector<camsim::Op> pulses = cam->trace().Since(mark, OpKind::kVendorRequest);
  ASSERT_EQ(pulses.size(), 1u);
  EXPECT_EQ(pulses[0].request, 0x82);
  EXPECT_EQ(pulses[0].wire_value, 6);   // 200 half milliseconds = 6 x 30 + 20
  EXPECT_EQ(pulses[0].wire_index, 20);
  // A pulse whose count does not fit the 16-bit value (or whose doubling wraps) is
  // refused and sends nothing, rather than going out as a short pulse.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.St4PlusGuide(1, kLongestGuide14FF + 1), E_INVALIDARG);
  EXPECT_EQ(d.St4PlusGuide(1, 0x80000000u + 100), E_INVALIDARG);
  EXPECT_EQ(d.St4PlusGuide(5, 100), E_INVALIDARG);
  EXPECT_EQ(cam->trace().Mark(), mark);
  ASSERT_EQ(d.St4PlusGuide(3, kLongestGuide14FF), S_OK);

  // A still changes nothing.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  EXPECT_EQ(cam->trace().Mark(), mark);
  (void)d.StopCamera();
  const Pairs stop = Writes(mark, Space::kFpga);
  ASSERT_FALSE(stop.empty());
  EXPECT_NE(std::find(stop.begin(), stop.end(), std::pair<uint32_t, uint32_t>{0x0A00, 0}), stop.end());
  EXPECT_EQ(SensorWrites(mark).back(), (std::pair<uint32_t, uint32_t>{0x3003, 1}));
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

// A failed shutter row is answered, and the hold is still released.
TEST_P(Model10FFSimTest, AFailedExposureRowIsAnsweredAndTheHoldReleased) {
  CModel10FF& d = OpenIt();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = 2;  // the hold and one more row go through
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(20000)));
  const Pairs sensor = SensorWrites(mark);
  ASSERT_FALSE(sensor.empty());
  EXPECT_EQ(sensor.front(), (std::pair<uint32_t, uint32_t>{0x3001, 1}));
  EXPECT_EQ(sensor.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
}

// Another sensor (legacy) or FPGA (new) fails the open after 30 reads 50 ms apart, with
// nothing written after it.
TEST_P(Model10FFSimTest, AnotherIdentityFailsTheOpenAfterThirtyReads) {
  camsim::Profile profile = Profile();
  const bool by_fpga = Fresh() || Is1219();
  std::vector<camsim::Responder> answers(profile.responders.begin(), profile.responders.end());
  for (camsim::Responder& r : answers) {
    if (r.address == (by_fpga ? 0xFFFFu : 0x301Eu)) r.value ^= 0x0100;
  }
  profile.responders = answers;
  PlugWith(profile);
  const uint64_t start = win::TickCount64();
  EXPECT_EQ(driver->OpenUSB(nullptr), kChipIdTimeout);
  EXPECT_EQ(Requests(0, by_fpga ? 0x0C : 0x0A).size(), by_fpga ? 31u : 30u);  // the version, then 30 tries
  EXPECT_GE(win::TickCount64() - start, 1500u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
}

// A version read with a bad status byte leaves no version: the camera runs the legacy
// forms and must then show the sensor's identity.
TEST_P(Model10FFSimTest, AVersionWithABadStatusByteCountsAsLegacy) {
  if (!Fresh()) GTEST_SKIP() << "the first product id reads no version";
  camsim::Profile profile = Profile();
  profile.fpga_status = 7;
  PlugWith(profile);
  if (Is1219()) {
    // Its identity is the FPGA's too: it never counts, and the open fails.
    EXPECT_EQ(driver->OpenUSB(nullptr), kChipIdTimeout);
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterWrite), 0u);
    return;
  }
  ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
  EXPECT_FALSE(driver->new_fpga());
  EXPECT_EQ(Requests(0, 0x0A).size(), 1u);  // the sensor's identity
}

INSTANTIATE_TEST_SUITE_P(Records, Model10FFSimTest,
                         ::testing::Values(Record10FF{774, "SIM-M10FF", &RowCModel10FF(), false},
                                           Record10FF{774, "SIM-M10FF-USB2", &RowCModel10FF(), true},
                                           Record10FF{775, "SIM-M10FE", &RowCModel10FE(), false},
                                           Record10FF{775, "SIM-M10FE-USB2", &RowCModel10FE(), true},
                                           Record10FF{776, "SIM-M1219", &RowCModel1219(), true},
                                           Record10FF{777, "SIM-M1219-USB2", &RowCModel1219(), true},
                                           Record10FF{776, "SIM-M1219", &RowCModel1219(), false, true},
                                           Record10FF{777, "SIM-M1219-USB2", &RowCModel1219(), false, true}),
                         [](const auto& info) {
                           std::string name = info.param.profile + 4;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return info.param.older_board ? name + "_older_board" : name;
                         });

}  // namespace
}  // namespace ostrel::models::cmos_a
