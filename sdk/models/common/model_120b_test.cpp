// CModel120B, the sensor-port cameras 120B, 10C8, 125C, 10CA and 125E, on their simulated
// cameras over every record: open on the chip id (a wrong or a sibling's times out with
// nothing written), the old FPGA found at open, start at both resolutions in 8-bit and deep
// formats with stamped frames, the start-up tables as given, bandwidth, exposure and gain on
// the wire, depth, region (rows from the bottom) and the binned crop, trigger with counts,
// continuous and cancel (a failed cancel still restarts the stream), the I/O lines, the
// sequencer, the thermometer, a refused start-up row, stop, no unknown request.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"
#include "catalogue/model_catalogue.h"
#include "models/common/io_family_timing.h"
#include "models/common/uncooled_sim_test.h"
#include "models/common/model_120b.h"
#include "models/common/model_1264.h"
#include "models/common/trigger_scenario_test_support.h"

namespace ostrel::models::uncooled_c {
namespace {

using camsim::OpKind;
using Values = std::vector<uint32_t>;
using group2::testing::WriteList;

struct Record {
  const char* name;
  size_t record;
  const char* model;
  const Row120B* row;
  bool usb3;
  uint16_t chip_id;
  uint32_t width, height;
  uint16_t set_up_last;  // the set-up table's last placeholder address on page 0x11
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

const Record kRecords[] = {
    {"M120B", 862, "SIM-M120B", &kCModel120B, true, 0x273A, 1440, 1080, 0x1110 + 26},
    {"M120B_B", 863, "SIM-M120B", &kCModel120B, true, 0x273A, 1440, 1080, 0x1110 + 26},
    {"M120B_USB2", 864, "SIM-M120B-USB2", &kCModel120B, false, 0x273A, 1440, 1080, 0x1110 + 26},
    {"M120B_B_USB2", 865, "SIM-M120B-USB2", &kCModel120B, false, 0x273A, 1440, 1080, 0x1110 + 26},
    {"M10C8", 866, "SIM-M10C8", &kCModel10C8, true, 0x250A, 2048, 1536, 0x1110 + 183},
    {"M10C8_B", 867, "SIM-M10C8", &kCModel10C8, true, 0x250A, 2048, 1536, 0x1110 + 183},
    {"M10C8_USB2", 868, "SIM-M10C8-USB2", &kCModel10C8, false, 0x250A, 2048, 1536, 0x1110 + 183},
    {"M10C8_B_USB2", 869, "SIM-M10C8-USB2", &kCModel10C8, false, 0x250A, 2048, 1536, 0x1110 + 183},
    {"M125C", 870, "SIM-M125C", &kCModel125C, true, 0x264A, 2048, 1536, 0x1110 + 195},
    {"M125C_B", 871, "SIM-M125C", &kCModel125C, true, 0x264A, 2048, 1536, 0x1110 + 195},
    {"M125C_USB2", 872, "SIM-M125C-USB2", &kCModel125C, false, 0x264A, 2048, 1536, 0x1110 + 195},
    {"M125C_B_USB2", 873, "SIM-M125C-USB2", &kCModel125C, false, 0x264A, 2048, 1536, 0x1110 + 195},
    {"M10CA", 876, "SIM-M10CA", &kCModel10CA, true, 0x250A, 2448, 2048, 0},
    {"M10CA_B", 877, "SIM-M10CA", &kCModel10CA, true, 0x250A, 2448, 2048, 0},
    {"M10CA_USB2", 878, "SIM-M10CA-USB2", &kCModel10CA, false, 0x250A, 2448, 2048, 0},
    {"M10CA_B_USB2", 879, "SIM-M10CA-USB2", &kCModel10CA, false, 0x250A, 2448, 2048, 0},
    {"M125E", 880, "SIM-M125E", &kCModel125E, true, 0x264A, 2448, 2048, 0x1110 + 189},
    {"M125E_B", 881, "SIM-M125E", &kCModel125E, true, 0x264A, 2448, 2048, 0x1110 + 189},
    {"M125E_USB2", 882, "SIM-M125E-USB2", &kCModel125E, false, 0x264A, 2448, 2048, 0x1110 + 189},
    {"M125E_B_USB2", 883, "SIM-M125E-USB2", &kCModel125E, false, 0x264A, 2448, 2048, 0x1110 + 189},
    {"M1209", 888, "SIM-M1209", &kCModel1209, true, 0x273A, 1440, 1080, 0},
    {"M1209_B", 889, "SIM-M1209", &kCModel1209, true, 0x273A, 1440, 1080, 0},
    {"M1209_USB2", 890, "SIM-M1209-USB2", &kCModel1209, false, 0x273A, 1440, 1080, 0},
    {"M1209_B_USB2", 891, "SIM-M1209-USB2", &kCModel1209, false, 0x273A, 1440, 1080, 0},
    {"M123F", 894, "SIM-M123F", &kCModel123F, true, 0x250A, 2048, 1536, 0x1110 + 181},
    {"M123F_B", 895, "SIM-M123F", &kCModel123F, true, 0x250A, 2048, 1536, 0x1110 + 181},
    {"M123F_USB2", 896, "SIM-M123F-USB2", &kCModel123F, false, 0x250A, 2048, 1536, 0x1110 + 181},
    {"M123F_B_USB2", 897, "SIM-M123F-USB2", &kCModel123F, false, 0x250A, 2048, 1536, 0x1110 + 181},
    {"M1260", 898, "SIM-M1260", &kCModel1260, true, 0x264A, 2048, 1536, 0x1110 + 193},
    {"M1260_B", 899, "SIM-M1260", &kCModel1260, true, 0x264A, 2048, 1536, 0x1110 + 193},
    {"M1260_USB2", 900, "SIM-M1260-USB2", &kCModel1260, false, 0x264A, 2048, 1536, 0x1110 + 193},
    {"M1260_B_USB2", 901, "SIM-M1260-USB2", &kCModel1260, false, 0x264A, 2048, 1536, 0x1110 + 193},
    {"M123D", 902, "SIM-M123D", &kCModel123D, true, 0x250A, 2448, 2048, 0x1110 + 179},
    {"M123D_B", 903, "SIM-M123D", &kCModel123D, true, 0x250A, 2448, 2048, 0x1110 + 179},
    {"M123D_USB2", 904, "SIM-M123D-USB2", &kCModel123D, false, 0x250A, 2448, 2048, 0x1110 + 179},
    {"M123D_B_USB2", 905, "SIM-M123D-USB2", &kCModel123D, false, 0x250A, 2448, 2048, 0x1110 + 179},
    {"M1262", 906, "SIM-M1262", &kCModel1262, true, 0x264A, 2448, 2048, 0x1110 + 187},
    {"M1262_B", 907, "SIM-M1262", &kCModel1262, true, 0x264A, 2448, 2048, 0x1110 + 187},
    {"M1262_USB2", 908, "SIM-M1262-USB2", &kCModel1262, false, 0x264A, 2448, 2048, 0x1110 + 187},
    {"M1262_B_USB2", 909, "SIM-M1262-USB2", &kCModel1262, false, 0x264A, 2448, 2048, 0x1110 + 187},
};

// The start-up tables hold their given rows and lengths.
TEST(Model120BStartTables, SetUpTablesHaveTheirRowsAndLengths) {
  const auto table_sizes = [](const Row120B& row) {
    std::vector<size_t> sizes;
    for (const Step& s : StartList120B(row))
      if (s.kind == StepKind::kHostPairs) sizes.push_back(s.table.size());
    return sizes;
  };
  // clocks + 10 ms, 30 set-up rows, 8 fixed rows, run (5).
  EXPECT_EQ(table_sizes(kCModel120B), (std::vector<size_t>{5, 30, 8, 5}));
  // clock words, set-up, fixed, the two readout modes, run.
  EXPECT_EQ(table_sizes(kCModel10C8), (std::vector<size_t>{4, 188, 17, 3, 3, 4}));
  EXPECT_EQ(table_sizes(kCModel125C), (std::vector<size_t>{4, 200, 11, 3, 3, 5}));
  EXPECT_EQ(table_sizes(kCModel125E), (std::vector<size_t>{4, 193, 11, 4}));
  const auto first = [](const Row120B& row, size_t n) {
    for (const Step& s : StartList120B(row))
      if (s.kind == StepKind::kHostPairs && s.table.size() > 20) return s.table.subspan(0, n);
    return std::span<const ListTriple>{};
  };
  const auto pairs = [](std::span<const ListTriple> rows) {
    Values v;
    for (const ListTriple& r : rows) v.insert(v.end(), {r.reg, r.value});
    return v;
  };
  EXPECT_EQ(pairs(first(kCModel120B, 3)), (Values{0x100C, 0x0080, 0x1012, 0x0E48, 0x1012, 0x141C}));
  EXPECT_EQ(pairs(first(kCModel10C8, 4)), (Values{0x1002, 0x01C0, 0x100F, 0x026E, 0x100F, 0x04E3, 0x1010, 0x049D}));
  EXPECT_EQ(pairs(first(kCModel125C, 4)), (Values{0x1002, 0x01D0, 0x1002, 0x02AA, 0x1002, 0x1028, 0x1002, 0x1106}));
  EXPECT_EQ(pairs(first(kCModel125E, 3)), (Values{0x1002, 0x01D0, 0x100F, 0x026E, 0x1012, 0x0355}));
}

class Model120BDriverTest : public uncooled_c::testing::IoTriggerSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record> {
 protected:
  const Record& R() const { return GetParam(); }
  const Row120B& row() const { return *R().row; }
  CModel120B& OpenRecord() { return Open(R().record, R().model, row()); }
  CModel120B& Begin(CModel120B& d, uint8_t resolution, uint8_t format = 0) {
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  CModel120B& StartedAt(uint8_t resolution, uint8_t format) { return Begin(OpenRecord(), resolution, format); }
  // The camera with an FPGA older than 0x0300 (version word 0x0200): its window in units
  // of 8 where the camera's form counts so, 60 trailer bytes, the counter in the last four
  // and ticks at 96.002 MHz twelve before the end.
  CModel120B& OpenOld() {
    const camsim::Profile* base = camsim::FindProfile(R().model);
    EXPECT_NE(base, nullptr);
    old_answers_.assign(base->responders.begin(), base->responders.end());
    for (camsim::Responder& r : old_answers_) {
      if (r.address == 0xFEFF) r.value = 0x0200;
    }
    old_frame_ = *base->frame;
    old_frame_.width_unit = row().window->form.unit_always_4 ? 4 : 8;
    old_frame_.trailer = {.length = 60, .sequence = {56, false, 4}, .timestamp = {48, false, 8}, .tick_hz = 96002000};
    old_profile_ = *base;
    old_profile_.responders = old_answers_;
    old_profile_.frame = &old_frame_;
    cam = &sim.Plug(old_profile_);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(row(), Models().at(R().record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    return *driver;
  }
  uint32_t Shutter() const { return Sensor(0x028D) | Sensor(0x028E) << 8 | Sensor(0x028F) << 16; }
  uint32_t FrameLength() const { return Sensor(0x0210) | Sensor(0x0211) << 8 | Sensor(0x0212) << 16; }
  uint32_t LineLength() const { return Sensor(0x0214) | Sensor(0x0215) << 8; }
  void ExpectExposureOnTheWire(const CModel120B& d, uint32_t t) {
    const Exposure120B e = ExposureOf120B(*row().timing, {t, d.line_length(), d.m_precise, d.min_frame(), d.index(),
                                                          d.window_height(), d.m_clock_factor});
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.exposure_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), e.offset_ticks);
  }
  void ExpectTwoStampedFrames(CModel120B& d, uint32_t w, uint32_t h, uint32_t bytes, uint32_t trailer) {
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, w, h, bytes, buffer_, trailer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
  }
  // The trigger tail of a start flushes the frame memory on a new FPGA (else the stream reset).
  bool Flushes() const {
    return &row() == &kCModel125C || &row() == &kCModel125E || &row() == &kCModel123F || &row() == &kCModel123D;
  }

 private:
  std::vector<camsim::Responder> old_answers_;
  camsim::FrameProfile old_frame_{};
  camsim::Profile old_profile_{};
};

TEST_P(Model120BDriverTest, OpensOnTheChipIdWithItsInitialMembers) {
  const ModelRecord& r = *Models().at(R().record);
  EXPECT_EQ(r.family, std::string(R().name).substr(0, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, R().usb3);
  CModel120B& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(Reads(0, 0xFEFF), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0402);
  EXPECT_EQ(d.GetCaps() & kCaps14D5, 0u);  // from 0x0500 only
  EXPECT_TRUE(d.new_fpga());
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_EQ(d.line_length(), row().initial.line_length);
  EXPECT_EQ(d.window_width(), row().initial.width);
  EXPECT_EQ(d.window_height(), row().initial.height);
  EXPECT_EQ(d.min_frame(), row().initial.min_frame);
  EXPECT_EQ(d.base_line(), row().initial.base_line);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  // A wrong id and a sibling's both time out after 2 s with nothing written.
  for (const uint16_t wrong : {uint16_t(R().chip_id ^ 1), uint16_t(R().chip_id == 0x250A ? 0x264A : 0x250A)}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(OpenWithChipId(R().record, R().model, row(), wrong, 0xFFFF), HRESULT(0x8007001F));
    EXPECT_TRUE(Writes(0).empty());
    Unplug();
  }
  CModel120B& later = OpenWithVersion(R().record, R().model, row(), 0x0500);
  EXPECT_EQ(later.GetCaps() & kCaps14D5, kCaps14D5);
}

TEST_P(Model120BDriverTest, StartsAtEveryResolutionAndDepthWithFrames) {
  for (uint8_t resolution = 0; resolution < 2; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const uint32_t w = R().width >> resolution, h = R().height >> resolution;
      CModel120B& d = StartedAt(resolution, format);
      EXPECT_EQ(ValuesOf(0, 0x0200).back(), deep ? 1u : 0u);
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{resolution});
      EXPECT_EQ(Sensor(0x020D), resolution == 0 ? 0x00u : (&row() == &kCModel120B ? 0x22u : 0x11u));
      EXPECT_EQ(Sensor(0x0500), resolution == 0 ? 0x03u : 0x00u);
      EXPECT_EQ(Reg(0xA200), w / 4);
      EXPECT_EQ(Reg(0xA400), h);
      EXPECT_EQ(Reg(0x5E00), LinePacking12List(w, h, deep).triples()[1].value);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      if (R().set_up_last != 0) {
        EXPECT_EQ(Sensor(R().set_up_last), 0u);  // the set-up table's last row reached the camera
      }
      EXPECT_EQ(d.window_width(), w);
      EXPECT_EQ(d.window_height(), h);
      ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
      const uint32_t base = BaseLine12(row().window->band, {.index = resolution, .deep = deep, .usb3 = R().usb3});
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));  // made even: 2285 runs as 2286
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(Reg(0xEC28), row().window->band.ec28[R().usb3 ? 0 : 1]);
      EXPECT_EQ(d.min_frame(), MinFrame12(row().window->band, {.index = resolution}, h));
      ASSERT_EQ(d.SetPrecise(100), S_OK);
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      ExpectTwoStampedFrames(d, w, h, deep ? 2 : 1, 68);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

// An FPGA older than 0x0300: the 48.001 MHz clock, windows in units of 8 where the form
// says so, no line packing, no flush, and the 60-byte trailer.
TEST_P(Model120BDriverTest, AnOldFpgaTakesItsClockUnitsAndTrailer) {
  CModel120B& d = OpenOld();
  EXPECT_FALSE(d.new_fpga());
  EXPECT_EQ(d.m_clock_factor, 48.001);
  Begin(d, 0, 0);
  const uint32_t unit = row().window->form.unit_always_4 ? 4 : 8;
  EXPECT_EQ(Reg(0xA200), R().width / unit);
  EXPECT_EQ(Reg(0xA600), 8u / unit);
  EXPECT_TRUE(ValuesOf(0, 0x5C00).empty());
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  EXPECT_EQ(Reg(0xEC26), 672u);
  ExpectExposureOnTheWire(d, 10000);
  ExpectTwoStampedFrames(d, R().width, R().height, 1, 60);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  EXPECT_EQ(StreamResets(mark), 1u);
}

TEST_P(Model120BDriverTest, BandwidthExposureAndGainOnTheWire) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (d.min_frame() * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), uint32_t(742500000 / (uint64_t(d.base_line()) * 0xFFFFE) + 1));
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetBandwidth(33, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(d.base_line(), 33));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  // The exposure as one bulk pair list: longer than the frame, lines + 15 with the row's
  // shutter line.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(Shutter(), row().timing->shs_long);
  ASSERT_EQ(d.SetExpoTimeInternal(14), S_OK);
  EXPECT_EQ(Engine(0xEC05, 0xEC06), 0u);
  EXPECT_EQ(Shutter(), FrameLength() - 1);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0404), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0405), Values{0});
  EXPECT_EQ(SensorValues(mark, 0x0208), (Values{1, 0}));  // inside the hold
  // Refused lists are answered (a request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoGainInternal(300)));
  faults.stall_request = 0x0B;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetBandwidth(50, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());  // no frame rate re-applied after a failed list
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model120BDriverTest, DepthAndRegion) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(50), S_OK);
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  if (row().window->depth == DepthForm120B::kStandbyWords) {
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby around the depth words
    EXPECT_EQ(SensorValues(mark, 0x020C), Values{1});
    EXPECT_EQ(SensorValues(mark, 0x0216), Values{1});
  } else {
    EXPECT_TRUE(SensorValues(mark, 0x0200).empty());
  }
  EXPECT_EQ(d.line_length(), BaseLine12(row().window->band, {.index = 0, .deep = true, .usb3 = R().usb3}));
  EXPECT_EQ(ReadFrames(d, 1, R().width, R().height, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, int32_t(R().width), int32_t(R().height)});
  uncooled_a::testing::ExpectRect(d.AlignRoi({10, 10, 20, 20}), {8, 8, 8 + row().window->min_width, 40});
  mark = cam->trace().Mark();
  const uint32_t rw = R().width / 2, rh = R().height / 2;
  d.WriteRoiRegisters(d.AlignRoi({0, 0, int32_t(rw), int32_t(rh)}));
  EXPECT_EQ(Reg(0xA200), rw / 4);
  EXPECT_EQ(Reg(0xA400), rh);
  EXPECT_EQ(Sensor(0x0512) | Sensor(0x0513) << 8, R().height - rh);  // rows counted from the bottom
  EXPECT_EQ(d.min_frame(), rh + 46);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the frame rate and exposure again
  EXPECT_EQ(ReadFrames(d, 1, rw, rh, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0xA200), R().width / 4);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// Binned, the FPGA crops: the camera's form says where the crop starts.
TEST_P(Model120BDriverTest, TheBinnedCropFollowsTheForm) {
  for (const uint16_t version : {uint16_t(0x0402), uint16_t(0x0401)}) {
    SCOPED_TRACE(version);
    CModel120B& d = OpenWithVersion(R().record, R().model, row(), version);
    Begin(d, 1, 0);
    uncooled_a::testing::ExpectRect(d.AlignRoi({3, 5, 70, 70}), {0, 4, 72, 72});  // rounding only
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters({64, 0, 576, 256});
    Values want;
    const HwList window = row().window_list != nullptr ? row().window_list(1, 512, 256, 64, 0)
                                                       : Window12List(d.link(), 512, 256, 64, 0, row().window->form);
    for (const HwTriple& t : window.triples()) want.push_back(t.value);
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), want);
    EXPECT_TRUE(SensorValues(mark, 0x0510).empty());  // binned: no sensor window
    EXPECT_EQ(d.min_frame(), row().window->band.binned_min);
    EXPECT_EQ(ReadFrames(d, 1, 512, 256, 1, buffer_, 68).size(), 1u);
    Unplug();
  }
}

TEST_P(Model120BDriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CModel120B& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x020B), Values{1});  // the sensor's trigger mode
  EXPECT_EQ(SensorValues(mark, 0x02AE), Values{1});
  EXPECT_EQ(Requests(mark, 0x01), 2u);   // the legacy stop and start
  EXPECT_EQ(StreamResets(mark), 2u);     // the mode change's and the flush's
  ExpectCountsTheMixedFlagFreeRunAndTheCancel(d, R().width, R().height);
  // The sequencer: step exposure in ticks of t - 14, gain code + 1; off re-applies.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(2), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(1, 100), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{2});
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{1, 1}));
  EXPECT_EQ(Engine(0xEC41, 0xEC42), uint64_t(10000 - 14) * 50);
  EXPECT_EQ(Reg(0xEC40), 1u);  // gain 100: code 0, + 1
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(3), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC05).empty());
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Back to video: trigger, mixed flag and sequencer off, exposure and gain again.
  ExpectVideoAgainWithTheExposure(d, R().width, R().height);
}

// A cancel whose stream reset is refused answers the failure and still starts the stream
// again (the legacy stop, then the legacy start).
TEST_P(Model120BDriverTest, AFailedCancelStillRestartsTheStream) {
  CModel120B& d = StartedAt(0, 0);
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  camsim::Faults faults;
  faults.stall_request = 0x2A;
  cam->SetFaults(faults);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SoftwareTrigger(0)));
  cam->SetFaults({});
  Values steps;
  for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kVendorRequest)) {
    if (op.request == 0x01) steps.push_back(op.wire_value);
  }
  EXPECT_EQ(steps, (Values{0, 3}));
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());  // nothing after the failed step but the restart
}

// A start in trigger mode switches the sensor's trigger on, writes the source kept, and
// resets the stream (125C and 125E flush the frame memory instead).
TEST_P(Model120BDriverTest, AStartInTriggerModeArmsTheTrigger) {
  CModel120B& d = OpenRecord();
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  Begin(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
  EXPECT_EQ(Sensor(0x020B), 1u);  // after the fixed rows' 0
  EXPECT_EQ(ValuesOf(0, 0xB200).empty(), !Flushes());
  EXPECT_EQ(StreamResets(0), 1u);  // the reset, or the flush's
}

TEST_P(Model120BDriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CModel120B& d = StartedAt(0, 0);
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(Model120BDriverTest, TheThermometerAndItsFailures) {
  ExpectThermometerReadings(R().record, R().model, row(), 0x121E);
}

// A refused set-up row ends the start: no readout mode, no run.
TEST_P(Model120BDriverTest, ARefusedStartUpRowEndsTheStart) {
  CModel120B& d = OpenRecord();
  camsim::Faults faults;
  faults.stall_after = 20;
  faults.stall_next = 1;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(0, 0x2000).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model120BDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 1266: 800 x 620 on the 0x433A sensor, the older FPGA interface --------------------------

struct Record1266 {
  const char* name;
  size_t record;
  const char* model;
  bool usb3;
};
void PrintTo(const Record1266& r, std::ostream* out) { *out << r.name; }
const Record1266 kRecords1266[] = {{"M1266", 886, "SIM-M1266", true}, {"M1266_USB2", 887, "SIM-M1266-USB2", false}};

class Model1266DriverTest : public uncooled_a::testing::UncooledSimTest<CModel120B, Row120B>,
                            public ::testing::WithParamInterface<Record1266> {
 protected:
  CModel120B& OpenRecord() { return Open(GetParam().record, GetParam().model, kCModel1266); }
  CModel120B& StartedAt(uint8_t format) {
    CModel120B& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    EXPECT_TRUE(SUCCEEDED(d.StartSensor()));
    return d;
  }
  uint32_t Shutter() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t FrameLength() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
};

TEST_P(Model1266DriverTest, OpensWithTheSensorsBodiesOnTheOlderInterface) {
  CModel120B& d = OpenRecord();
  EXPECT_EQ(Models().at(GetParam().record)->family, std::string("M1266"));
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_EQ(d.version(), 0x0210);
  EXPECT_FALSE(d.new_fpga());  // from construction, whatever the version word
  EXPECT_EQ(d.m_clock_factor, 48.001);
  EXPECT_EQ(d.GetCaps() & kCaps1264, kCaps1264);  // 1264's feature word from 0x0200
  EXPECT_EQ(d.line_length(), 648u);
  EXPECT_EQ(d.window_height(), 620u);
  EXPECT_EQ(d.min_frame(), 688u);
  EXPECT_EQ(d.GetMinFrameRate(), MinPrecise1264(648));
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kCModel1266, 0x433B, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Model1266DriverTest, StartsInBothDepthsWithStampedFramesAndItsProcessor) {
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    SCOPED_TRACE(int(format));
    const bool deep = format != 0;
    CModel120B& d = StartedAt(format);
    EXPECT_EQ(ValuesOf(0, 0x0200).back(), deep ? 1u : 0u);
    EXPECT_EQ(ValuesOf(0, 0x2000), Values{0});  // from the fixed rows; no readout modes
    EXPECT_EQ(Sensor(0x0304), 0x03u);
    EXPECT_EQ(Sensor(0x1928), 0x00u);        // the set-up table's last row
    EXPECT_EQ(Reg(0xF400), 4u);              // the processor's Bayer and demosaic codes
    EXPECT_EQ(Reg(0xF600), 8u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(Sensor(0x020C), 0x00u);        // readout started
    EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}), (Values{200, 620, 2, 32}));
    EXPECT_EQ(Sensor(0x0324) | Sensor(0x0325) << 8, 816u);  // page 3: the sensor reads w + 16
    EXPECT_TRUE(ValuesOf(0, 0x5C00).empty());  // no line packing on this interface
    ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
    const uint32_t base = GetParam().usb3 ? 648 : (deep ? 3082 : 1541);
    EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
    EXPECT_EQ(LineLength(), d.line_length());
    EXPECT_EQ(Reg(0xEC28), GetParam().usb3 ? 750u : 1500u);
    ASSERT_EQ(d.SetPrecise(100), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    const Exposure120B e = ExposureOf120B(kTiming1266, {10000, d.line_length(), d.m_precise, d.min_frame(), 0, 620,
                                                        48.001});
    EXPECT_EQ(Shutter(), e.shs);
    EXPECT_EQ(FrameLength(), e.vmax);
    EXPECT_EQ(Engine(0xEC05, 0xEC06), e.exposure_ticks);
    EXPECT_EQ(Engine(0xEC24, 0xEC25), e.frame_ticks);
    EXPECT_EQ(Reg(0xEC26), 240u);
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
    EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
    EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));  // inside the 0x34 hold
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 800, 620, deep ? 2 : 1, buffer_, 60);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
    EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
    const size_t stop = cam->trace().Mark();
    d.StopCamera();
    EXPECT_EQ(Writes(stop), (WriteList{{0x1002, 0x0001}}));
    EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
    Unplug();
  }
}

TEST_P(Model1266DriverTest, RegionTriggerAndSequencer) {
  CModel120B& d = StartedAt(0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 100, 0, 110}), {0, 100, 32, 132});
  uncooled_a::testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, 800, 620});
  d.WriteRoiRegisters({0, 0, 400, 300});
  EXPECT_EQ(Reg(0xA200), 100u);
  EXPECT_EQ(Sensor(0x0322) | Sensor(0x0323) << 8, 320u);  // rows from the bottom edge
  EXPECT_EQ(d.min_frame(), 368u);
  EXPECT_EQ(ReadFrames(d, 1, 400, 300, 1, buffer_, 60).size(), 1u);
  d.WriteRoiRegisters({});
  // Software trigger: the sensor's switch inside the 0x34 hold, never a flush.
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{1});
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x33});
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC03, 3}, {0xEC0A, 0}, {0xEC0A, 1}, {0xEC0A, 0}}));
  EXPECT_EQ(ReadFrames(d, 3, 800, 620, 1, buffer_, 60).size(), 3u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);  // the switch off, the stream left running
  EXPECT_EQ(SensorValues(mark, 0x0430), Values{0x31});
  EXPECT_EQ(Requests(mark, 0x01), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
  // The sequencer's steps at 48.001 ticks a microsecond past the 5 us offset.
  ASSERT_EQ(d.SetSequencerExpoTime(1, 10000), S_OK);
  EXPECT_EQ(Engine(0xEC41, 0xEC42), 479769u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// 1264's thermometer: a reading below absolute zero is refused and leaves the value.
TEST_P(Model1266DriverTest, TheThermometerRefusesAReadingBelowAbsoluteZero) {
  const camsim::Profile* base = camsim::FindProfile(GetParam().model);
  ASSERT_NE(base, nullptr);
  for (const auto& [raw, hr, want] : {std::tuple{uint16_t(600), S_OK, int16_t(639)},
                                      std::tuple{uint16_t(1709), E_FAIL, int16_t(1234)}}) {
    SCOPED_TRACE(raw);
    std::vector<camsim::Responder> answers(base->responders.begin(), base->responders.end());
    answers.push_back({camsim::Space::kRegister, 0x428A, camsim::ResponderKind::kConstant, uint16_t(raw & 0xFF)});
    answers.push_back({camsim::Space::kRegister, 0x428B, camsim::ResponderKind::kConstant, uint16_t(raw >> 8)});
    camsim::Profile profile = *base;
    profile.responders = answers;
    cam = &sim.Plug(profile);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CModel120B>(kCModel1266, Models().at(GetParam().record), config.get(), sim.Path(*cam));
    ASSERT_EQ(driver->OpenUSB(nullptr), S_OK);
    int16_t tenths = 1234;
    EXPECT_EQ(driver->GetTemperature(&tenths), hr);
    EXPECT_EQ(tenths, want);
    Unplug();
  }
}

// A refused processor write ends the start before 0xEE00: a camera whose processor was
// never set up does not stream as if it were.
TEST_P(Model1266DriverTest, ARefusedProcessorWriteEndsTheStart) {
  CModel120B& d = OpenRecord();
  ASSERT_TRUE(SUCCEEDED(d.InitSensor()));
  size_t to_processor = 0;  // the start's requests before the processor's first write
  for (const auto& [reg, value] : Writes(0)) {
    if (reg == 0xF200) break;
    ++to_processor;
  }
  const size_t mark = cam->trace().Mark();
  camsim::Faults faults;
  faults.stall_after = uint32_t(to_processor);
  faults.stall_next = 2;  // a request is sent twice before it counts as failed
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.InitSensor()));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0xF200).empty());
  EXPECT_TRUE(ValuesOf(mark, 0xEE00).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1266DriverTest, ::testing::ValuesIn(kRecords1266),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
