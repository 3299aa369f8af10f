// The triple-list (CM2809, CM2810, CM2812) and pair-register (CM2811, CM2813) Sony
// drivers on the simulated cameras of all their records (USB 3 and the USB 2 twin): open,
// start at every resolution, frames, bandwidth, sample depth, region, still switch,
// software trigger and stop; the open, burst-count and conversion-gain faults (their golden
// traces run from golden/cm2809.scenario). What differs per record is the table below.
#include "models/common/cm2809_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/config/implcfg.h"
#include "camsim/frame_stream.h"
#include "catalogue/model_catalogue.h"
#include "models/frame/driver_test_support.h"
#include "models/common/cm2811_driver.h"
#include "models/common/cm2812_driver.h"
#include "win/clock.h"

namespace ostrel::models::group2 {
namespace {

using camsim::OpKind;
using camsim::Space;

constexpr uint8_t kSonyRaw8 = 0, kSonyRaw12 = 2;

enum class SonyClass : uint8_t { kTriples, kPairs, kCm2812 };

// A record and what its driver writes where.
struct SonyRecord {
  size_t index;
  const char* profile;
  SonyClass cls;
  const void* row;  // the class's row
  uint32_t caps;
  uint16_t chip_reg;
  uint16_t gate, line_reg, transfer_reg, width_reg, height_reg;
  uint16_t mode_reg;                     // the readout-mode register; its value by index
  std::array<uint32_t, 3> mode_values;   // at 8 bits
  uint32_t deep_mode0;                   // its value in mode 0 with deep samples
  uint32_t line8, line_half, line_deep;  // 0x0700 / 0x8000 at 100 % and 50 % (8 bits), 100 % deep
  uint16_t transfer8;                    // 0x1A00 / 0xEC28 at 8 bits
  RoiRect roi_in, roi_out;
  uint16_t stop_last;  // the last 0x1000 write of the stop
  uint32_t trailer;
};

void PrintTo(const SonyRecord& r, std::ostream* out) {
  *out << r.profile;
}

constexpr RoiRect kWide{0, 0, 100, 10}, kWideOut{0, 0, 128, 32};
constexpr RoiRect kSmall{0, 0, 10, 10}, kSmallOut{0, 0, 32, 32};

SonyRecord Triples(size_t index, const char* profile, const Cm2809Row& row, bool usb3) {
  const bool cm2809 = &row == &kCm2809;
  const uint32_t full = cm2809 ? (usb3 ? 781 : 7810) : (usb3 ? 1200 : 14400);
  const uint32_t even = full + (full & 1);
  return {index,
          profile,
          SonyClass::kTriples,
          &row,
          kCapsBodyA,
          0xFF00,
          0x0100,
          0x0700,
          0x1A00,
          0x0800,
          0x0900,
          0x0400,
          cm2809 ? std::array<uint32_t, 3>{0, 0, 0} : std::array<uint32_t, 3>{0, 1, 2},
          0,
          even,
          full * 2,
          cm2809 ? (usb3 ? 2496u : 24960u) : (usb3 ? 2496u : 28800u),
          uint16_t(usb3 ? 500 : 6000),
          kWide,
          kWideOut,
          uint16_t(cm2809 ? 2 : 1),
          68};
}

SonyRecord Cm2812Record(size_t index, const char* profile, bool usb3) {
  return {index,
          profile,
          SonyClass::kCm2812,
          &kCm2812,
          kCapsBodyA,
          0xFF00,
          0x0100,
          0x0700,
          0x1A00,
          0x0800,
          0x0900,
          0x0400,
          {1, 2, 3},
          0,
          usb3 ? 1200u : 14400u,
          usb3 ? 2400u : 28800u,
          usb3 ? 2500u : 28800u,
          uint16_t(usb3 ? 500 : 6000),
          kWide,
          kWideOut,
          1,
          68};
}

SonyRecord Pairs(size_t index, const char* profile, const Cm2811Row& row, bool usb3) {
  return {index,
          profile,
          SonyClass::kPairs,
          &row,
          row.frame.caps,
          0xFFFF,
          0x0A00,
          0x8000,
          0xEC28,
          0xA200,
          0xA400,
          0x2000,
          {1, 2, 3},
          0,
          usb3 ? 1200u : 14400u,
          usb3 ? 2400u : 28800u,
          usb3 ? 2496u : 28800u,
          uint16_t(usb3 ? 500 : 6000),
          kSmall,
          kSmallOut,
          1,
          84};
}

class SonySimTest : public CUsbSimTest, public ::testing::WithParamInterface<SonyRecord> {
 protected:
  void SetUp() override {
    EnsureModelsRegistered();
    dir = ostrel::testing::ScratchDir("model_drivers");
  }
  void TearDown() override {
    driver9.reset();
    driver11.reset();
    CUsbSimTest::TearDown();
  }
  void Plug(const camsim::Profile& profile) {
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
  }
  // The record's driver, made but not opened.
  template <class Driver>
  Driver& Make() {
    const SonyRecord& r = GetParam();
    const ModelRecord* model = Models().at(r.index);
    if constexpr (std::is_same_v<Driver, Cm2811Driver>) {
      driver11 = std::make_unique<Cm2811Driver>(*static_cast<const Cm2811Row*>(r.row), model,
                                                config.get(), sim.Path(*cam));
      return *driver11;
    } else {
      const auto& row = *static_cast<const Cm2809Row*>(r.row);
      driver9 = r.cls == SonyClass::kCm2812
                    ? std::make_unique<Cm2812Driver>(row, model, config.get(), sim.Path(*cam))
                    : std::make_unique<Cm2809Driver>(row, model, config.get(), sim.Path(*cam));
      return static_cast<Driver&>(*driver9);
    }
  }
  // Opened on the record's simulated camera with the first-open steps run.
  template <class Driver>
  Driver& Open() {
    Plug(*camsim::FindProfile(GetParam().profile));
    Driver& d = Make<Driver>();
    EXPECT_EQ(d.OpenUSB(nullptr), S_OK);
    d.m_status = S_OK;
    d.PlbFirstOpen2();
    return d;
  }
  // Runs `body` with the record's driver type.
  template <class Body>
  void WithDriver(Body&& body) {
    if (GetParam().cls == SonyClass::kPairs) {
      body(static_cast<Cm2811Driver*>(nullptr));
    } else {
      body(static_cast<Cm2809Driver*>(nullptr));
    }
  }

  uint32_t Reg(uint32_t address) const { return cam->Register(Space::kRegister, address); }
  camsim::FrameStream::Settings Lenient() const {
    camsim::FrameStream::Settings settings;
    settings.frame = *cam->profile().frame;
    settings.geometry_source = camsim::GeometrySource::kRegistersLenient;
    return settings;
  }
  // Reads `count` frames of width x height and checks their sizes and sequence numbers.
  template <class Driver>
  void ReadFrames(Driver& d, uint32_t width, uint32_t height, int count) {
    std::vector<uint8_t> buffer(size_t(width) * height + GetParam().trailer);
    std::vector<PlbFrame> frames(static_cast<size_t>(count));
    const size_t mark = cam->trace().Mark();
    for (PlbFrame& f : frames) {
      f.data = buffer.data();
      ASSERT_EQ(d.ReadFrame(f, width, height, nullptr), 1);
    }
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].info.seq, frames[i - 1].info.seq + 1);
      EXPECT_GT(frames[i].info.timestamp, frames[i - 1].info.timestamp);
    }
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kFrame))
      EXPECT_EQ(op.length, buffer.size());
  }
  template <class Driver>
  void Flow();

  std::filesystem::path dir;
  camsim::SimCamera* cam = nullptr;
  std::unique_ptr<Implcfg> config;
  std::unique_ptr<Cm2809Driver> driver9;
  std::unique_ptr<Cm2811Driver> driver11;
};

template <class Driver>
void SonySimTest::Flow() {
  const SonyRecord& r = GetParam();
  Driver& d = Open<Driver>();
  bool chip = false, revision = false;
  for (const camsim::Op& op : cam->trace().Since(0)) {
    chip = chip || (op.kind == OpKind::kRegisterRead && op.address == r.chip_reg);
    revision = revision || (chip && op.kind == OpKind::kVendorRequest && op.request == 0x10);
  }
  EXPECT_TRUE(chip && revision);
  EXPECT_EQ(d.revision(), 50u);
  EXPECT_EQ(d.GetCaps() & ~0x30000u, r.caps);  // revision 50 sets no 0x20000

  // Every resolution of the record: window, frames of its geometry with consecutive
  // sequence numbers and growing time stamps.
  const ModelRecord& model = *Models().at(r.index);
  for (uint8_t ix = 0; ix < model.info.preview; ++ix) {
    const uint32_t width = model.restab[ix].width, height = model.restab[ix].height;
    SCOPED_TRACE(::testing::Message() << "index " << int(ix) << ": " << width << " x " << height);
    camsim::FrameStream stream(*cam, Lenient());
    ASSERT_EQ(d.StartCamera(ix), S_OK);
    EXPECT_EQ(Reg(r.mode_reg), r.mode_values[ix]);
    EXPECT_EQ(Reg(r.width_reg) * 4, width);
    EXPECT_EQ(Reg(r.height_reg), height);
    ASSERT_EQ(d.StartSensor(), S_OK);
    EXPECT_EQ(Reg(r.gate), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    ReadFrames(d, width, height, 2);
    stream.Stop();
    EXPECT_EQ(d.StopCamera(), S_OK);
  }

  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Bandwidth: the line length of the percentage and the transfer register.
  for (const auto& [percent, line] : {std::pair{100, r.line8}, {50, r.line_half}, {1, 65534u}}) {
    ASSERT_EQ(d.SetBandwidth(uint8_t(percent), true), S_OK);
    EXPECT_EQ(Reg(r.line_reg), line);
    EXPECT_EQ(Reg(r.transfer_reg), r.transfer8);
  }
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);

  // Sample depth: 0x0200, the deep line length and the deep readout table.
  d.m_pixel_format = kSonyRaw12;
  d.SetHighBitDepth(true);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(r.line_reg), r.line_deep);
  EXPECT_EQ(Reg(r.mode_reg), r.deep_mode0);
  d.m_pixel_format = kSonyRaw8;
  d.SetHighBitDepth(false);
  EXPECT_EQ(Reg(0x0200), 0u);
  EXPECT_EQ(Reg(r.line_reg), r.line8);
  EXPECT_EQ(Reg(r.mode_reg), r.mode_values[0]);

  // A region: the window and the frame shrink to it.
  const RoiRect roi = d.AlignRoi(r.roi_in);
  EXPECT_EQ(roi, r.roi_out);
  d.WriteRoiRegisters(roi);
  const uint32_t rw = uint32_t(roi.right - roi.left), rh = uint32_t(roi.bottom - roi.top);
  EXPECT_EQ(Reg(r.width_reg) * 4, rw);
  EXPECT_EQ(Reg(r.height_reg), rh);
  {
    camsim::FrameStream stream(*cam, Lenient());
    ASSERT_EQ(d.StartSensor(), S_OK);
    ReadFrames(d, rw, rh, 2);

    // Software trigger with a count of 3: exactly three frames.
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    EXPECT_EQ(Reg(0xEC00), 1u);
    EXPECT_EQ(Reg(r.gate), 0u);
    const size_t before = cam->trace().Mark();
    ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
    EXPECT_EQ(Reg(0xEC03), 3u);
    ReadFrames(d, rw, rh, 3);
    win::SleepMs(500);
    EXPECT_EQ(cam->trace().Since(before, OpKind::kFrame).size(), 3u);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(r.gate), 0xFFFFu);
    stream.Stop();
  }
  d.WriteRoiRegisters({});

  // Still switch: the still mode's window at its fastest frame rate, the user's frame
  // rate kept for the return.
  d.m_precise = 20;
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(Reg(r.width_reg) * 4, model.restab[1].width);
  EXPECT_EQ(Reg(r.gate), 0xFFFFu);
  EXPECT_EQ(d.m_precise, 20u);
  ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  EXPECT_EQ(Reg(r.width_reg) * 4, model.restab[0].width);

  EXPECT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Reg(r.gate), 0u);
  EXPECT_EQ(Reg(0x1000), r.stop_last);
  EXPECT_EQ(cam->UnknownRequests(), 0u);
}

TEST_P(SonySimTest, OpensStartsStreamsTriggersAndStops) {
  WithDriver([&]<class Driver>(Driver*) { Flow<Driver>(); });
}

// The burst count: 0 is refused before any write.
TEST_P(SonySimTest, BurstCountZeroWritesNothing) {
  WithDriver([&]<class Driver>(Driver*) {
    Driver& d = Open<Driver>();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
    EXPECT_TRUE(cam->trace().Since(mark, OpKind::kRegisterWrite).empty());
    EXPECT_TRUE(cam->trace().Since(mark, OpKind::kBulkListBegin).empty());
  });
}

// Trigger count 0xFFFF parks the sensor behind its gate and stops the trigger
// sequencer; count 0 does the same, then re-arms: gate open, trigger on.
TEST_P(SonySimTest, TriggerCountStopAndRearmWriteTheirGateLists) {
  const uint32_t gate = GetParam().gate;
  WithDriver([&]<class Driver>(Driver*) {
    Driver& d = Open<Driver>();
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    using Writes = std::vector<std::pair<uint32_t, uint32_t>>;
    const auto gate_writes = [&](size_t mark) {
      Writes out;
      for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite)) {
        if (op.address == gate || op.address == 0xEC00) out.emplace_back(op.address, op.value);
      }
      return out;
    };
    size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
    EXPECT_EQ(gate_writes(mark), (Writes{{gate, 0xFFFF}, {0xEC00, 0}}));
    mark = cam->trace().Mark();
    EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
    EXPECT_EQ(gate_writes(mark), (Writes{{gate, 0xFFFF}, {0xEC00, 0}, {gate, 0}, {0xEC00, 1}}));
    EXPECT_EQ(Reg(gate), 0u);
    EXPECT_EQ(Reg(0xEC00), 1u);
  });
}

// Trigger count 0 halts the stream (pause on the triple-list models, legacy step 0 on the
// pair-register ones) and resumes it on every way out: with the frame-memory flush
// failing in the middle, the failure is the answer and the stream still resumes.
TEST_P(SonySimTest, AFailedRearmStillResumesTheStream) {
  using Requests = std::vector<std::pair<uint8_t, uint32_t>>;
  const Requests expected = GetParam().cls == SonyClass::kPairs ? Requests{{0x01, 0}, {0x01, 3}}
                                                                : Requests{{0x89, 1}, {0x89, 0}};
  WithDriver([&]<class Driver>(Driver*) {
    Driver& d = Open<Driver>();
    d.m_trigger_mode = 1;
    ASSERT_EQ(d.StartCamera(0), S_OK);
    camsim::Faults faults;
    faults.stall_request = 0x2A;
    cam->SetFaults(faults);
    const size_t mark = cam->trace().Mark();
    EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
    Requests halts;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
      if (op.request == 0x01 || op.request == 0x89) halts.emplace_back(op.request, op.wire_value);
    }
    EXPECT_EQ(halts, expected);
  });
}

// A chip id that never matches fails the open before any write.
TEST_P(SonySimTest, ChipIdThatNeverMatchesFailsTheOpen) {
  const camsim::Responder wrong[] = {
      {Space::kRegister, GetParam().chip_reg, camsim::ResponderKind::kConstant, 0x1290}};
  camsim::Profile profile = *camsim::FindProfile(GetParam().profile);
  profile.responders = wrong;
  Plug(profile);
  WithDriver([&]<class Driver>(Driver*) {
    EXPECT_EQ(Make<Driver>().OpenUSB(nullptr), HRESULT(0x8007001F));
    EXPECT_TRUE(cam->trace().Since(0, OpKind::kRegisterWrite).empty());
    EXPECT_TRUE(cam->trace().Since(0, OpKind::kBulkListBegin).empty());
  });
}

// Conversion gain by gain code before any image pipeline exists: the gain is taken as
// 100 %, the low analogue range.
TEST_P(SonySimTest, ConversionGainWithoutPipelineTakesUnityGain) {
  if (GetParam().cls == SonyClass::kTriples) GTEST_SKIP() << "no conversion gain by gain code";
  Plug(*camsim::FindProfile(GetParam().profile));
  WithDriver([&]<class Driver>(Driver*) {
    Driver& d = Make<Driver>();  // without the first-open steps, which create the pipeline
    ASSERT_EQ(d.OpenUSB(nullptr), S_OK);
    ASSERT_EQ(d.pipeline(), nullptr);
    EXPECT_EQ(d.SetConversionGain(1), S_OK);
    EXPECT_EQ(Reg(0x1000), 0x2F01u);
    EXPECT_EQ(d.SetConversionGain(0), S_OK);
    EXPECT_EQ(Reg(0x1000), 0x2F00u);
  });
}

INSTANTIATE_TEST_SUITE_P(Records, SonySimTest,
                         ::testing::Values(Triples(78, "SIM-M15A8", kCm2809, true),
                                           Triples(79, "SIM-M15A8-USB2", kCm2809, false),
                                           Triples(80, "SIM-M15A2", kCm2810, true),
                                           Triples(81, "SIM-M15A2-USB2", kCm2810, false),
                                           Pairs(82, "SIM-M1537", kCm2811, true),
                                           Pairs(83, "SIM-M1537-USB2", kCm2811, false),
                                           Cm2812Record(84, "SIM-M154A", true),
                                           Cm2812Record(85, "SIM-M154A-USB2", false),
                                           Pairs(86, "SIM-M152B", kCm2813, true),
                                           Pairs(87, "SIM-M152B-USB2", kCm2813, false)));

}  // namespace
}  // namespace ostrel::models::group2
