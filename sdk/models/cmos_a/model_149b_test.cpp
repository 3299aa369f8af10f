// Cameras 149B, 1499, 1475, 1476, 14E3, 1524 and 12AD on their simulated cameras: the open that only
// opens the device; the sensor start at every resolution (format request, legacy step,
// interface-chip programme, the sensor's id, set-up and mode tables, window, line length
// and exposure, start rows); the id that never comes; exposure, gain and speed inside the
// 0x3001 hold, released on every exit; the region write; the still switch between legacy
// steps. Then through the exported C API: open, start, frames, no trigger input, stop.
#include "models/cmos_a/model_149b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "camsim/frame_stream.h"
#include "camsim/model_facts.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/model_pixel_format.h"
#include "models/frame/camera_fixture.h"
#include "models/frame/driver_test_support.h"
#include "ostrel.h"
#include "win/clock.h"
#include "win/debug_output.h"

namespace ostrel::models::cmos_a {
namespace {

using camsim::Op;
using camsim::OpKind;
using camsim::Space;
using Writes = std::vector<std::pair<uint32_t, uint32_t>>;

const ModelRecord* RecordOf(uint16_t pid) {
  const ModelRecord* r = Models().FindByProductId(pid);
  if (r == nullptr) ADD_FAILURE() << "no record of product 0x" << std::hex << pid;
  return r;
}

Writes WritesIn(camsim::SimCamera& cam, size_t mark, Space space) {
  Writes out;
  for (const Op& op : cam.trace().Since(mark, OpKind::kRegisterWrite)) {
    if (op.space == space) out.emplace_back(op.address, op.value);
  }
  return out;
}
Writes Rows(std::span<const uint16_t> words) {
  Writes out;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    if (words[i] != 0xFFFF) out.emplace_back(words[i], words[i + 1]);
  }
  return out;
}
std::vector<Op> Requests(camsim::SimCamera& cam, size_t mark, uint8_t request) {
  std::vector<Op> out;
  for (const Op& op : cam.trace().Since(mark)) {
    if (op.kind == OpKind::kVendorRequest && op.request == request) out.push_back(op);
  }
  return out;
}
std::vector<uint32_t> SensorReads(camsim::SimCamera& cam, size_t mark) {
  std::vector<uint32_t> out;
  for (const Op& op : cam.trace().Since(mark, OpKind::kRegisterRead)) {
    if (op.space == Space::kSensor) out.push_back(op.address);
  }
  return out;
}
std::vector<uint16_t> LegacySteps(camsim::SimCamera& cam, size_t mark) {
  std::vector<uint16_t> out;
  for (const Op& op : Requests(cam, mark, 0x01)) out.push_back(op.wire_value);
  return out;
}
bool EndsWith(const Writes& all, const Writes& tail) {
  return all.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), all.rbegin());
}
bool Contains(const Writes& all, const Writes& part) {
  return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

struct Member {
  const char* key;
  const Row149B* row;
  uint16_t pid;
  const char* profile;
};
const Member kMembers[] = {
    {"M149B", &kCModel149B, 0x149B, "SIM-M149B"}, {"M1499", &kCModel1499, 0x1499, "SIM-M1499"},
    {"M1475", &kCModel1475, 0x1475, "SIM-M1475"}, {"M14E3", &kCModel14E3, 0x14E3, "SIM-M14E3"},
    {"M12AD", &kCModel12AD, 0x12AD, "SIM-M12AD"}, {"M1476", &kCModel1476, 0x1476, "SIM-M1476"},
    {"M1524", &kCModel1524, 0x1524, "SIM-M1524"},
};

// The driver's resolution rows are the records' (every record of the key, twins too).
TEST(Model149BRecords, TheRowsResolutionsAreTheRecordsTable) {
  EnsureModelsRegistered();
  for (const Member& m : kMembers) {
    for (const uint16_t pid : {m.pid, uint16_t(m.pid + 1)}) {
      const ModelRecord* r = Models().FindByProductId(pid);
      if (pid != m.pid && (r == nullptr || r->family == nullptr || std::string(r->family) != m.key))
        continue;
      ASSERT_NE(r, nullptr) << m.key;
      ASSERT_EQ(r->info.preview, m.row->resolutions.size()) << m.key;
      for (size_t i = 0; i < m.row->resolutions.size(); ++i) {
        EXPECT_EQ(r->restab[i].width, m.row->resolutions[i].width) << m.key << " " << i;
        EXPECT_EQ(r->restab[i].height, m.row->resolutions[i].height) << m.key << " " << i;
      }
    }
  }
}

class Model149BTest : public ostrel::testing::DriverSimTest<CModel149B, Row149B> {
 protected:
  CModel149B& OpenOn(const Member& m, const camsim::Profile& profile) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel149B>(*m.row, RecordOf(m.pid), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
  CModel149B& OpenOn(const Member& m) { return OpenOn(m, *camsim::FindProfile(m.profile)); }
  // The profile with its sensor answering `id` at the id register.
  const camsim::Profile& Answering(const Member& m, uint16_t id) {
    profile_ = *camsim::FindProfile(m.profile);
    answers_.assign(profile_.responders.begin(), profile_.responders.end());
    for (camsim::Responder& r : answers_) {
      if (r.space == Space::kSensor && r.address == m.row->chip_reg) r.value = id;
    }
    profile_.responders = answers_;
    return profile_;
  }
  void Replug() {
    driver.reset();
    sim.Unplug(*cam);
  }

  camsim::Profile profile_;
  std::vector<camsim::Responder> answers_;
};

class Model149BScenario : public Model149BTest, public ::testing::WithParamInterface<Member> {};

// One full scenario per class on its first record.
TEST_P(Model149BScenario, OpensStartsAtEveryResolutionAndTakesItsSettings) {
  const Member& m = GetParam();
  const Row149B& row = *m.row;
  CModel149B& d = OpenOn(m);
  // The open only opens the device: the sensor is asked at its start.
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kRegisterRead), 0u);

  for (uint8_t index = 0; index < row.resolutions.size(); ++index) {
    SCOPED_TRACE(int(index));
    const Size149B size = row.resolutions[index];
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StartCamera(index), S_OK);
    const std::vector<Op> format = Requests(*cam, mark, 0x11);
    ASSERT_EQ(format.size(), 1u);
    EXPECT_EQ(format[0].wire_value, size.width);
    EXPECT_EQ(format[0].wire_index, size.height);
    EXPECT_EQ(LegacySteps(*cam, mark), std::vector<uint16_t>{2});
    EXPECT_EQ(SensorReads(*cam, mark), std::vector<uint32_t>{row.chip_reg});
    // The interface chip: its programme, then the crop of the window.
    const Writes bridge = WritesIn(*cam, mark, Space::kFpga);
    const Window149B window = WindowOf149B(row, index, size.width, size.height, 0, 0);
    Writes expected_bridge = Rows(BridgeTable149B(row));
    const Writes crop = Rows(window.bridge);
    expected_bridge.insert(expected_bridge.end(), crop.begin(), crop.end());
    EXPECT_EQ(bridge, expected_bridge);

    const Writes sensor = WritesIn(*cam, mark, Space::kRegister);
    ASSERT_GE(sensor.size(), 2u);
    EXPECT_EQ(sensor[0], (std::pair<uint32_t, uint32_t>{0x3002, 1}));
    EXPECT_EQ(sensor[1], (std::pair<uint32_t, uint32_t>{0x3000, 1}));
    Writes tables = Rows(SetupTableA149B(row));
    for (const Writes& t : {Rows(SetupTableB149B(row)), Rows(ModeTable149B(row)),
                            Rows(WindowModeTable149B(row, index)), Rows(window.sensor)}) {
      tables.insert(tables.end(), t.begin(), t.end());
    }
    EXPECT_TRUE(Contains(sensor, tables)) << "tables and window in order";
    // The window re-runs the line length and the exposure for the new height, each held.
    const uint16_t line = LineLengthOf149B(row, d.m_speed, d.Usb3(), index);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(d.image_height(), size.height);
    Writes held = {{0x3001, 1}};
    for (const auto& p : Rows(std::vector<uint16_t>{
             row.line_reg, uint16_t(line & 0xFF), uint16_t(row.line_reg + 1), uint16_t(line >> 8)}))
      held.push_back(p);
    held.push_back({0x3001, 0});
    EXPECT_TRUE(Contains(sensor, held));
    Writes expo = {{0x3001, 1}};
    for (const auto& p :
         Rows(ExposureOf149B(row, line, size.height, index, d.PlbGetExpoTime()).rows))
      expo.push_back(p);
    expo.push_back({0x3001, 0});
    EXPECT_TRUE(Contains(sensor, expo));
    // The start rows close it.
    const Writes start = row.sensor == Sensor149B::k38xx ? Writes{{0x3000, 0}, {0x3002, 0}}
                                                         : Rows(StartTable149B(row));
    EXPECT_TRUE(EndsWith(sensor, start));

    // Frames of the resolution's geometry.
    camsim::FrameStream stream(
        *cam, SmallFrames({size.width, size.height, camsim::PixelEncoding::kRaw8, 8}));
    stream.Start();
    std::vector<uint8_t> buffer(stream.FrameBytes(), 0);
    PlbFrame f;
    f.data = buffer.data();
    f.pixel_format = RAW8;
    ASSERT_EQ(d.ReadFrame(f, size.width, size.height, nullptr), 1);
    EXPECT_EQ(buffer, stream.ExpectedFrame(0, 0, 0));
    stream.Stop();
    mark = cam->trace().Mark();
    EXPECT_EQ(d.StopCamera(), S_OK);
  }

  ASSERT_EQ(d.StartCamera(0), S_OK);
  const Size149B full = row.resolutions[0];
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  Writes expo = {{0x3001, 1}};
  for (const auto& p : Rows(ExposureOf149B(row, d.line_length(), full.height, 0, 10000).rows))
    expo.push_back(p);
  expo.push_back({0x3001, 0});
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), expo);

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  const Writes gain = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_GE(gain.size(), 4u);
  EXPECT_EQ(gain.front(), (std::pair<uint32_t, uint32_t>{0x3001, 1}));
  EXPECT_EQ(gain.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
  EXPECT_EQ(gain[gain.size() - 3], (std::pair<uint32_t, uint32_t>{row.gain_reg, 66}));

  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(1, true), S_OK);
  const uint16_t line = LineLengthOf149B(row, 1, d.Usb3(), 0);
  EXPECT_EQ(d.line_length(), line);
  EXPECT_EQ(
      WritesIn(*cam, mark, Space::kRegister),
      (Writes{
          {0x3001, 1}, {row.line_reg, line & 0xFF}, {row.line_reg + 1u, line >> 8}, {0x3001, 0}}));

  // A region: its window, between the legacy steps 4, 2 and 3.
  const RoiRect region = d.AlignRoi({0, 0, 320, 32});
  mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi(region), S_OK);
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  const uint16_t rw = uint16_t(region.right - region.left),
                 rh = uint16_t(region.bottom - region.top);
  const uint16_t rx =
      row.sensor == Sensor149B::k38xx ? uint16_t(region.left) : uint16_t(full.width - region.right);
  EXPECT_TRUE(Contains(WritesIn(*cam, mark, Space::kRegister),
                       Rows(WindowOf149B(row, 0, rw, rh, rx, 0).sensor)));
  EXPECT_EQ(Requests(*cam, mark, 0x11).at(0).wire_value, rw);

  // The still switch restarts the sensor at the still's resolution between legacy steps.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(d.m_resolution, 1);
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
  EXPECT_EQ(Requests(*cam, mark, 0x11).at(0).wire_value, row.resolutions[1].width);
  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

INSTANTIATE_TEST_SUITE_P(Classes, Model149BScenario, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.key); });

// The id wait: 100 ms before each read; the 0x0608 and 0x3308 sensors give up once
// 2000 ms have passed (20 reads, a mismatch line for each read before the last), 12AD
// only past them (21 reads) and with the short line alone; nothing is written to the
// sensor after a wait that gave up.
TEST_F(Model149BTest, AnIdThatNeverComesEndsTheStartBeforeAnySensorWrite) {
  struct Case {
    const Member& member;
    uint16_t wrong;
    size_t reads;
    size_t mismatch_lines;
    const char* timeout_line;
  };
  const Case kCases[] = {
      {kMembers[0], 0x0609, 20, 19, "InitSensor: chipid timeout, chipid = 0x0609, id = 0x0608\n"},
      {kMembers[3], 0x3309, 20, 19, "InitSensor: chipid timeout, chipid = 0x3309, id = 0x3308\n"},
      {kMembers[4], 0x3952, 21, 0, "InitSensor: chipid timeout, chipid = 0x3952\n"},
      {kMembers[5], 0x0618, 20, 19, "InitSensor: chipid timeout, chipid = 0x0618, id = 0x0608\n"},
      {kMembers[6], 0x3300, 20, 19, "InitSensor: chipid timeout, chipid = 0x3300, id = 0x3308\n"},
  };
  std::vector<std::string> lines;
  win::SetDebugSinkForTesting([&lines](std::string_view text) { lines.emplace_back(text); });
  const uint32_t saved = PrivateFlag();
  g_private_flag.store(kFlagLevelNormal | kFlagLevelError, std::memory_order_relaxed);
  const auto count = [&lines](std::string_view needle) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(needle) != std::string::npos;
    }));
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.member.key);
    lines.clear();
    CModel149B& d = OpenOn(c.member, Answering(c.member, c.wrong));
    const size_t mark = cam->trace().Mark();
    const uint64_t start = win::TickCount64();
    EXPECT_EQ(d.StartCamera(0), E_GEN_FAILURE);
    EXPECT_GE(win::TickCount64() - start, 2000u);
    EXPECT_EQ(SensorReads(*cam, mark).size(), c.reads);
    EXPECT_EQ(count("InitSensor: chipid mismatch"), c.mismatch_lines);
    EXPECT_EQ(count(c.timeout_line), 1u);
    EXPECT_EQ(count("chipid timeout"), 1u);
    EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
    EXPECT_EQ(WritesIn(*cam, mark, Space::kFpga).size(), 70u)
        << "the interface chip's programme came before";
    Replug();
  }
  g_private_flag.store(saved, std::memory_order_relaxed);
  win::SetDebugSinkForTesting({});
}

// Only the high byte tells 12AD's sensor.
TEST_F(Model149BTest, TwelveADTakesAnyLowByte) {
  for (uint16_t id : {uint16_t(0x3800), uint16_t(0x38FF)}) {
    CModel149B& d = OpenOn(kMembers[4], Answering(kMembers[4], id));
    EXPECT_EQ(d.StartCamera(0), S_OK) << id;
    Replug();
  }
}

// With the private flag 0x80000 the wait takes whatever the first read answers, except on 12AD.
TEST_F(Model149BTest, ThePrivateFlagEndsTheWaitAfterItsFirstReadExceptOnTwelveAD) {
  const uint32_t saved = PrivateFlag();
  g_private_flag.store(saved | 0x80000, std::memory_order_relaxed);
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.key);
    CModel149B& d = OpenOn(m, Answering(m, 0x1234));
    const size_t mark = cam->trace().Mark();
    const bool twelve_ad = m.row->sensor == Sensor149B::k38xx;
    EXPECT_EQ(d.StartCamera(0), twelve_ad ? E_GEN_FAILURE : S_OK);
    EXPECT_EQ(SensorReads(*cam, mark).size(), twelve_ad ? 21u : 1u);
    Replug();
  }
  g_private_flag.store(saved, std::memory_order_relaxed);
}

// Which failures end the start: the requests before the first sensor write are the
// format request, the legacy step, the 70 interface-chip rows and the id read.
TEST_F(Model149BTest, TheStartEndsAtTheFailuresThatMatterAndGoesOnPastTheOthers) {
  constexpr uint32_t kBefore = 73;
  struct Case {
    const char* name;
    const Member& member;
    uint32_t passing;  // requests answered before the one that stalls
    bool fails;
  };
  const Case kCases[] = {
      // The 0x0608 sensor goes on past its 0x3002 / 0x3000 writes; 12AD ends there.
      {"149B 0x3002", kMembers[0], kBefore, false},
      {"12AD 0x3002", kMembers[4], kBefore, true},
      {"149B set-up table A", kMembers[0], kBefore + 2, true},
      {"149B mode table", kMembers[0], kBefore + 2 + 26 + 78, true},
      // A failed window-mode row ends only its table.
      {"149B window-mode table", kMembers[0], kBefore + 2 + 26 + 78 + 10, false},
      {"14E3 mode table", kMembers[3], kBefore + 2 + 128, true},
      {"14E3 window-mode table", kMembers[3], kBefore + 2 + 128 + 17, false},
      {"12AD window-mode table", kMembers[4], kBefore + 2 + 26 + 66 + 8, false},
      // 1476: tables A, B and C end the start, D only itself; 1524: its set-up table A
      // (128) and G (19) end it, its mode table only itself.
      {"1476 set-up table B", kMembers[5], kBefore + 2 + 26 + 77, true},
      {"1476 mode table", kMembers[5], kBefore + 2 + 26 + 78 + 9, true},
      {"1476 window-mode table", kMembers[5], kBefore + 2 + 26 + 78 + 10, false},
      {"1524 set-up table", kMembers[6], kBefore + 2 + 127, true},
      {"1524 mode table", kMembers[6], kBefore + 2 + 128 + 18, true},
      {"1524 window-mode table", kMembers[6], kBefore + 2 + 128 + 19, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CModel149B& d = OpenOn(c.member);
    const size_t mark = cam->trace().Mark();
    cam->SetFaults({.stall_next = 1, .stall_after = c.passing});
    const HRESULT hr = d.StartCamera(0);
    cam->SetFaults({});
    EXPECT_EQ(FAILED(hr), c.fails) << std::hex << hr;
    const Writes w = WritesIn(*cam, mark, Space::kRegister);
    // A start that went on ends with its start rows; one that ended wrote none of them.
    const Writes start = c.member.row->sensor == Sensor149B::k38xx
                             ? Writes{{0x3000, 0}, {0x3002, 0}}
                             : Rows(StartTable149B(*c.member.row));
    EXPECT_EQ(EndsWith(w, start), !c.fails);
    if (!c.fails && std::string(c.name).find("window-mode") != std::string::npos) {
      // The table's rows after the failed one were not sent.
      const Writes table = Rows(WindowModeTable149B(*c.member.row, 0));
      EXPECT_FALSE(Contains(w, Writes(table.begin() + 1, table.end())));
    }
    Replug();
  }
}

// A failed write inside a group must not leave the sensor holding its timing: the
// release still goes out and the failure is answered.
TEST_F(Model149BTest, AFailureInsideAGroupStillReleasesTheHold) {
  struct Case {
    const char* name;
    HRESULT (*call)(CModel149B&);
  };
  const Case kCases[] = {
      {"exposure", [](CModel149B& d) { return d.SetExpoTimeInternal(10000); }},
      {"gain", [](CModel149B& d) { return d.SetExpoGainInternal(400); }},
      {"speed", [](CModel149B& d) { return d.SetSpeedInternal(0, true); }},
  };
  for (const Member& m : {kMembers[0], kMembers[3], kMembers[4], kMembers[5], kMembers[6]}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(m.key) + " " + c.name);
      CModel149B& d = OpenOn(m);
      ASSERT_EQ(d.StartCamera(0), S_OK);
      const size_t mark = cam->trace().Mark();
      // The hold and the group's first row pass; the second row stalls.
      cam->SetFaults({.stall_next = 1, .stall_after = 2});
      EXPECT_TRUE(FAILED(c.call(d)));
      cam->SetFaults({});
      const Writes w = WritesIn(*cam, mark, Space::kRegister);
      ASSERT_EQ(w.size(), 3u);
      EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x3001, 1}));
      EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
      EXPECT_EQ(cam->Register(Space::kRegister, 0x3001), 0u);
      Replug();
    }
  }
}

// The region write of the 0x0608 sensor: no id wait, the x offset counted from the
// right edge (a 320 x 32 region at the left gives X start 2404), the mode and
// window-mode tables in one walk.
TEST_F(Model149BTest, TheRegionWriteCountsTheWindowFromTheRightEdge) {
  CModel149B& d = OpenOn(kMembers[0]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyRoi({0, 0, 320, 32}), S_OK);
  EXPECT_TRUE(SensorReads(*cam, mark).empty());
  const Writes w = WritesIn(*cam, mark, Space::kRegister);
  EXPECT_TRUE(Contains(w, Rows(ModeAndWindowTable149B())));
  EXPECT_TRUE(Contains(w, Writes{{0x302C, 2404 & 0xFF}, {0x302D, 2404 >> 8}}));
  EXPECT_TRUE(Contains(w, Writes{{0x3000, 0}, {0x3002, 0}, {0x37B0, 0x36}}));
  EXPECT_EQ(d.image_width(), 320);
  EXPECT_EQ(d.image_height(), 32);
}

// 12AD's region write waits for the sensor again: when it never answers, the write ends
// with 0x8007001F and programs nothing more.
TEST_F(Model149BTest, TwelveADsRegionWriteEndsWhenTheSensorStopsAnswering) {
  CModel149B& again = OpenOn(kMembers[4], Answering(kMembers[4], 0x1100));
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(again.ApplyRoi({0, 0, 312, 372}), E_GEN_FAILURE);
  EXPECT_EQ(SensorReads(*cam, mark).size(), 21u);
  EXPECT_TRUE(WritesIn(*cam, mark, Space::kRegister).empty());
  // The stream the region write held runs on.
  EXPECT_EQ(LegacySteps(*cam, mark), (std::vector<uint16_t>{4, 2, 3}));
}

// 14E3: the conversion gain writes 0x3030 and the gain again with its factor; the black
// level goes to 0x30DC / 0x30DD doubled; the still switch sets 0x3030 from it.
TEST_F(Model149BTest, FourteenE3ConversionGainAndBlackLevel) {
  CModel149B& d = OpenOn(kMembers[3]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBlackLevel(0x150), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Writes{{0x30DC, 0xA0}, {0x30DD, 0x42}}));
  mark = cam->trace().Mark();
  (void)d.SetConversionGain(1);
  const Writes w = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x3030, 1}));
  // The 149B family writes its 0x3019 alone; 12AD answers as the base does.
  Replug();
  CModel149B& b = OpenOn(kMembers[0]);
  mark = cam->trace().Mark();
  EXPECT_EQ(b.SetConversionGain(2), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister), (Writes{{0x3019, 1}}));
  Replug();
  CModel149B& t = OpenOn(kMembers[4]);
  EXPECT_EQ(t.SetConversionGain(1), E_NOTIMPL);
}

// 1524: the conversion gain writes 0x3030 and the gain again with its factor (100 % at
// high conversion gain is the code of 324 %: 34); its black level is the base's, not
// 14E3's rows; the still switch sets 0x3030 from the conversion gain.
TEST_F(Model149BTest, FifteenTwentyFourConversionGainStillAndBlackLevel) {
  CModel149B& d = OpenOn(kMembers[6]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  size_t mark = cam->trace().Mark();
  // Through the pipeline, which keeps the setting the gain reads back.
  EXPECT_EQ(d.SetCG(1), S_OK);
  ASSERT_EQ(d.PlbGetCG(), 1);
  Writes w = WritesIn(*cam, mark, Space::kRegister);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.front(), (std::pair<uint32_t, uint32_t>{0x3030, 1}));
  EXPECT_TRUE(
      Contains(w, Writes{{0x3001, 1}, {0x3030, 1}, {0x3070, 34}, {0x3071, 0}, {0x3001, 0}}));
  mark = cam->trace().Mark();
  (void)d.SetBlackLevel(0x150);
  EXPECT_FALSE(Contains(WritesIn(*cam, mark, Space::kRegister), Writes{{0x30DC, 0xA0}}));
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  w = WritesIn(*cam, mark, Space::kRegister);
  // InitSensor's table G ends with 0x30CD; the still form's 0x3030 comes after it.
  EXPECT_TRUE(Contains(w, Writes{{0x3030, 1}}));
  EXPECT_TRUE(Contains(w, Rows(ModeTable149B(*kMembers[6].row))));
  EXPECT_TRUE(Contains(w, Rows(WindowModeTable149B(*kMembers[6].row, 1))));
}

// 1476 at its full crop: speed 0 stores the line length 7200 that the exposure reads, so
// 100000 us are 688 lines in a frame of 1650 with the shutter at 962.
TEST_F(Model149BTest, FourteenSeventySixExposureReadsTheLineLengthOfItsSpeed) {
  CModel149B& d = OpenOn(kMembers[5]);
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetSpeedInternal(0, true), S_OK);
  EXPECT_EQ(d.line_length(), 7200);
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(100000), S_OK);
  EXPECT_EQ(WritesIn(*cam, mark, Space::kRegister),
            (Writes{{0x3001, 1},
                    {0x3058, 962 & 0xFF},
                    {0x3059, 962 >> 8},
                    {0x305A, 0},
                    {0x3030, 1650 & 0xFF},
                    {0x3031, 1650 >> 8},
                    {0x3032, 0},
                    {0x3001, 0}}));
}

// ---- Through the exported C API ----

class Model149BCameraTest : public DriverCameraFixture,
                            public ::testing::WithParamInterface<Member> {
 protected:
  std::vector<uint8_t> image_ = std::vector<uint8_t>(size_t(2688) * 1944 * 4);
};

void IgnoreEvent(unsigned, void*) {}

TEST_P(Model149BCameraTest, OpensStreamsAndStops) {
  const Member& m = GetParam();
  camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile(m.profile));
  camsim::FrameStream stream(cam);
  const std::optional<std::string> id = EnumeratedId(*RecordOf(m.pid));
  ASSERT_TRUE(id.has_value());
  HOstrel h = Ostrel_Open(id->c_str());
  ASSERT_NE(h, nullptr);
  std::unique_ptr<OstrelCamera, void (*)(HOstrel)> closer(h, &Ostrel_Close);
  // No trigger input: the external trigger is refused, the camera stays in video mode.
  EXPECT_EQ(Ostrel_put_Option(h, 11, 2), HRESULT(0x80004001));
  int32_t mode = -1;
  ASSERT_EQ(Ostrel_get_Option(h, 11, &mode), S_OK);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(Ostrel_StartPullModeWithCallback(h, &IgnoreEvent, nullptr), S_OK);
  FrameInfo info{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Ostrel_WaitImageV4(h, 5000, image_.data(), 0, 8, 0, &info), S_OK) << i;
    EXPECT_EQ(info.width, m.row->resolutions[0].width);
    EXPECT_EQ(info.height, m.row->resolutions[0].height);
  }
  (void)Ostrel_put_AutoExpoEnable(h, 0);
  const size_t mark = cam.trace().Mark();
  ASSERT_EQ(Ostrel_put_ExpoTime(h, 10000), S_OK);
  const Writes w = WritesIn(cam, mark, Space::kRegister);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.back(), (std::pair<uint32_t, uint32_t>{0x3001, 0}));
  EXPECT_EQ(Ostrel_Stop(h), S_OK);
  closer.reset();
  EXPECT_EQ(cam.trace().CountSince(0, OpKind::kUnknown), 0u);
  sim.Unplug(cam);
}

INSTANTIATE_TEST_SUITE_P(Classes, Model149BCameraTest, ::testing::ValuesIn(kMembers),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace ostrel::models::cmos_a
