// The 3840 x 2160 colour cameras of both generations on their simulated cameras, all four
// records: open on the chip id, start in both readout modes at both depths with frames
// paced and stamped, the image processor, speed or bandwidth with the frame-rate bounds,
// exposure, gain, conversion gain and black level, region mirrored in the full readout,
// the still switch, depth while held, sequencer, real time, trigger engine (counted,
// stopped, continuous, mixed), cooler, fan, heater, thermometer and drive reading, stop;
// refused writes answered.
#include "models/common/sensor_3840.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/frames_in_a_row_sim_test.h"
#include "models/common/group_c_sim_test.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using camsim::OpKind;
using testing::Record;
using testing::Values;
using testing::WriteList;

// The USB 3 and USB 2 records share one class and one row. The numbers are indices into Models(),
// so records inserted ahead of them in that table move them, and the open test's link flag check
// may then fail.
const Record kEarlier[] = {
    {"M1310", 785, "SIM-M1310", true},
    {"M1310_USB2", 786, "SIM-M1310-USB2", false},
};
const Record kFourth[] = {
    {"M1447", 787, "SIM-M1447", true},
    {"M1447_USB2", 788, "SIM-M1447-USB2", false},
};

// Shared by both generations: counting vendor requests tells a bulk list from single writes, which
// the register values alone cannot show.
template <class Driver>
class Sensor3840Test : public testing::GroupCSimTest<Driver, Sensor3840Row> {
 protected:
  // Vendor requests `request` since `mark`.
  size_t Requests(size_t mark, uint8_t request) const {
    size_t n = 0;
    for (const camsim::Op& op : this->cam->trace().Since(mark, OpKind::kVendorRequest)) n += op.request == request;
    return n;
  }
  // The data last written to sensor `reg` since `mark` (0xFFFF: none), by the sensor's own
  // request or a bulk row on its target.
  uint32_t Sony(uint32_t reg, size_t mark = 0) const {
    // A later write replaces an earlier one, so the answer is the register's final state since the
    // mark. A byte never written fails a joined comparison as well: 0xFFFF shifted by 8 sets bits
    // that no expected shutter has.
    uint32_t v = 0xFFFF;
    for (const camsim::Op& op : this->cam->trace().Since(mark, OpKind::kRegisterWrite))
      if ((op.space == camsim::Space::kSonyI2c || op.space == camsim::Space::kSensor) && op.address == reg)
        v = op.value;
    return v;
  }
  // Counts from the start of the trace, so the open is covered too, wherever in a test this is
  // called.
  void ExpectNoUnknownRequest() const { EXPECT_EQ(this->cam->trace().CountSince(0, OpKind::kUnknown), 0u); }
};

// ---- The earlier generation ----------------------------------------------------------------

class Earlier3840Test : public Sensor3840Test<CCooledC23> {
 protected:
  const Sensor3840Row& TheRow() const override { return kC23; }
  double Clock() const override { return kClock3840C23; }
  // The start as the camera object makes it: pipeline step 1 and the sensor start-up,
  // then the stream.
  CCooledC23& StartedAt(uint8_t resolution = 0, uint8_t format = 0, uint8_t trigger = 0) {
    // Format and trigger mode are set after the open but before StartCamera, because the start-up
    // rows depend on them. The checks are EXPECT and not ASSERT since ASSERT needs a function
    // returning void, and this one returns the camera.
    CCooledC23& d = OpenRecord();
    stream_ = Stream();
    d.m_pixel_format = format;
    d.m_trigger_mode = trigger;
    EXPECT_EQ(d.StartCamera(resolution), S_OK);
    EXPECT_EQ(d.StartSensor(), S_OK);
    return d;
  }
  // Frame length 0x4000 / 0x5000 lines of 0x8000 ticks.
  double PeriodUs() const { return double(Reg(0x4000) << 16 | Reg(0x5000)) * Reg(0x8000) / kClock3840C23; }
};

TEST_P(Earlier3840Test, OpensOnItsChipIdAtFfffWithTheVersionWord) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC23& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFFFF), 1u);
  EXPECT_GE(Reads(0, 0xFEFF), 1u);
  EXPECT_EQ(d.version(), 0x0002);
  // The mask also holds 0x800, which the fourth generation reports and this one must not, so the
  // comparison checks an absent bit as well as the present ones.
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000003u);
  // The line length held straight after the open, before a speed or window has set one.
  EXPECT_EQ(d.line_length(), 1000u);
  ExpectNoUnknownRequest();
}

TEST_P(Earlier3840Test, AWrongChipIdFailsTheOpenWithNothingWritten) {
  // 0x585A is the fourth generation's id, here answered at this generation's address. The result
  // is the Win32 code 31, a device that does not function, as an HRESULT.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kC23, 0x585A, 0xFFFF), HRESULT(0x8007001F));
  // The version word is read only once the id has matched, so a foreign camera sees neither that
  // read nor a write.
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Earlier3840Test, StartsInBothModesAndDepthsWithFramesPacedAndStamped) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, a600, a800;
  };
  // The last two columns are the window offsets. The full readout keeps 8 and 12, its region being
  // cut in the sensor; the binned one computes them from x = y = 0 as (0 + 4) / 4 = 1 and 0 + 6 =
  // 6.
  const Case cases[] = {{0, 0, 3840, 2160, 8, 12}, {0, 2, 3840, 2160, 8, 12}, {1, 0, 1920, 1080, 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledC23& d = StartedAt(c.mode, c.format);
    EXPECT_EQ(Reg(0x2000), c.mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Sony(0x311C), c.mode == 0 ? 0xC0u : 0x9Bu);
    EXPECT_EQ(Sony(0x3D28), c.mode == 0 ? 0x5Fu : 0x4Fu);
    EXPECT_EQ(Sony(0x36A4), cooled_b::CommonList3840()[53]);
    EXPECT_EQ(Sony(0x30DC), 0x0Fu);
    // 0 lets the sensor run and 1 is standby, so the last write of a start must be 0.
    EXPECT_EQ(Sony(0x3000), 0u);
    // The width register counts groups of four pixels, 3840 giving 960, while the height register
    // counts single rows.
    EXPECT_EQ(Reg(0xA200), c.width / 4);
    EXPECT_EQ(Reg(0xA400), c.height);
    EXPECT_EQ(Reg(0xA600), c.a600);
    EXPECT_EQ(Reg(0xA800), c.a800);
    // The window's speed: line length and transfer size.
    EXPECT_EQ(d.line_length(), cooled_b::LineLength3840(d.m_speed, c.mode, deep, Usb3()));
    EXPECT_EQ(Reg(0x8000), d.line_length());
    EXPECT_EQ(Reg(0x1D00), 3000u);
    // Index 1 is the row of 0x5C00, after the remainder in 0x5A00. At 3840 x 2160 and 8 bits,
    // (8,294,400 + 64) / 512 gives quotient 16200 and remainder 64 / 8 = 8; deep samples give
    // 32400 and 8.
    const HwList transfer = TransferRows3840C23(c.width, c.height, deep);
    EXPECT_EQ(Reg(0x5C00), transfer.triples()[1].value);
    // Video: free run, the engine off, the stream enabled; Bayer 2, demosaic 2.
    EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    // Compared with the whole trace since the open, so a second write of the same value would fail
    // here too.
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{2});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    // The period is worked out from the registers the exposure has just written, not from the
    // requested time, so the simulated pace is held against what the driver programmed. The sample
    // size doubles for deep formats.
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, c.width, c.height, deep ? 2 : 1, buffer_), PeriodUs());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Sony(0x3000, mark), 1u);  // standby
    // Writes lists the camera's own registers and leaves out the sensor's, so the standby row
    // checked above does not count. Stopping must leave the camera side as it was.
    EXPECT_TRUE(Writes(mark).empty());
    ExpectNoUnknownRequest();
    // The next case opens the camera anew; without this, registers and trace of the previous mode
    // would carry over into its checks.
    Unplug();
  }
}

// The steps build on one another: the speed and depth changes alter the line length, from which
// the later exposure and sequencer values are computed, so expected values are taken from
// line_length() at that point.
TEST_P(Earlier3840Test, ExposureGainSpeedDepthSequencerAndRealTime) {
  CCooledC23& d = StartedAt();
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const uint32_t line = d.line_length();
  const cooled_b::Exposure3840 x = cooled_b::ExposureOf3840(1000, line, 2160, 0);
  EXPECT_EQ(Reg(0x4000) << 16 | Reg(0x5000), x.frame);
  EXPECT_EQ(Sony(0x3050) | Sony(0x3051) << 8 | Sony(0x3052) << 16, x.shutter);
  // 1000 microseconds at 34.783 ticks each are 34,783 ticks, high word first. The fourth
  // generation uses 0xEC06 for the high word instead, so the two layouts must not be mixed.
  EXPECT_EQ(Reg(0xEC05) << 16 | Reg(0xEC06), 34783u);
  EXPECT_EQ(Reg(0xEC2A) << 16 | Reg(0xEC2B), line * x.shutter);
  // A 64-bit product spread over three registers that are not in address order. With a line of
  // 1000 ticks it is 1,080,000 or 0x107AC0: 0 in 0xEC24, 0x10 in 0xEC29, 0x7AC0 in 0xEC25.
  EXPECT_EQ(uint64_t(Reg(0xEC24)) << 32 | Reg(0xEC29) << 16 | Reg(0xEC25), uint64_t(line) * 1080);
  EXPECT_EQ(Sony(0x3001), 0u);  // the hold released
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  // Gain 200 becomes code 20, low byte here and high byte in the next register.
  EXPECT_EQ(Sony(0x3084), 20u);
  EXPECT_EQ(Sony(0x3085), 0u);
  ASSERT_EQ(d.SetConversionGain(1), S_OK);
  EXPECT_EQ(Sony(0x3034), 1u);
  ASSERT_EQ(d.SetBlackLevel(64), S_OK);  // x 4 at 8 bits
  // 64 x 4 = 256 = 0x100, hence low byte 0 and high byte 1; a driver that wrote only the low byte
  // would leave black at 0.
  EXPECT_EQ(Sony(0x30DC), 0u);
  EXPECT_EQ(Sony(0x30DD), 1u);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSpeedInternal(4, true), S_OK);
  // At the same speed level the USB 2 line is ten times as long. The exact match also shows that
  // the length is written once and not again by a later step.
  EXPECT_EQ(ValuesOf(mark, 0x8000), Values{Usb3() ? 358u : 3580u});
  // The depth while the sensor side is held: the line length follows, the memory flushed.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Requests(mark, 0x01), 2u);  // bLegacyInit 0 and 3
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  // The flush is a pulse: left at 1, the second half would be missing and this comparison would
  // fail.
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(d.line_length(), cooled_b::LineLength3840(d.m_speed, 0, true, Usb3()));
  ASSERT_EQ(d.SetBlackLevel(64), S_OK);  // / 4 with deep samples
  // 64 / 4 = 16 fits the low byte, but the high byte must still be written, or the 1 from the
  // 8-bit level above would remain.
  EXPECT_EQ(Sony(0x30DC), 16u);
  EXPECT_EQ(Sony(0x30DD), 0u);
  // Sequencer steps as register lists; off gives the exposure back.
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(2, 1000), S_OK);
  // Computed after the return to 8 bits, since the line length changed with the depth.
  const cooled_b::Exposure3840 s = cooled_b::ExposureOf3840(1000, d.line_length(), 2160, 0);
  // The whole list is compared in order: 0xEC52 selects the step and has to come before the rows
  // that fill it. For 1000 microseconds the ticks 34,783 = 0x87DF split into 0 and 0x87DF.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2},
                                     {0xEC41, s.ticks >> 16},
                                     {0xEC42, s.ticks & 0xFFFF},
                                     {0xEC43, s.shutter},
                                     {0xEC45, 0},
                                     {0xEC44, s.frame},
                                     {0xEC38, (d.line_length() * s.shutter) >> 16},
                                     {0xEC39, (d.line_length() * s.shutter) & 0xFFFF}}));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  // The step takes the same code as the live gain, 20 for 200, behind its own step selection.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC53, 20}}));
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  EXPECT_EQ(Reg(0xEC50), 1u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(Reg(0xEC50), 0u);
  EXPECT_FALSE(ValuesOf(mark, 0xEC06).empty());
  // Real time: the flag itself in 0xB600.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 1u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ExpectNoUnknownRequest();
}

TEST_P(Earlier3840Test, RegionMirroredInTheFullReadoutAndTheStillSwitch) {
  CCooledC23& d = StartedAt();
  // A rectangle is left, top, right, bottom. A region of 100 x 100 is raised to the smallest
  // window, 312 x 372.
  EXPECT_EQ(d.AlignRoi({0, 0, 100, 100}), (RoiRect{0, 0, 312, 372}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({480, 240, 800, 640}));  // {480, 240, 816, 640}
  // x = 3840 - 816 = 3024 from the right edge.
  EXPECT_EQ(Sony(0x303C, mark), 3024u & 0xFF);
  EXPECT_EQ(Sony(0x303D, mark), 3024u >> 8);
  EXPECT_EQ(Sony(0x3044, mark), 240u);
  // 336 / 4 = 84: the width grew from 320 to 336 in the alignment. The result widths in this test,
  // 312, 336 and 936, are multiples of 24.
  EXPECT_EQ(Reg(0xA200), 84u);
  EXPECT_EQ(Reg(0xA400), 400u);
  EXPECT_EQ(Reg(0x5C00), TransferRows3840C23(336, 400, false).triples()[1].value);
  // A new window must bring the speed with it, as line length and transfer size follow the window.
  EXPECT_FALSE(ValuesOf(mark, 0x8000).empty());
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 336, 400, 1, buffer_), PeriodUs());
  // An empty rectangle means the full window of the current mode.
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0xA200), 960u);
  EXPECT_EQ(Reg(0xA400), 2160u);
  // The still switch to the binned readout: the gate held, the sensor in standby around
  // the mode list, the gain again, then running.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  // Closed once and opened once: the gate must stay shut while the sensor's mode list is replaced.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0, 0xFFFF}));
  EXPECT_EQ(Sony(0x3000, mark), 0u);
  EXPECT_EQ(Reg(0x2000), 1u);
  EXPECT_EQ(Reg(0xA200), 480u);
  EXPECT_EQ(Reg(0xA400), 1080u);
  EXPECT_EQ(d.line_length(), cooled_b::LineLength3840(d.m_speed, 1, false, Usb3()));
  // The binned readout's region is not mirrored: x = left.
  d.WriteRoiRegisters(d.AlignRoi({96, 40, 1020, 520}));  // {96, 40, 1032, 520}
  // (96 + 4) / 4 = 25 across and 40 + 6 = 46 down. Here the camera cuts the region, so no distance
  // from the right edge enters.
  EXPECT_EQ(Reg(0xA600), (96u + 4) / 4);
  EXPECT_EQ(Reg(0xA800), 46u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  // The width is 1032 - 96 = 936, the requested 924 having been widened.
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 936, 480, 1, buffer_), PeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Earlier3840Test, TriggerEngineOnTheFrameGate) {
  CCooledC23& d = StartedAt(0, 0, 1);
  // In software trigger mode the gate stays closed and the engine is on, the reverse of the free
  // run.
  EXPECT_EQ(Reg(0x0A00), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  // Low, high, low: the count is loaded into 0xEC03 and the pulse starts it. Starting from 0 gives
  // a rising edge whatever the register held.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  EXPECT_EQ(Requests(mark, 0xDA) + Requests(mark, 0x22), 0u);  // single writes
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 3840, 2160, 1, buffer_), PeriodUs());
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{2});
  // With source 0 the count is still loaded, but the strobe is left out.
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  // 0 stops: the engine off and armed again with the sensor side held.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  // The gate opens and closes again while the engine is switched off and on, so the camera ends
  // armed for the next trigger and not in free run.
  EXPECT_EQ(ValuesOf(mark, 0x0A00), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x01), 2u);
  mark = cam->trace().Mark();
  // 0xFFFF is not a count: it opens the gate and switches the engine off, so frames run on until
  // another call.
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0A00), Values{0xFFFF});
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  // External with software triggers let through: 0xEC30.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  // The argument is the mode being left; the new one is read from m_trigger_mode, which is why the
  // field is set first.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{1});
  EXPECT_EQ(Reg(0xEC00), 1u);
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  // Leaving the external mode has to clear the mixed trigger and the sequencer as well as the
  // engine, or they would act on in free run.
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC30), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x0A00), 0xFFFFu);
  ExpectNoUnknownRequest();
}

TEST_P(Earlier3840Test, CoolerOnTheFirstGenerationRegisters) {
  CCooledC23& d = OpenRecord();
  sim.Personality(*cam)->SetSensorTemperature(20.0);
  int16_t tenths = 0;
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // Temperatures are in tenths of a degree: 20.0 reads as 200.
  EXPECT_EQ(tenths, 200);
  EXPECT_EQ(Writes(mark), (WriteList{{0x6100, 0}, {0x6100, 0}}));  // primed while off
  mark = cam->trace().Mark();
  EXPECT_GE(d.GetTecVoltage(), 0);
  EXPECT_EQ(Writes(mark), (WriteList{{0x7300, 0}, {0x7300, 0}}));
  ASSERT_EQ(d.SetTECTarget(-100), S_OK);
  // -100 tenths, -10.0 degrees, in 16-bit two's complement: 65,536 - 100 = 65,436 = 0xFF9C.
  EXPECT_EQ(Reg(0x4800), 0xFF9Cu);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(1), S_OK);
  // The cooler is first switched off, then set up, and switched on by the last row, so it does not
  // run on half-written settings.
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xB000, 0}, {0xD000, 0}, {0xA000, 0x30}, {0x4700, 1}}));
  EXPECT_TRUE(d.cooler_on());
  // Ten minutes for the sensor to come down from 20.0 degrees; the check below allows half a
  // degree either way.
  win::SleepMs(600000);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_NEAR(tenths, -100, 5);
  EXPECT_GE(d.GetTecVoltage(), 0);
  EXPECT_TRUE(Writes(mark).empty());  // no priming while cooling
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetTecEnable(0), S_OK);
  EXPECT_EQ(Writes(mark), (WriteList{{0x4700, 0}, {0xF000, 0}}));
  EXPECT_FALSE(d.cooler_on());
  ExpectARefusedCoolerSwitchLeavesTheFlagClear(d, 0x6100);
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
  camsim::Faults faults;
  // Sixty-four refusals in a row, so that the reading cannot succeed on a later request. Readings
  // are 0 or more, which leaves -1 free to mean failure.
  faults.stall_next = 64;
  cam->SetFaults(faults);
  EXPECT_EQ(d.GetTecVoltage(), -1);
  cam->SetFaults({});
  ExpectNoUnknownRequest();
}

TEST_P(Earlier3840Test, RefusedWritesAreAnswered) {
  CCooledC23& d = StartedAt();
  // The count depends on the order in which the driver sends its requests. A request added or
  // removed ahead of the intended one moves the refusal to another step, and the case may still
  // pass without testing what its name says.
  struct Case {
    const char* name;
    size_t after;  // requests let through first
    HRESULT (*call)(CCooledC23&);
  };
  const Case cases[] = {
      {"exposure: the held shutter", 0, [](CCooledC23& c) { return c.SetExpoTimeInternal(1000); }},
      {"exposure: the frame rows", 5, [](CCooledC23& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", 1, [](CCooledC23& c) { return c.SetExpoGainInternal(200); }},
      // The line length refused, 0x1D00 taken: still a failure.
      {"speed: the line length", 3, [](CCooledC23& c) { return c.SetSpeedInternal(2, true); }},
      {"window", 1, [](CCooledC23& c) { return c.SetWindow(3840, 2160, 0, 0); }},
      {"start-up", 0, [](CCooledC23& c) { return c.InitSensor(); }},
      {"black level: the low byte", 0, [](CCooledC23& c) { return c.SetBlackLevel(64); }},
      {"trigger stop", 0, [](CCooledC23& c) { return c.SoftwareTrigger(0); }},
      {"sequencer gain", 0, [](CCooledC23& c) { return c.SetSequencerGain(1, 200); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refuse(c.after);
    EXPECT_TRUE(FAILED(c.call(d)));
    // Cleared before the next case, which would otherwise inherit the stall. The camera itself is
    // kept, so cases run on whatever state the refused call left.
    cam->SetFaults({});
  }
  // A refused shutter ends the exposure before its camera rows.
  Refuse(0);
  const size_t mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(2000)));
  cam->SetFaults({});
  // The shutter goes first and its failure is returned at once; the frame length must not change
  // for an exposure the sensor did not take.
  EXPECT_TRUE(ValuesOf(mark, 0x5000).empty());
}

INSTANTIATE_TEST_SUITE_P(Records, Earlier3840Test, ::testing::ValuesIn(kEarlier),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The fourth generation -----------------------------------------------------------------

class Fourth3840Test : public Sensor3840Test<CCooledC24> {
 protected:
  const Sensor3840Row& TheRow() const override { return kC24; }
  double Clock() const override { return kClock3840C24; }
};

TEST_P(Fourth3840Test, OpensOnItsChipIdWithTheFirmwareByte) {
  EXPECT_EQ((Models().at(GetParam().record)->info.flag & kFlagUsb3) != 0, Usb3());
  CCooledC24& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_GE(Reads(0, 0xFE00), 1u);
  EXPECT_EQ(d.version(), 0x0400);
  EXPECT_EQ(d.GetCaps() & 0x30000803u, 0x30000803u);
  EXPECT_EQ(d.line_length(), 240u);
  ExpectNoUnknownRequest();
}

TEST_P(Fourth3840Test, AWrongChipIdFailsTheOpenWithNothingWritten) {
  // The mirror of the earlier generation's test: its id 0x485A, this time at the address the
  // fourth generation reads by default.
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, kC24, 0x485A), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFE00), 0u);
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(Fourth3840Test, StartsInBothModesAndDepthsWithFramesPacedAndStamped) {
  struct Case {
    uint8_t mode, format;
    uint32_t width, height, a00, b00, min_frame;
  };
  const Case cases[] = {{0, 0, 3840, 2160, 8, 19, 2250}, {0, 2, 3840, 2160, 8, 19, 2250}, {1, 0, 1920, 1080, 1, 9, 2250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " format " << int(c.format));
    const bool deep = c.format != 0;
    CCooledC24& d = Started(c.mode, c.format);
    EXPECT_EQ(Reg(0x0400), c.mode);
    EXPECT_EQ(Reg(0x0200), deep ? 1u : 0u);
    EXPECT_EQ(Sony(0x3014), 4u);
    EXPECT_EQ(Sony(0x3018), c.mode == 0 ? 0x14u : 0x10u);
    EXPECT_EQ(Sony(0x3460), 0x21u);  // the analogue table's first row ...
    EXPECT_EQ(Sony(0x5226), 0x82u);  // ... and its last
    EXPECT_EQ(Sony(0x30DC), 0x0Fu);
    EXPECT_EQ(Sony(0x3002), 1u);
    EXPECT_EQ(Reg(0x0800), c.width / 4);
    EXPECT_EQ(Reg(0x0900), c.height);
    EXPECT_EQ(Reg(0x0A00), c.a00);
    EXPECT_EQ(Reg(0x0B00), c.b00);
    // The ring of the window: frames of window bytes + 4096.
    const uint32_t bytes = c.width * c.height * (deep ? 2 : 1) + 4096;
    EXPECT_EQ(Reg(0xB800), bytes & 0xFFF8);
    EXPECT_EQ(Reg(0xBA00), bytes >> 16);
    EXPECT_EQ(Reg(0xB600), d.ring_frames());
    // One frame fewer than fit into 512,000,000 bytes: 61 - 1 = 60 at 8 bits, 30 - 1 = 29 with
    // deep samples, 246 - 1 = 245 binned. The division rounds down before the 1 is taken off.
    EXPECT_EQ(d.ring_frames(), 512000000u / bytes - 1);
    EXPECT_EQ(d.min_frame(), c.min_frame);
    EXPECT_EQ(Reg(0x0700), LineLengthFor(group2::Cm2807BaseLine(Usb3(), c.mode, deep), 100));
    EXPECT_EQ(Reg(0x0100), 0xFFFFu);
    EXPECT_EQ(Reg(0xEC00), 0u);
    EXPECT_EQ(Reg(0xEE00), 1u);
    EXPECT_EQ(ValuesOf(0, 0xF400), Values{4});
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{2});
    ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
    cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, c.width, c.height, deep ? 2 : 1, buffer_),
                                              FramePeriodUs());
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.StopCamera(), S_OK);
    EXPECT_EQ(Sony(0x3000, mark), 1u);
    EXPECT_TRUE(Writes(mark).empty());
    ExpectNoUnknownRequest();
    Unplug();
  }
}

TEST_P(Fourth3840Test, BandwidthFrameRateExposureGainAndDepth) {
  CCooledC24& d = Started();
  const uint32_t line = d.line_length();
  // 240,000,000 is ten times the ticks of a second at 24 a microsecond, so rates are in tenths of
  // a frame. A line of 240 ticks and 2250 lines give 444, or 44.4 frames a second.
  EXPECT_EQ(d.GetMaxFrameRate(), 240000000u / (2250 * line));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  const uint32_t precise = d.GetMaxFrameRate() / 2;
  ASSERT_EQ(d.SetPrecise(precise), S_OK);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const ExposureResult e = Exposure3840C24({.line_length = line, .min_frame = 2250, .precise = d.m_precise}, 1000);
  // Half the highest rate makes the precise value, not the minimum frame, decide the length. With
  // 240 ticks and 222 tenths it is 240,000,000 / 53,280 = 4504 lines, above the 2250 minimum.
  EXPECT_EQ(e.frame_length, 240000000u / (line * d.m_precise));
  EXPECT_EQ(Reg(0x0500) << 16 | Reg(0x0600), e.frame_length);
  EXPECT_EQ(Sony(0x3050) | Sony(0x3051) << 8 | Sony(0x3052) << 16, e.shutter);
  EXPECT_EQ(Reg(0xEC06) << 16 | Reg(0xEC10), 24000u);
  EXPECT_EQ(Reg(0xEC30) << 16 | Reg(0xEC31), line * e.shutter);
  // 240 x 2175 = 522,000 = 0x7F710 would be stored as 7 and 0xF710.
  EXPECT_EQ(Reg(0xEC0C) << 16 | Reg(0xEC25), line * 2175);
  // Gain: the 1.67 factor with the high conversion gain, which re-applies the gain.
  ASSERT_TRUE(SUCCEEDED(d.SetExpoGain(200)));
  ASSERT_TRUE(SUCCEEDED(d.SetCG(0)));
  EXPECT_EQ(Sony(0x306C), uint32_t(GainCodeOf(kThirdDbGain, 200)));
  size_t mark = cam->trace().Mark();
  ASSERT_TRUE(SUCCEEDED(d.SetCG(1)));
  EXPECT_EQ(Sony(0x3030, mark), 1u);
  // Read since the mark, so the code must have been written again by the conversion gain change
  // itself, with the factor of the high setting.
  EXPECT_EQ(Sony(0x306C, mark), uint32_t(GainCodeOf(ThirdDbGainAt(true), 200)));
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  // 0xEC43 is the step's gain in this generation but the step's shutter in the earlier one, so
  // sequencer rows cannot be carried across.
  EXPECT_EQ(Writes(mark), (WriteList{{0xEC52, 2}, {0xEC43, GainCodeOf(ThirdDbGainAt(true), 200)}}));
  ASSERT_EQ(d.SetBlackLevel(64), S_OK);
  EXPECT_EQ(Sony(0x30DC), 0u);
  EXPECT_EQ(Sony(0x30DD), 1u);
  // The sequencer step with its 8-line margin, one register list.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerExpoTime(1, 1000), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC48), Values{e.shutter});
  // The depth while the stream is held; the line length follows.
  d.m_pixel_format = 2;
  mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(Requests(mark, 0x89), 2u);  // Pause 1 and 0
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), Usb3() ? 480u : 5400u);
  // 1 % at high depth: clamped where USB 2 would ask 540,000 ticks.
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  // At 1 % the line grows a hundredfold: 480 becomes 48,000, but 5400 would become 540,000, more
  // than a 16-bit register holds, and is limited to 0xFFFE.
  EXPECT_EQ(Reg(0x0700), Usb3() ? 48000u : 0xFFFEu);
  // The cooler stage settles 40 ms before its target.
  const uint64_t before = win::SteadyMs();
  ASSERT_EQ(d.SetTECTarget(-50), S_OK);
  EXPECT_GE(win::SteadyMs() - before, 40u);
  ExpectNoUnknownRequest();
}

TEST_P(Fourth3840Test, RegionMirroredInTheFullReadoutAndTheStillSwitch) {
  CCooledC24& d = Started();
  EXPECT_EQ(d.AlignRoi({0, 0, 100, 100}), (RoiRect{0, 0, 304, 372}));
  size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({480, 240, 800, 640}));
  // 3040 is 0x0BE0. The width of 320 is kept by this generation's alignment, where the earlier one
  // widens it to 336.
  EXPECT_EQ(Sony(0x303C, mark), 3040u & 0xFF);  // x = 3840 - 800 from the right edge
  EXPECT_EQ(Sony(0x303D, mark), 3040u >> 8);
  EXPECT_EQ(Reg(0x0800), 80u);
  EXPECT_EQ(Reg(0x0900), 400u);
  // 400 rows + 90 = 490, as the full window's 2160 + 90 = 2250: a smaller region allows a shorter
  // frame, so the minimum must follow the window.
  EXPECT_EQ(d.min_frame(), 490u);
  EXPECT_FALSE(ValuesOf(mark, 0x0700).empty());
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 320, 400, 1, buffer_), FramePeriodUs());
  d.WriteRoiRegisters({});
  EXPECT_EQ(Reg(0x0800), 960u);
  EXPECT_EQ(Reg(0x0900), 2160u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0, 0xFFFF}));
  EXPECT_EQ(Reg(0x0400), 1u);
  EXPECT_EQ(Reg(0x0800), 480u);
  EXPECT_EQ(Reg(0x0900), 1080u);
  EXPECT_EQ(Reg(0x0B00), 9u);
  // Taken at the bandwidth in force and not at a fixed 100 %, since the switch must keep the
  // user's setting.
  EXPECT_EQ(d.line_length(), LineLengthFor(group2::Cm2807BaseLine(Usb3(), 1, false), d.m_bandwidth));
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 2, 1920, 1080, 1, buffer_), FramePeriodUs());
  ExpectNoUnknownRequest();
}

TEST_P(Fourth3840Test, TriggerEngineWithItsStrobeInOneBulk) {
  CCooledC24& d = Started(0, 0, 1);
  EXPECT_EQ(Reg(0x0100), 0u);
  EXPECT_EQ(Reg(0xEC00), 1u);
  EXPECT_EQ(Reg(0xEC01), 5u);
  ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(3), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{3});
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  // The three strobe values travel in one bulk request, where the earlier generation sends them
  // singly.
  EXPECT_EQ(Requests(mark, 0xDA), 1u);
  cooled_a::testing::ExpectFramesInSequence(ReadFrames(d, 3, 3840, 2160, 1, buffer_), FramePeriodUs());
  ASSERT_EQ(d.SetTriggerSource(0), S_OK);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(2), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0xEC0A).empty());
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), (Values{0xFFFF, 0}));
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(Requests(mark, 0x89), 2u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x0100), Values{0xFFFF});
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  mark = cam->trace().Mark();
  d.SetTriggerMode(0);
  // The mixed trigger sits in 0xEC29 here. In the earlier generation that register is part of the
  // frame time and 0xEC30 has this role, while here 0xEC30 is a shutter word.
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{1});
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(Reg(0x0100), 0xFFFFu);
  ExpectNoUnknownRequest();
}

// Runs on a camera that is open but not started: cooler, fan and heater must work without a
// stream.
TEST_P(Fourth3840Test, CoolerFanHeaterThermometerAndRealTime) { ExpectTheFixedCooler(OpenRecord()); }

TEST_P(Fourth3840Test, RefusedWritesAreAnswered) {
  CCooledC24& d = Started();
  camsim::Faults bulk;
  // Refuses bulk writes by their request code and lets others pass, so a call that sends single
  // writes first still reaches its table. The other fault refuses just the next request, whatever
  // it is.
  bulk.stall_request = 0x22;
  camsim::Faults single;
  single.stall_next = 1;
  struct Case {
    const char* name;
    camsim::Faults faults;
    HRESULT (*call)(CCooledC24&);
  };
  const Case cases[] = {
      {"bandwidth: the ring", bulk, [](CCooledC24& c) { return c.SetBandwidth(100, true); }},
      {"start-up", single, [](CCooledC24& c) { return c.InitSensor(); }},
      {"start-up: the tables", bulk, [](CCooledC24& c) { return c.InitSensor(); }},
      {"conversion gain", single, [](CCooledC24& c) { return c.SetConversionGain(0); }},
      {"exposure", bulk, [](CCooledC24& c) { return c.SetExpoTimeInternal(1000); }},
      {"gain", bulk, [](CCooledC24& c) { return c.SetExpoGainInternal(200); }},
      {"black level", single, [](CCooledC24& c) { return c.SetBlackLevel(64); }},
      {"trigger stop", single, [](CCooledC24& c) { return c.SoftwareTrigger(0); }},
      {"start", single, [](CCooledC24& c) { return c.StartSensor(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam->SetFaults(c.faults);
    EXPECT_TRUE(FAILED(c.call(d)));
    cam->SetFaults({});
  }
  // Comes after the loop has cleared its faults, so the failure seen here is the helper's own.
  ExpectAnUnreadableTemperatureLeavesTheValue(d);
}

// The record names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, Fourth3840Test, ::testing::ValuesIn(kFourth),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::cooled_c
