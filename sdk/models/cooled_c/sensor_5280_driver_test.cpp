// The 5280 x 3954 colour camera on its simulated cameras, both records: open on the chip
// id, start in the five readouts with frames paced and stamped, the image processor, the
// ring, bandwidth with the frame-rate bounds, exposure, gain and conversion gain through
// the sensor windows, depth, region, the still switch, the trigger engine (armed at a
// start in a trigger mode) with the long single frame, cooler, fan, heater and
// thermometer; refused writes answered where they must be and passed over where the
// camera goes on.
#include "models/cooled_c/sensor_5280.h"
#include "models/cooled_c/sensor_5440.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using camsim::Space;
using testing::Record;
using testing::Values;

const Record kRecords[] = {
    {"M1471", 518, "SIM-M1471", true},
    {"M1471_USB2", 519, "SIM-M1471-USB2", false},
};

class Sensor5280DriverTest : public testing::GroupCSimTest<CCooledC14, Sensor5280Row> {
 protected:
  const Sensor5280Row& TheRow() const override { return kC14; }
  double Clock() const override { return 50.0; }
  void ExpectNoUnknownRequest() const { EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u); }
  // What 0x1000 took since `mark`: the simulator reads 0x1000 + n as the window of sensor
  // bank n, so these are writes of sensor 0:00.
  Values Bank0(size_t mark) const {
    Values out;
    for (const camsim::Op& op : cam->trace().Since(mark, OpKind::kRegisterWrite))
      if (op.space == Space::kSensor && op.address == 0) out.push_back(op.value);
    return out;
  }
  // The conversion-gain byte 3:DE the record's setting selects.
  uint32_t ConversionGainByte(CCooledC14& d) const { return d.PlbGetCG() != 0 ? 0xDAu : 0x84u; }

  // Runs `call` once as the camera lets it through, finds the request that writes
  // `address` = `value` in `space`, then runs it again with that one request refused and
  // answers what the call says then.
  HRESULT WithRequestRefused(Space space, uint32_t address, uint32_t value, const std::function<HRESULT()>& call) {
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(call(), S_OK);
    uint32_t requests = 0;
    bool found = false;
    for (const camsim::Op& op : cam->trace().Since(mark)) {
      if (op.kind == OpKind::kVendorRequest) ++requests;
      if (op.kind == OpKind::kRegisterWrite && op.space == space && op.address == address && op.value == value) {
        found = true;
        break;
      }
    }
    EXPECT_TRUE(found) << "no write of " << address << " = " << value;
    if (!found || requests == 0) return E_UNEXPECTED;
    Refuse(requests - 1);
    const HRESULT hr = call();
    cam->SetFaults({});
    return hr;
  }
};

TEST_P(Sensor5280DriverTest, OpensOnItsChipId) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC14& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000803u);
  EXPECT_EQ(d.line_length(), 690u);
  EXPECT_EQ(d.min_frame(), 3988u);
  EXPECT_EQ(d.min_line(), 690u);
  EXPECT_EQ(d.window_width(), 5280u);
  EXPECT_EQ(d.window_height(), 3954u);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5280DriverTest, AWrongChipIdFailsTheOpenWithNothingWritten) {
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x1291), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Sensor5280DriverTest, StartsInEveryReadoutWithFramesPacedAndStamped) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, readout, column, top, min_frame;
  };
  const Case cases[] = {{0, 0, 5280, 3954, 0x01, 18, 23, 3988}, {0, 2, 5280, 3954, 0x01, 18, 23, 3988},
                        {1, 0, 3952, 3952, 0x01, 183, 23, 3986}, {2, 0, 2640, 1976, 0x01, 9, 11, 3992},
                        {3, 0, 1760, 1316, 0x0B, 7, 9, 1350},    {4, 0, 576, 438, 0x0F, 3, 9, 472}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledC14& d = Started(c.mode, c.format);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Sensor(0x0201), c.readout);
    EXPECT_EQ(Sensor(0x0202), 0xA1u);
    EXPECT_EQ(Sensor(0x0458), 0x12u);
    EXPECT_EQ(Sensor(0x0200), 0x04u);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0A00), c.column);
    EXPECT_EQ(Reg(0x0B00), c.top);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});  // Bayer pattern 4
    // The conversion-gain burst after the table in modes 0 to 2 only.
    if (c.mode <= 2) EXPECT_EQ(Sensor(0x03DE), ConversionGainByte(d));
    else EXPECT_EQ(Sensor(0x03DE), 0xFFFFu);
    EXPECT_EQ(d.min_frame(), c.min_frame);
    const uint32_t line = LineLengthFor(BaseLine5280(Usb3(), c.mode, deep), 100);
    EXPECT_EQ(d.line_length(), line);
    EXPECT_EQ(Reg(0x0700), line);
    const Ring ring = ConfigDdrFrames31(c.width, c.height, deep, false);
    EXPECT_EQ(Reg(0xB600), ring.count);
    EXPECT_EQ(d.ring_frames(), ring.count);
    // Video mode: running free with the engine off, 0xEE00 last.
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Writes(0).back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, c.width, c.height, deep ? 2 : 1, buffer_),
                                              FramePeriodUs());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0});
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Sensor5280DriverTest, TheFullFramesRingAndPacking) {
  Started();
  // 5280 x 3954 + 4096 bytes: 23 frames, 1 KiB blocks 5 and 10 16-byte units a row.
  EXPECT_EQ(Reg(0xB600), 23u);
  EXPECT_EQ(Reg(0x5A00), 0x0A05u);
  EXPECT_EQ(Reg(0x5C00), 3954u * 6);
}

TEST_P(Sensor5280DriverTest, BandwidthFrameRateExposureGainAndConversionGain) {
  CCooledC14& d = Started();
  const uint32_t line = d.line_length();
  EXPECT_EQ(d.GetMaxFrameRate(), kPreciseTicks5280 / (3988 * line));
  EXPECT_EQ(d.GetMinFrameRate(), kPreciseTicks5280 / (d.min_line() * 65520) + 1);
  if (Usb3()) {
    // 1000 us at full frame, 8 bits, 100 %: L 736, precise 170 -> V 3996, S 3928.
    EXPECT_EQ(line, 736u);
    EXPECT_EQ(d.GetMaxFrameRate(), 170u);
    EXPECT_EQ(d.GetMinFrameRate(), 11u);
    ASSERT_EQ(d.SetPrecise(170), S_OK);
    ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
    EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), 3996u);
    EXPECT_EQ(Sensor(0x0207) | Sensor(0x0208) << 8, 3928u);
    EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 50000u);
    EXPECT_EQ(Reg(0xEC62) << 16 | Reg(0xEC63), 69u);
    EXPECT_EQ(Reg(0xEC66), 3988u);
  } else {
    EXPECT_EQ(line, 7788u);
  }
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  for (const uint32_t reg : {0x0275u, 0x0277u}) {
    EXPECT_EQ(Sensor(reg, mark), 0xFFu) << reg;
    EXPECT_EQ(Sensor(reg + 1, mark), 0x07u) << reg;
  }
  ASSERT_EQ(d.SetSequencerGain(1, 200), S_OK);
  EXPECT_EQ(Reg(0xEC42), 2048u);
  EXPECT_EQ(Reg(0xEC43), 2048u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sensor(0x03DE), 0xDAu);
  EXPECT_EQ(Sensor(0x050D), 0x11u);
  ASSERT_EQ(d.SetConversionGain(0), S_OK);
  EXPECT_EQ(Sensor(0x03DE), 0x84u);
  EXPECT_EQ(Sensor(0x050D), 0x00u);
  // Half the bandwidth doubles the line length; the frame rate follows.
  ASSERT_EQ(d.SetBandwidth(50, true), S_OK);
  EXPECT_EQ(Reg(0x0700), LineLengthFor(BaseLine5280(Usb3(), 0, false), 50));
  EXPECT_EQ(d.GetMaxFrameRate(), kPreciseTicks5280 / (3988 * Reg(0x0700)));
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5280DriverTest, TheBinnedReadoutsHaveNoConversionGainSwitch) {
  for (const uint8_t mode : {3, 4}) {
    SCOPED_TRACE(int(mode));
    CCooledC14& d = Started(mode);
    const size_t mark = cam->trace().Mark();
    EXPECT_EQ(d.SetConversionGain(1), S_OK);
    EXPECT_TRUE(Writes(mark).empty());
    Unplug();
  }
}

// The depth with the stream held: the memory held and the stream reset around 0x0200,
// then the line length, ring and frame rate again for two bytes a sample.
TEST_P(Sensor5280DriverTest, DepthSwitchUnderAHeldStream) {
  CCooledC14& d = Started();
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(Writes(mark).back(), (std::pair<uint32_t, uint32_t>{0xB200, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  EXPECT_EQ(Reg(0x0200), 1u);
  EXPECT_EQ(Reg(0x0700), LineLengthFor(BaseLine5280(Usb3(), 0, true), 100));
  EXPECT_EQ(Reg(0xB600), ConfigDdrFrames31(5280, 3954, true, false).count);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 5280, 3954, 2, buffer_), FramePeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5280DriverTest, RegionAndStillSwitch) {
  CCooledC14& d = Started();
  EXPECT_EQ(d.AlignRoi({10, 5, 200, 30}), (RoiRect{0, 4, 256, 36}));
  EXPECT_EQ(d.AlignRoi({0, 0, 0, 0}), (RoiRect{0, 0, 5280, 3954}));
  d.WriteRoiRegisters(d.AlignRoi({1024, 400, 2048, 800}));
  EXPECT_EQ(Reg(0x0800), 256u);
  EXPECT_EQ(Reg(0x0900), 400u);
  EXPECT_EQ(Reg(0x0A00), (1024u + 72) / 4);
  EXPECT_EQ(Sensor(0x020E) | Sensor(0x020F) << 8, 451u);
  EXPECT_EQ(d.min_frame(), 434u);
  EXPECT_EQ(Reg(0x5C00), 400u * 1);  // 1024 columns: one whole block a row
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 1024, 400, 1, buffer_), FramePeriodUs());
  // A region that leaves the readout is the full frame.
  d.WriteRoiRegisters({5000, 0, 5536, 64});
  EXPECT_EQ(Reg(0x0800), 5280u / 4);
  EXPECT_EQ(Reg(0x0900), 3954u);
  // The still switch to the 2 x 2 readout: the gate stopped around the table, 0x1000 = 1
  // then 4, the gain and the conversion gain again.
  const size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(2, 1, 0), S_OK);
  EXPECT_EQ(Bank0(mark), (Values{1, 4}));
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(ValuesOf(mark, 0x0400), Values{2});
  EXPECT_NE(Sensor(0x0275, mark), 0xFFFFu);
  EXPECT_EQ(Sensor(0x03DE, mark), ConversionGainByte(d));
  EXPECT_EQ(Reg(0x0800), 2640u / 4);
  EXPECT_EQ(d.min_frame(), 2 * 1976u + 40);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 2640, 1976, 1, buffer_), FramePeriodUs());
  // And back to the full frame; the binned 3 x 3 still writes no conversion gain.
  ASSERT_EQ(d.SwitchStill(3, 1, 0), S_OK);
  const size_t binned = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(4, 1, 0), S_OK);
  EXPECT_EQ(Sensor(0x03DE, binned), 0xFFFFu);
  EXPECT_EQ(Reg(0x0400), 4u);
  EXPECT_EQ(Reg(0x0800), 576u / 4);
  ExpectNoUnknownRequest();
}

TEST_P(Sensor5280DriverTest, TriggerEngineAndTheLongSingleFrame) {
  CCooledC14& d = Started(0, 0, 1);
  // Started in software-trigger mode: the engine armed on the software source.
  EXPECT_EQ(Reg(0x0100), 0u);
  ASSERT_EQ(Reg(0xEC00), 1u);  // else no trigger would release a frame
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SetExpoTime(10000), S_OK);  // kept by the pipeline for the trigger's choice
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 5280, 3954, 1, buffer_), FramePeriodUs());
  // An external source: a count fires no software pulse at 4 s, the long frame at 6 s does.
  d.m_trigger_source = 1;
  ASSERT_EQ(d.SetExpoTime(4000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), Values{});
  EXPECT_EQ(Sensor(0x0202, mark), 0xA1u);
  // ... unless external triggers let software ones through.
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  d.m_mixed_trigger = 0;
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x1F03), (Values{1, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  EXPECT_EQ(Sensor(0x0202), 0xA5u);
  EXPECT_EQ(Sensor(0x0200), 0x06u);
  // Every write of the long drive is a request of its own.
  EXPECT_EQ(cam->trace().CountSince(mark, OpKind::kBulkListBegin), 0u);
  // A count of 0 is refused before anything is written.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBurstCount(0), E_INVALIDARG);
  EXPECT_TRUE(Writes(mark).empty());
  // The stop: the normal drive again, the engine off and armed again.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Sensor(0x0202), 0xA1u);
  // Leaving the trigger mode brings the normal drive back.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0x1F03), Values{0});
  EXPECT_EQ(Sensor(0x0200, mark), 0x04u);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  // External mode with the mixed flag arms the engine and lets software triggers through.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  // 0xFFFF runs free again.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  ExpectNoUnknownRequest();
}

// A camera started in video mode after a trigger session: the engine is switched off at
// the start, or no frame would come.
TEST_P(Sensor5280DriverTest, AStartInVideoModeSwitchesALeftEngineOff) {
  CCooledC14& d = Started(0, 0, 1);
  ASSERT_EQ(d.StopCamera(), S_OK);
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  ASSERT_EQ(d.StartCamera(0), S_OK);
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.StartSensor(), S_OK);
  ASSERT_EQ(Reg(0xEC00), 0u);  // else the frames would wait for triggers
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 5280, 3954, 1, buffer_), FramePeriodUs());
}

TEST_P(Sensor5280DriverTest, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

TEST_P(Sensor5280DriverTest, RefusedWritesAreAnswered) {
  CCooledC14& d = Started();
  ExpectRefusalsAnswered(d, {
      {"bandwidth: the ring", RefusedBulk(), [](CCooledC14& c) { return c.SetBandwidth(100, true); }},
      {"exposure", RefusedBulk(), [](CCooledC14& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", RefusedBulk(), [](CCooledC14& c) { return c.SetExpoGainInternal(200); }},
      {"sequencer", RefusedBulk(), [](CCooledC14& c) { return c.SetSequencerExpoTime(1, 1000); }},
      {"conversion gain", RefusedBulk(), [](CCooledC14& c) { return c.SetConversionGain(1); }},
      {"trigger stop", RefusedNext(), [](CCooledC14& c) { return c.SoftwareTrigger(0); }},
  });
  struct Case {
    const char* name;
    Space space;
    uint32_t address, value;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
      {"bandwidth: the line length", Space::kRegister, 0x0700, 736, [&] { return d.SetBandwidth(100, false); }},
      {"start-up: the running state", Space::kSensor, 0x0200, 0x04, [&] { return d.InitSensor(); }},
      {"start: the gate", Space::kRegister, 0x0100, 0xFFFF, [&] { return d.StartSensor(); }},
      {"start: 0xEE00", Space::kRegister, 0xEE00, 1, [&] { return d.StartSensor(); }},
      {"still: the closing 0x1000", Space::kSensor, 0x0000, 4, [&] { return d.StillRoutine(0); }},
      {"count: the normal drive", Space::kRegister, 0x1F03, 0, [&] { return d.SoftwareTrigger(2); }},
      {"count: the frames", Space::kRegister, 0xEC03, 2, [&] { return d.SoftwareTrigger(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // USB 2's line length at 100 % is the longer one.
    const uint32_t value = c.address == 0x0700 && !Usb3() ? 7788 : c.value;
    EXPECT_TRUE(FAILED(WithRequestRefused(c.space, c.address, value, c.call)));
  }
  // The long drive stops at its first refused write: no pulse after a refused 2:02.
  d.m_trigger_mode = 1;
  ASSERT_EQ(d.SetExpoTime(6000000), S_OK);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(WithRequestRefused(Space::kSensor, 0x0202, 0xA5, [&] { return d.SoftwareTrigger(1); })));
  EXPECT_EQ(Sensor(0x0200, mark), 0x04u);  // the last write let through came before the refused one
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

// Leaving the trigger mode goes on after a refused drive burst: the flush, the gate and
// the engine still follow, and the result is theirs.
TEST_P(Sensor5280DriverTest, LeavingTheTriggerModePassesOverARefusedDriveBurst) {
  CCooledC14& d = Started(0, 0, 1);
  cam->SetFaults(RefusedBulk());
  const size_t mark = cam->trace().Mark();
  EXPECT_EQ(d.ApplyTriggerMode2(0), S_OK);
  cam->SetFaults({});
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  EXPECT_EQ(Reg(0xEC00), 0u);
  // Arming stops at its first refused write: the engine stays off.
  Refuse(0);
  EXPECT_TRUE(FAILED(d.ApplyTriggerMode2(1)));
  cam->SetFaults({});
  EXPECT_EQ(Reg(0xEC00), 0u);
}

INSTANTIATE_TEST_SUITE_P(Records, Sensor5280DriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
