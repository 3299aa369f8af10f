// The image-processor members of the sensor-port design (1209, 123F, 1260, 123D, 1262)
// against the cameras' numbers: line lengths by link, index and depth with the rounding
// and the cap, frame minimums and 0xEC28 words; regions by camera; the window of a region
// counted from the bottom edge; 1209's window (always 1456 sensor columns, the FPGA
// crops) and the binned crop starts of the other forms; 1262's frame memory from FPGA
// 0x0600; the start-up tables' lengths and given rows.
#include "models/common/model_1209.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_120b.h"

namespace ostrel::models::uncooled_c {
namespace {

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
using Values1209 = std::vector<uint32_t>;

Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}
uint32_t Fpga(const HwList& l, uint16_t reg) {
  uint32_t v = 0xFFFFFFFFu;
  for (const HwTriple& t : l.triples())
    if (t.reg == reg) v = t.value;
  return v;
}

TEST(Model1209Arithmetic, LineLengthsFrameMinimumsAndLinkWordsByCamera) {
  const struct {
    const char* name;
    const Window120B* row;
    Link12 link;
    uint8_t percent;
    uint32_t line, min_frame;
    uint16_t ec28;
  } cases[] = {
      {"1209 USB 3 full 8 bits at 100 %", &kWindow1209, {0, false, true}, 100, 290, 1126, 900},
      {"1209 USB 2 full at 1 %: 328,400 cut to 0xFFFE",
       &kWindow1209,
       {0, false, false},
       1,
       0xFFFE,
       1126,
       9000},
      {"1209 binned deep at 70 %: 414", &kWindow1209, {1, true, true}, 70, 414, 586, 900},
      {"1209 binned deep at 60 %: 483 raised to 484",
       &kWindow1209,
       {1, true, true},
       60,
       484,
       586,
       900},
      {"1209 USB 2 binned 8 bits, odd base raised",
       &kWindow1209,
       {1, false, false},
       100,
       1584,
       586,
       9000},
      {"123F USB 3 full deep", &kWindow123F, {0, true, true}, 100, 816, 1582, 800},
      {"123F USB 2 binned 8 bits", &kWindow123F, {1, false, false}, 100, 2290, 814, 8000},
      {"1260 USB 3 binned at any depth", &kWindow1260, {1, true, true}, 100, 792, 814, 800},
      {"123D USB 2 full deep: doubled to 10400",
       &kWindow123D,
       {0, true, false},
       100,
       10400,
       2094,
       9000},
      {"123D USB 3 binned deep", &kWindow123D, {1, true, true}, 100, 496, 1070, 900},
      {"1262 USB 3 full at 33 %", &kWindow1262, {0, false, true}, 33, 3018, 2094, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t height = c.link.index == 0 ? c.row->full_height : c.row->full_height / 2;
    EXPECT_EQ(LineLengthFor(BaseLine12(c.row->band, c.link), c.percent), c.line);
    EXPECT_EQ(MinFrame12(c.row->band, c.link, height), c.min_frame);
    EXPECT_EQ(Fpga(Bandwidth12List(c.line, c.link.usb3, c.row->band), 0xEC28), c.ec28);
  }
}

TEST(Model1209Arithmetic, RegionsByCameraAndTheWindowFromTheBottomEdge) {
  const struct {
    const char* name;
    const Window120B* row;
    RoiRect in;
    RoiRect aligned;
  } cases[] = {
      {"1209: 40 wide grows to 64", &kWindow1209, {100, 100, 140, 200}, {96, 100, 160, 200}},
      {"123F: 40 wide grows to 256", &kWindow123F, {96, 100, 136, 200}, {96, 100, 352, 200}},
      {"1262 near the right edge grows leftward",
       &kWindow1262,
       {2400, 0, 2448, 100},
       {2192, 0, 2448, 100}},
      {"all zero: the whole sensor", &kWindow123D, {0, 0, 0, 0}, {0, 0, 2448, 2048}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRoi120B(*c.row, c.in, 0), c.aligned);
  }
  // The sensor counts rows from the bottom edge at the full frame.
  EXPECT_EQ(WindowOfRegion120B(kWindow1209, {0, 980, 1440, 1080}, 0, 1440, 1080),
            (WindowPlace120B{1440, 100, 0, 0}));
  EXPECT_EQ(WindowOfRegion120B(kWindow1209, {0, 880, 1440, 980}, 0, 1440, 1080),
            (WindowPlace120B{1440, 100, 0, 100}));
  EXPECT_EQ(WindowOfRegion120B(kWindow1260, {8, 40, 264, 72}, 1, 1024, 768),
            (WindowPlace120B{256, 32, 8, 40}));
}

// 1209's sensor reads 1456 columns for every region; only the FPGA's crop moves.
TEST(Model1209Arithmetic, The1209WindowCropsInTheFpgaAlone) {
  const struct {
    uint32_t w, h, x, y;
  } regions[] = {{1440, 1080, 0, 0}, {64, 32, 96, 500}, {512, 256, 800, 0x123}};
  for (const auto& r : regions) {
    SCOPED_TRACE(::testing::Message() << r.w << " x " << r.h << " at " << r.x << ", " << r.y);
    EXPECT_EQ(PairsOf(WindowList1209(0, r.w, r.h, r.x, r.y)),
              (Pairs{{0x1005, 0x1000},
                     {0x1005, 0x1100},
                     {0x1005, uint16_t(0x1200 | (r.y & 0xFF))},
                     {0x1005, uint16_t(0x1300 | ((r.y >> 8) & 0x0F))},
                     {0x1005, 0x14B0},
                     {0x1005, 0x1505},
                     {0x1005, uint16_t(0x1600 | ((r.h + 8) & 0xFF))},
                     {0x1005, uint16_t(0x1700 | (((r.h + 8) >> 8) & 0x0F))},
                     {0xA200, uint16_t(r.w / 4)},
                     {0xA400, uint16_t(r.h)},
                     {0xA600, uint16_t((r.x + 8) / 4)},
                     {0xA800, 10}}));
  }
  EXPECT_EQ(PairsOf(WindowList1209(1, 360, 200, 100, 40)),
            (Pairs{{0xA200, 90}, {0xA400, 200}, {0xA600, 26}, {0xA800, 50}}));
}

// The binned crop starts at x + 8 on 1260, 123D and 1262; the binned row is y + 10 on an
// FPGA from 0x0300, else y + 12; 123D counts in units of 8 on an old FPGA, 1260 in 4.
TEST(Model1209Arithmetic, BinnedCropStartsOfTheOtherForms) {
  const struct {
    const char* name;
    const Window120B* row;
    bool new_fpga;
    uint16_t a200, a600, a800;
  } cases[] = {
      {"1260, new FPGA", &kWindow1260, true, 128, 27, 50},
      {"1260, old FPGA: still units of 4, row + 12", &kWindow1260, false, 128, 27, 52},
      {"123D, new FPGA", &kWindow123D, true, 128, 27, 50},
      {"123D, old FPGA: units of 8", &kWindow123D, false, 64, 13, 52},
      {"123F: 10C8's, from x + the unit", &kWindow123F, true, 128, 26, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Link12 link{
        .index = 1, .new_fpga = c.new_fpga, .fpga_version = uint16_t(c.new_fpga ? 0x0402 : 0x0200)};
    const HwList l = Window12List(link, 512, 256, 100, 40, c.row->form);
    EXPECT_EQ(Fpga(l, 0xA200), c.a200);
    EXPECT_EQ(Fpga(l, 0xA600), c.a600);
    EXPECT_EQ(Fpga(l, 0xA800), c.a800);
  }
  // The full frame of 1260 and 1262: the FPGA's start 2, 14.
  const HwList full = Window12List({.index = 0, .new_fpga = true, .fpga_version = 0x0600}, 2448,
                                   2048, 0, 0, kWindow1262.form);
  EXPECT_EQ(Fpga(full, 0xA600), 2u);
  EXPECT_EQ(Fpga(full, 0xA800), 14u);
}

TEST(Model1209Arithmetic, The1262FrameMemoryFromFpga0600) {
  const struct {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot;
    uint16_t count;
    uint64_t blocks;
    uint16_t rest;
  } cases[] = {
      {2448, 2048, true, false, 10031112, 50, (2448ull * 2048 + 32) / 256,
       uint16_t(((2448 * 2048 + 32) % 256) / 4)},
      {2448, 2048, true, true, 10031112, 50, (2448ull * 2048 + 32) / 256,
       uint16_t(((2448 * 2048 + 32) % 256) / 4)},
      {1224, 1024, false, false, 1257480, 406, (1224ull * 1024 + 64) / 512,
       uint16_t(((1224 * 1024 + 64) % 512) / 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " " << c.deep << " " << c.realtime);
    const Ring14E5 m = FrameMemory1262(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(m.count, c.count);
    EXPECT_EQ(Fpga(m.ring, 0xB600), c.realtime ? 0u : c.count);
    EXPECT_EQ(Fpga(m.ring, 0xB800), c.slot & 0xFFF8);
    EXPECT_EQ(Fpga(m.ring, 0xBA00), c.slot >> 16);
    EXPECT_EQ(Fpga(m.ring, 0xBC00) | Fpga(m.ring, 0xBE00) << 16, uint32_t(c.slot * c.count));
    EXPECT_EQ(PairsOf(m.packing), (Pairs{{0x5A00, c.rest},
                                         {0x5C00, uint16_t(c.blocks & 0xFFFF)},
                                         {0x5E00, uint16_t(c.blocks >> 16)}}));
  }
}

TEST(Model1209Arithmetic, StartTablesKeepTheirLengthsAndGivenRows) {
  const struct {
    const char* name;
    const StartTables1209* t;
    size_t a, b, c;
    std::pair<uint16_t, uint16_t> a0, b0, b_last_given, c0, c_last;
    size_t given;  // the table B rows the cameras are known to receive
  } cases[] = {
      {"1209",
       &kStartTables1209,
       5,
       29,
       12,
       {0x1002, 0x89B0},
       {0x100C, 0x0080},
       {0x1003, 0xD0F4},
       {0x1002, 0x0501},
       {0x1002, 0x36C0},
       29},
      {"123F",
       &kStartTables123F,
       5,
       188,
       16,
       {0x1002, 0x8916},
       {0x1002, 0x01C0},
       {0x1012, 0x05FF},
       {0x1002, 0x0510},
       {0x1002, 0xAF0E},
       6},
      {"1260",
       &kStartTables1260,
       5,
       200,
       11,
       {0x1002, 0x8916},
       {0x1002, 0x01D0},
       {0x1002, 0x1503},
       {0x1002, 0x0B00},
       {0x1002, 0xAF0E},
       6},
      {"123D",
       &kStartTables123D,
       5,
       186,
       16,
       {0x1002, 0x8916},
       {0x1002, 0x01C0},
       {0x1012, 0x05FF},
       {0x1002, 0x0510},
       {0x1002, 0xAF0E},
       6},
      {"1262",
       &kStartTables1262,
       5,
       194,
       11,
       {0x1002, 0x8916},
       {0x1002, 0x01D0},
       {0x1010, 0x049D},
       {0x1002, 0x0B00},
       {0x1002, 0xAF0E},
       6},
  };
  const auto rc = [](const ListTriple& r) { return std::pair<uint16_t, uint16_t>{r.reg, r.value}; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.t->a.size(), c.a);
    ASSERT_EQ(c.t->b.size(), c.b);
    ASSERT_EQ(c.t->c.size(), c.c);
    EXPECT_EQ(rc(c.t->a[0]), c.a0);
    EXPECT_EQ(rc(c.t->a.back()), (std::pair<uint16_t, uint16_t>{0xFFFF, 10}));  // the 10 ms pause
    EXPECT_EQ(rc(c.t->b[0]), c.b0);
    EXPECT_EQ(rc(c.t->b[c.given - 1]), c.b_last_given);
    EXPECT_EQ(rc(c.t->c[0]), c.c0);
    EXPECT_EQ(rc(c.t->c.back()), c.c_last);
    // Table B holds no pause, and its placeholders stay on page 0x11 from address 0x10.
    for (size_t i = 0; i < c.t->b.size(); ++i) {
      EXPECT_NE(c.t->b[i].reg, 0xFFFF) << i;
      if (i >= c.given) {
        EXPECT_EQ(c.t->b[i].reg, 0x1011) << i;
        EXPECT_GE(c.t->b[i].value >> 8, 0x10) << i;
      }
    }
  }
  // 123D's fixed rows are 123F's with page 2 0x16 before 0x0E.
  EXPECT_EQ(rc(kStartTables123D.c[4]), (std::pair<uint16_t, uint16_t>{0x1002, 0x1601}));
  EXPECT_EQ(rc(kStartTables123D.c[5]), (std::pair<uint16_t, uint16_t>{0x1002, 0x0E01}));
  EXPECT_EQ(rc(kStartTables123F.c[4]), (std::pair<uint16_t, uint16_t>{0x1002, 0x0E01}));
}

// ---- The rows on the sensor-port driver -----------------------------------------------------

// The start lists carry the tables above in order: clocks, set-up, fixed rows.
TEST(Model1209StartLists, TheRowsStartFromTheirTables) {
  const struct {
    const Row120B* row;
    const StartTables1209* tables;
  } rows[] = {{&kCModel123F, &kStartTables123F},
              {&kCModel1260, &kStartTables1260},
              {&kCModel123D, &kStartTables123D},
              {&kCModel1262, &kStartTables1262}};
  for (const auto& r : rows) {
    std::vector<std::span<const ListTriple>> tables;
    for (const Step& s : StartList120B(*r.row))
      if (s.kind == StepKind::kHostPairs && s.table.size() > 3) tables.push_back(s.table);
    ASSERT_GE(tables.size(), 3u);
    EXPECT_EQ(tables[0].data(), r.tables->a.data());
    EXPECT_EQ(tables[1].data(), r.tables->b.data());
    EXPECT_EQ(tables[2].data(), r.tables->c.data());
  }
}

struct Record1209 {
  const char* name;
  size_t record;
  const char* model;
  const Row120B* row;
  uint32_t width, height;
  bool isp_after_run;  // the processor follows 0xEE00 (123F, 123D); 1260's comes before it
};
void PrintTo(const Record1209& r, std::ostream* out) {
  *out << r.name;
}

const Record1209 kRecords1209[] = {
    {"M1209", 888, "SIM-M1209", &kCModel1209, 1440, 1080, false},
    {"M1209_B_USB2", 891, "SIM-M1209-USB2", &kCModel1209, 1440, 1080, false},
    {"M123F", 894, "SIM-M123F", &kCModel123F, 2048, 1536, true},
    {"M123F_USB2", 896, "SIM-M123F-USB2", &kCModel123F, 2048, 1536, true},
    {"M1260", 898, "SIM-M1260", &kCModel1260, 2048, 1536, false},
    {"M1260_B_USB2", 901, "SIM-M1260-USB2", &kCModel1260, 2048, 1536, false},
    {"M123D", 902, "SIM-M123D", &kCModel123D, 2448, 2048, true},
    {"M123D_B", 903, "SIM-M123D", &kCModel123D, 2448, 2048, true},
    {"M1262", 906, "SIM-M1262", &kCModel1262, 2448, 2048, false},
    {"M1262_B_USB2", 909, "SIM-M1262-USB2", &kCModel1262, 2448, 2048, false},
};

class Model1209DriverTest : public uncooled_a::testing::UncooledSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record1209> {};

// The start sets up the camera-side processor with Bayer code 4 and interpolation 2, at
// its place around 0xEE00; every readout streams stamped frames of its size.
TEST_P(Model1209DriverTest, TheStartSetsUpTheProcessorAndStreams) {
  const Record1209& r = GetParam();
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    SCOPED_TRACE(int(resolution));
    CModel120B& d = Open(r.record, r.model, *r.row);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values1209{4});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values1209{2});
    EXPECT_EQ(ValuesOf(0, 0xEE00), Values1209{1});
    size_t isp = 0, run = 0, i = 0;
    for (const auto& [reg, value] : Writes(0)) {
      ++i;
      if (reg == 0xF400) isp = i;
      if (reg == 0xEE00) run = i;
    }
    EXPECT_EQ(isp > run, r.isp_after_run);
    const uint32_t w = resolution == 0 ? r.width : r.width / 2,
                   h = resolution == 0 ? r.height : r.height / 2;
    EXPECT_EQ(Reg(0xA400), h);
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
    Unplug();
  }
}

// A full-frame region: 1209's sensor reads 1456 columns whatever the region and the FPGA
// alone crops from x + 8; the others' sensor reads the region's width + 16 from its x.
// Frames come at the region's size.
TEST_P(Model1209DriverTest, AFullFrameRegionOnTheSensorAndTheFpga) {
  const Record1209& r = GetParam();
  CModel120B& d = Open(r.record, r.model, *r.row);
  stream_ = Stream();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const RoiRect region = d.AlignRoi({96, 40, 352, 296});
  d.WriteRoiRegisters(region);
  const bool fixed = r.row == &kCModel1209;
  EXPECT_EQ(Sensor(0x0514) | Sensor(0x0515) << 8, fixed ? 1456u : 272u);
  EXPECT_EQ(Sensor(0x0510) | Sensor(0x0511) << 8, fixed ? 0u : 96u);
  EXPECT_EQ(Reg(0xA200), 64u);
  EXPECT_EQ(Reg(0xA600), fixed ? 26u : 2u);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, r.height - 296);  // rows from the bottom edge
  EXPECT_EQ(ReadFrames(d, 1, 256, 256, 1, buffer_, 68).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1209DriverTest, ::testing::ValuesIn(kRecords1209),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 1262: its own open and, from FPGA 0x0600, the frame memory -------------------------------

struct Record1262 {
  const char* name;
  size_t record;
  const char* model;
};
void PrintTo(const Record1262& r, std::ostream* out) { *out << r.name; }
const Record1262 kRecords1262[] = {{"M1262", 906, "SIM-M1262"}, {"M1262_B_USB2", 909, "SIM-M1262-USB2"}};

class Model1262DriverTest : public uncooled_a::testing::UncooledSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record1262> {
 protected:
  // The camera with register 0x1600 answering `answers` in turn (then the last one); the open's result.
  HRESULT OpenWithIdentity(std::span<const uint16_t> answers) {
    const camsim::Profile* base = camsim::FindProfile(GetParam().model);
    EXPECT_NE(base, nullptr);
    answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.address == 0x1600) r = {camsim::Space::kRegister, 0x1600, camsim::ResponderKind::kSequence, 0, answers};
    }
    profile_ = *base;
    profile_.responders = answers_;
    cam = &sim.Plug(profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(kCModel1262, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    return driver->OpenUSB(nullptr);
  }
  CModel120B& At0600() { return OpenWithVersion(GetParam().record, GetParam().model, kCModel1262, 0x0600); }
  void StartAt(CModel120B& d, uint8_t resolution, uint8_t format) {
    stream_ = Stream();
    d.m_pixel_format = format;
    ASSERT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
  }
  // The 0xB200 writes and stream resets since `mark`, in order ('1', '0', 'R').
  std::string Holds(size_t mark) const {
    std::string out;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == camsim::OpKind::kRegisterWrite && op.address == 0xB200) out += op.value ? '1' : '0';
      if (op.kind == camsim::OpKind::kVendorRequest && op.request == 0x2A) out += 'R';
    }
    return out;
  }
  void ExpectRingOf(uint32_t w, uint32_t h, bool deep, bool realtime) {
    const Ring14E5 want = FrameMemory1262(w, h, deep, realtime);
    for (const HwTriple& t : want.ring.triples()) EXPECT_EQ(Reg(t.reg), t.value) << std::hex << t.reg;
    for (const HwTriple& t : want.packing.triples()) EXPECT_EQ(Reg(t.reg), t.value) << std::hex << t.reg;
    EXPECT_EQ(driver->ring_count(), want.count);
  }

 private:
  std::vector<camsim::Responder> answers_;
  camsim::Profile profile_{};
};

// The chip id counts only once register 0x1600 reads 0x1111 in the same round: a wrong or
// a missing answer times out after 2 s with 0x8007001F and nothing written; a late one opens.
TEST_P(Model1262DriverTest, TheOpenChecksItsSecondIdentityInsideThePoll) {
  static constexpr uint16_t kWrong[] = {0x1112};
  EXPECT_EQ(OpenWithIdentity(kWrong), HRESULT(0x8007001F));
  EXPECT_GE(Reads(0, 0x1600), 2u);
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);  // the version is read only after both
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1262, 0x264A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  static constexpr uint16_t kLate[] = {0, 0, 0x1111};
  ASSERT_EQ(OpenWithIdentity(kLate), S_OK);
  EXPECT_EQ(driver->version(), 0x0402);
  EXPECT_FALSE(driver->frame_memory());
}

// Below FPGA 0x0600 the window packs lines as its siblings do, a depth change has no hold,
// and the realtime switch is 0xB600 with the count 0 it has.
TEST_P(Model1262DriverTest, BelowFpga0600TheLinesArePackedAndNothingIsFlushed) {
  CModel120B& d = Open(GetParam().record, GetParam().model, kCModel1262);
  StartAt(d, 0, 0);
  EXPECT_EQ(Holds(0), "");
  EXPECT_TRUE(ValuesOf(0, 0xB600).empty());
  EXPECT_EQ(Reg(0x5C00), LinePacking12List(2448, 2048, false).triples()[0].value);
  const size_t mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Holds(mark), "");
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values1209{1});
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values1209{0});
  EXPECT_TRUE(ValuesOf(mark, 0xB000).empty());
}

// From FPGA 0x0600: the ring and whole-frame blocks in place of the line packing at every
// resolution and depth, a flush after every window and at the end of the start, stamped
// frames; realtime as 0xB600 = 0 and the count again; the depth change inside the hold.
TEST_P(Model1262DriverTest, FromFpga0600TheFrameMemoryHoldsTheFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = 2448 >> resolution, h = 2048 >> resolution;
      CModel120B& d = At0600();
      EXPECT_TRUE(d.frame_memory());
      StartAt(d, resolution, format);
      ExpectRingOf(w, h, deep, false);
      if (resolution == 0 && deep) {
        EXPECT_EQ(d.ring_count(), 50u);
      }
      // The window's flush, then the start's own after 0xEE00.
      EXPECT_EQ(Holds(0), "1R01R0");
      size_t run = 0, last_hold = 0, i = 0;
      for (const auto& [reg, value] : Writes(0)) {
        ++i;
        if (reg == 0xEE00) run = i;
        if (reg == 0xB200) last_hold = i;
      }
      EXPECT_GT(last_hold, run);
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
      Unplug();
    }
  }
  CModel120B& d = At0600();
  StartAt(d, 0, 0);
  // Realtime: 0xB600 = 0, kept by the next window; off: the count again.
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB600), Values1209{0});
  d.WriteRoiRegisters({});
  EXPECT_EQ(ValuesOf(mark, 0xB600), (Values1209{0, 0, 0}));  // the window's and the bandwidth's layouts
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  EXPECT_NE(d.ring_count(), 0u);
  // A region: its ring and blocks, one flush, the bandwidth again; frames at its size.
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 1024, 1024}));
  ExpectRingOf(1024, 1024, false, false);
  EXPECT_EQ(Holds(mark), "1R0");
  EXPECT_EQ(ReadFrames(d, 1, 1024, 1024, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({});
  // Deep samples inside the hold: 0xB200 = 1, the reset, the depth, the bandwidth, 0xB200 = 0.
  mark = cam->trace().Mark();
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Holds(mark), "1R0");
  const auto writes = Writes(mark);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0xB200, 1}));
  EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0xB200, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values1209{1});
  ExpectRingOf(2448, 2048, true, false);
  EXPECT_EQ(d.ring_count(), 50u);
  EXPECT_EQ(cam->trace().CountSince(0, camsim::OpKind::kUnknown), 0u);
}

// A start in trigger mode at 0x0600 resets the stream after the trigger's switch, then flushes.
TEST_P(Model1262DriverTest, AStartInTriggerModeEndsWithTheFlush) {
  CModel120B& d = At0600();
  d.m_trigger_mode = 1;
  StartAt(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values1209{1});
  EXPECT_EQ(Holds(0), "1R0R1R0");
}

INSTANTIATE_TEST_SUITE_P(Records, Model1262DriverTest, ::testing::ValuesIn(kRecords1262),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
