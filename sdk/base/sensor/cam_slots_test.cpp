// The Cam slot table: every slot at its documented vtable position, and the answer a
// driver that overrides nothing gets from each optional slot.
#include "base/sensor/cam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/sensor/capability.h"
#include "base/sensor/sensor_test_support.h"
#include "catalogue/model_record.h"

namespace ostrel {
namespace {

using testing::VtableIndex;

// One row of the table below: the slot number as written, the method's name for failure messages,
// and the position the compiler gave that method, obtained by VtableIndex from a pointer to
// member.
struct SlotPosition {
  int slot;
  const char* name;
  // Counted in vtable entries, not bytes. With two entries taken by the destructor, slot n is
  // expected at n + 1, so slot 5 sits at index 6.
  ptrdiff_t index;
};

// Spelling the name once yields both the printed text and the member pointer, so the two can't
// drift apart. A method renamed or removed in Cam stops the build here, and a name with two
// overloads would make &Cam::name ambiguous. The macro is undefined after the table to keep its
// short name from leaking further.
#define SLOT(n, name) SlotPosition{n, #name, VtableIndex(&Cam::name)}
// Rows carry their slot number explicitly, so the check doesn't depend on their order in the
// array. Inserting a virtual method in the middle of Cam shifts the later indexes and makes their
// rows fail; a new slot belongs at the end, with a new row here and a new count in both tests that
// name 138.
const SlotPosition kSlots[] = {
    SLOT(1, bWriteRoiList),
    SLOT(2, bWriteRoi),
    SLOT(3, GetCaps),
    SLOT(4, IsOpen),
    SLOT(5, OpenCam),
    SLOT(6, InitAfterOpen),
    SLOT(7, CloseCam),
    SLOT(8, EnableAcquisition),
    SLOT(9, RequeueBuffers),
    SLOT(10, InterruptGrab),
    SLOT(11, DeviceReset),
    SLOT(12, IspEn),
    SLOT(13, SetExpoTimeInternal),
    SLOT(14, SetExpoGainInternal),
    SLOT(15, SetExpoBothInternal),
    SLOT(16, SetSpeedInternal),
    SLOT(17, ReadDefect),
    SLOT(18, ReadDefectList),
    SLOT(19, StartSensor),
    SLOT(20, SetHighBitDepth),
    SLOT(21, SetPixelFormat),
    SLOT(22, SetTriggerMode),
    SLOT(23, SoftwareTrigger),
    SLOT(24, CheckRoiList),
    SLOT(25, AlignRoi),
    SLOT(26, SetLedState),
    SLOT(27, ReadEEPROM),
    SLOT(28, WriteEEPROM),
    SLOT(29, GetEepromSize),
    SLOT(30, RwcFlash),
    SLOT(31, SetBinSkipMode),
    SLOT(32, SetHeat),
    SLOT(33, SetTecEnable),
    SLOT(34, SetTECTarget),
    SLOT(35, SetFanSpeed),
    SLOT(36, SetConversionGain),
    SLOT(37, SetBlackLevel),
    SLOT(38, GetTemperature),
    SLOT(39, SetLowNoiseInternal),
    SLOT(40, SetHighFullwell),
    SLOT(41, IspSetWB),
    SLOT(42, IspSetBB),
    SLOT(43, IspSetMatrix),
    SLOT(44, IspSetAWBRect),
    SLOT(45, IspSetAERect),
    SLOT(46, IspSetABBRect),
    SLOT(47, IspSetGamma),
    SLOT(48, Pause),
    SLOT(49, DdrFlush),
    SLOT(50, SetRealtime),
    SLOT(51, GetMaxFrameRate),
    SLOT(52, GetMinFrameRate),
    SLOT(53, SetFrameRate),
    SLOT(54, SetBandwidth),
    SLOT(55, SetSharpen),
    SLOT(56, SetDenoise),
    SLOT(57, ReloadSensor),
    SLOT(58, SetHwPercent),
    SLOT(59, SetAntiShutter),
    SLOT(60, SetExposurePostDelay),
    SLOT(61, SetExposurePreDelay),
    SLOT(62, SetLinePostDelay),
    SLOT(63, SetLinePreDelay),
    SLOT(64, GetIspState),
    SLOT(65, GetPower),
    SLOT(66, SetGlobalReset),
    SLOT(67, GetSequencerMode),
    SLOT(68, SetSequencerMode),
    SLOT(69, SetSequencerNumber),
    SLOT(70, SetSequencerExpoTime),
    SLOT(71, SetSequencerGain),
    SLOT(72, GetHeartbeat),
    SLOT(73, SetHeartbeat),
    SLOT(74, GetHwEvent),
    SLOT(75, EnableHwEvent),
    SLOT(76, SetTestPattern),
    SLOT(77, bEnableLevelRange),
    SLOT(78, CalcLevelRangeCounts),
    SLOT(79, GetLevelRangeAlign),
    SLOT(80, bWriteLevelRange),
    SLOT(81, GetChamberHT),
    SLOT(82, GetEnvHT),
    SLOT(83, GetTecVoltage),
    SLOT(84, SetTecVoltage),
    SLOT(85, SetLightSource),
    SLOT(86, FeedPipe),
    SLOT(87, ReadPipe),
    SLOT(88, WritePipe),
    SLOT(89, WriteUart),
    SLOT(90, ReadUart),
    SLOT(91, St4PlusGuide),
    SLOT(92, St4PlusGuideState),
    SLOT(93, SetFocusPos),
    SLOT(94, GetFocusPos),
    SLOT(95, PollFocusPos),
    SLOT(96, GetDigitalGain),
    SLOT(97, SetDigitalGain),
    SLOT(98, SetHdrKb),
    SLOT(99, SetHdrThreshold),
    SLOT(100, SetHdrGain),
    SLOT(101, ApplyAdOffset),
    SLOT(102, WriteDefect),
    SLOT(103, SetOverclock),
    SLOT(104, SetBitRange),
    SLOT(105, SetModeSeqTimestamp),
    SLOT(106, HasOverClock),
    SLOT(107, ResetSensor),
    SLOT(108, ResetSeqTimestamp),
    SLOT(109, GetExcludedFormats),
    SLOT(110, GetCapabilityList),
    SLOT(111, SetMotorNumber),
    SLOT(112, SetMotorPos),
    SLOT(113, SetSelfTrigger),
    SLOT(114, SetXY),
    SLOT(115, ResetDefect),
    SLOT(116, SetLowPower),
    SLOT(117, WriteFpgaRegister),
    SLOT(118, ReadFpgaRegister),
    SLOT(119, SetDefectHW),
    SLOT(120, SetReadoutMode),
    SLOT(121, SetTaillight),
    SLOT(122, Reserved122),
    SLOT(123, Reserved123),
    SLOT(124, SetFpncHw),
    SLOT(125, ReadNamedValue),
    SLOT(126, WriteNamedValue),
    SLOT(127, SetCDS),
    SLOT(128, SetZeroOffset),
    SLOT(129, SetTriggerCancelMode),
    SLOT(130, SetMechanicalShutter),
    SLOT(131, GetLineTime),
    SLOT(132, GetUptime),
    SLOT(133, GetActualExposureTime),
    SLOT(134, GetBinningList),
    SLOT(135, GetBinningMethodList),
    SLOT(136, ApplyBinning),
    SLOT(137, SetTimedTriggerNum),
    SLOT(138, SetTimedTriggerHigh),
};
#undef SLOT

// Guards binary layout: code built against one order of virtual methods calls by position, so a
// moved method would silently run in place of another. EXPECT rather than ASSERT lets the loop go
// on and list all displaced slots in one run.
TEST(CamSlots, EverySlotSitsAfterTheTwoDestructorEntries) {
  for (const SlotPosition& s : kSlots) {
    // Slot 0 (the deleting destructor) takes vtable entries 0 and 1.
    EXPECT_EQ(s.index, s.slot + 1) << s.name;
    // The same rule as a byte offset, with 8 bytes for a pointer. Slot 5 has index 6, and 6 * 8 =
    // 48 equals (5 + 1) * 8. On a target with 4-byte pointers the left side would be 24 and the
    // check would fail, so this also pins the layout to 64-bit builds.
    EXPECT_EQ(s.index * ptrdiff_t(sizeof(void*)), (s.slot + 1) * 8) << s.name;
  }
  // The loop sees just the rows that exist, so a row deleted by mistake would go unnoticed without
  // this count.
  EXPECT_EQ(std::size(kSlots), 138u);
}

using NullDriver = testing::StubCam;

// The observable state a "none" slot must leave alone.
std::string Snapshot(const Cam& c) {
  // Taken by value, so the text built below comes from one reading of the rectangle.
  const RoiRect r = c.Roi();
  // The commas keep neighbouring numbers apart: without them bins 1 and 12 would give the same
  // text as bins 11 and 2, and a change could cancel out in the comparison.
  return std::to_string(c.m_bin_x) + "," + std::to_string(c.m_bin_y) + "," + std::to_string(c.m_trigger_mode) +
         "," + std::to_string(c.m_status) + "," + std::to_string(r.left) + "," + std::to_string(r.right);
}

// One expected default. The call is type-erased so that slots with unlike signatures and results
// fit in one vector and run through one loop.
struct DefaultCase {
  int slot;
  const char* name;
  // Whatever the slot returns is widened to int64_t. Signed results keep their sign on the way,
  // while an unsigned 32-bit one would turn a failure code into a large positive number; the
  // ReadDefect and WriteDefect rows therefore cast to int32_t first.
  std::function<int64_t(Cam&)> call;
  int64_t expected;
};

// Widened to the type of DefaultCase::expected, so the comparison in the loop is between two
// int64_t values, with the failure code still negative.
constexpr int64_t NI = E_NOTIMPL;
constexpr int64_t kUnchanged = 0x5EED;  // "none" slots answer this when the state stayed

// Adapts a slot that returns nothing to the int64_t form the table needs: the answer is derived
// from whether the camera's state survived the call. f is captured by value because the wrapper
// lives in the vector long after the temporary lambda passed in is gone.
template <typename F>
std::function<int64_t(Cam&)> None(F f) {
  return [f](Cam& c) {
    // Taken right before the call, not once for the whole test. The cases share one camera, so
    // comparing with an older snapshot would blame this slot for a change made by an earlier one.
    const std::string before = Snapshot(c);
    f(c);
    // -1 can't be mistaken for kUnchanged, so a changed state shows up as an ordinary mismatch in
    // the loop that runs the table.
    return Snapshot(c) == before ? kUnchanged : -1;
  };
}

// Calls the slots that StubCam can answer through Cam's defaults and compares the results with the
// table. Most rows expect E_NOTIMPL; the exceptions are worth knowing before changing a default,
// such as 1 from StartSensor and EnableAcquisition, 4 from GetLevelRangeAlign, and
// GetActualExposureTime handing its argument back.
TEST(CamSlots, NullDriverAnswersEveryDocumentedDefault) {
  // Targets for slots that take an output pointer. The lambdas capture them by reference and
  // several rows share one variable, so they must be declared outside the table and stay alive
  // until the loop has finished.
  int16_t s16 = 0;
  int32_t s32 = 0;
  uint32_t u32 = 0;
  uint16_t u16 = 0;
  uint8_t u8 = 0;
  uint8_t buffer[8] = {};
  RoiRect rect{1, 2, 3, 4};
  // Building the table calls nothing: the slots run later, when the loop invokes the stored
  // functions. Rows are kept in slot order to make a gap easy to spot against the list of pure
  // slots at the end.
  const std::vector<DefaultCase> cases = {
      {1, "bWriteRoiList", [&](Cam& c) { return c.bWriteRoiList(&rect, 1, rect); }, NI},
      {2, "bWriteRoi", [&](Cam& c) { return c.bWriteRoi(rect); }, NI},
      {3, "GetCaps", [](Cam& c) { return c.GetCaps(); }, 0},
      {5, "OpenCam", [](Cam& c) { return c.OpenCam({}, {}); }, NI},
      {6, "InitAfterOpen", [](Cam& c) { return c.InitAfterOpen(); }, 0},
      {7, "CloseCam", None([](Cam& c) { c.CloseCam(); }), kUnchanged},
      {8, "EnableAcquisition", [](Cam& c) { return c.EnableAcquisition(nullptr, 0); }, 1},
      {9, "RequeueBuffers", [](Cam& c) { return c.RequeueBuffers(nullptr, 0); }, NI},
      {10, "InterruptGrab", [](Cam& c) { return int64_t(c.InterruptGrab(true)); }, 0},
      {13, "SetExpoTimeInternal", [](Cam& c) { return c.SetExpoTimeInternal(1000); }, NI},
      {14, "SetExpoGainInternal", [](Cam& c) { return c.SetExpoGainInternal(100); }, NI},
      {15, "SetExpoBothInternal", [](Cam& c) { return c.SetExpoBothInternal(1000, 100); }, NI},
      {16, "SetSpeedInternal", [](Cam& c) { return c.SetSpeedInternal(1, true); }, NI},
      {17, "ReadDefect", [&](Cam& c) { return int32_t(c.ReadDefect(sizeof(buffer), buffer)); }, NI},
      {19, "StartSensor", [](Cam& c) { return c.StartSensor(); }, 1},
      {20, "SetHighBitDepth", None([](Cam& c) { c.SetHighBitDepth(true); }), kUnchanged},
      {21, "SetPixelFormat", None([](Cam& c) { c.SetPixelFormat(2); }), kUnchanged},
      {22, "SetTriggerMode", None([](Cam& c) { c.SetTriggerMode(2); }), kUnchanged},
      {23, "SoftwareTrigger", [](Cam& c) { return c.SoftwareTrigger(1); }, NI},
      {24, "CheckRoiList", [&](Cam& c) { return c.CheckRoiList(&rect, &rect, 1); }, NI},
      {30, "RwcFlash", [&](Cam& c) { return c.RwcFlash(0, 0, 0, buffer); }, NI},
      {31, "SetBinSkipMode", [](Cam& c) { return c.SetBinSkipMode(1); }, NI},
      {32, "SetHeat", [](Cam& c) { return c.SetHeat(1); }, NI},
      {33, "SetTecEnable", [](Cam& c) { return c.SetTecEnable(1); }, NI},
      {34, "SetTECTarget", [](Cam& c) { return c.SetTECTarget(-100); }, NI},
      {35, "SetFanSpeed", [](Cam& c) { return c.SetFanSpeed(1); }, NI},
      {36, "SetConversionGain", [](Cam& c) { return c.SetConversionGain(1); }, NI},
      {37, "SetBlackLevel", [](Cam& c) { return c.SetBlackLevel(1); }, NI},
      {38, "GetTemperature", [&](Cam& c) { return c.GetTemperature(&s16); }, NI},
      {39, "SetLowNoiseInternal", [](Cam& c) { return c.SetLowNoiseInternal(1); }, NI},
      {40, "SetHighFullwell", [](Cam& c) { return c.SetHighFullwell(1); }, NI},
      {51, "GetMaxFrameRate", [](Cam& c) { return c.GetMaxFrameRate(); }, 0},
      {52, "GetMinFrameRate", [](Cam& c) { return c.GetMinFrameRate(); }, 1},
      {53, "SetFrameRate", [](Cam& c) { return c.SetFrameRate(10); }, NI},
      {54, "SetBandwidth", [](Cam& c) { return c.SetBandwidth(50, true); }, NI},
      {55, "SetSharpen", [](Cam& c) { return c.SetSharpen(1); }, NI},
      {56, "SetDenoise", [](Cam& c) { return c.SetDenoise(1); }, NI},
      {57, "ReloadSensor", [](Cam& c) { return c.ReloadSensor(); }, NI},
      {58, "SetHwPercent", [](Cam& c) { return c.SetHwPercent(1); }, NI},
      {59, "SetAntiShutter", [](Cam& c) { return c.SetAntiShutter(1); }, NI},
      {60, "SetExposurePostDelay", [](Cam& c) { return c.SetExposurePostDelay(1); }, NI},
      {61, "SetExposurePreDelay", [](Cam& c) { return c.SetExposurePreDelay(1); }, NI},
      {62, "SetLinePostDelay", [](Cam& c) { return c.SetLinePostDelay(1); }, NI},
      {63, "SetLinePreDelay", [](Cam& c) { return c.SetLinePreDelay(1); }, NI},
      {64, "GetIspState", [](Cam& c) { return c.GetIspState().count; }, 0},
      {65, "GetPower", [&](Cam& c) { return c.GetPower(&s32); }, NI},
      {66, "SetGlobalReset", [](Cam& c) { return c.SetGlobalReset(1); }, NI},
      {67, "GetSequencerMode", [&](Cam& c) { return c.GetSequencerMode(&u8); }, NI},
      {68, "SetSequencerMode", [](Cam& c) { return c.SetSequencerMode(1); }, NI},
      {70, "SetSequencerExpoTime", [](Cam& c) { return c.SetSequencerExpoTime(0, 10); }, NI},
      {71, "SetSequencerGain", [](Cam& c) { return c.SetSequencerGain(0, 10); }, NI},
      {72, "GetHeartbeat", [&](Cam& c) { return c.GetHeartbeat(&u16); }, NI},
      {73, "SetHeartbeat", [](Cam& c) { return c.SetHeartbeat(1); }, NI},
      {77, "bEnableLevelRange", [](Cam& c) { return c.bEnableLevelRange(1); }, NI},
      {78, "CalcLevelRangeCounts",
       None([&](Cam& c) {
         // Both outputs are seeded with distinct nonzero values, so writing zeros, copying one to
         // the other or swapping them is noticed. The seed is set inside the lambda because
         // earlier rows share s32 and may leave something else in it.
         s32 = 7;
         int32_t second = 9;
         c.CalcLevelRangeCounts(rect, &s32, &second);
         // This slot returns nothing and its outputs aren't part of the snapshot, so a write to
         // them has to be turned into a visible state change. With bins starting at 1, the text
         // goes from \"1,1,...\" to \"5,1,...\", None returns -1, and the row fails.
         if (s32 != 7 || second != 9) c.m_bin_x = 5;  // makes the snapshot differ
       }),
       kUnchanged},
      {79, "GetLevelRangeAlign", [](Cam& c) { return c.GetLevelRangeAlign(); }, 4},
      {80, "bWriteLevelRange", [](Cam& c) { return c.bWriteLevelRange(0xFFFF, nullptr, nullptr, nullptr); }, NI},
      {81, "GetChamberHT", [&](Cam& c) { return c.GetChamberHT(&s32); }, NI},
      {82, "GetEnvHT", [&](Cam& c) { return c.GetEnvHT(&s32); }, NI},
      {83, "GetTecVoltage", [](Cam& c) { return c.GetTecVoltage(); }, NI},
      {84, "SetTecVoltage", [](Cam& c) { return c.SetTecVoltage(1); }, NI},
      {85, "SetLightSource", [](Cam& c) { return c.SetLightSource(1); }, NI},
      {86, "FeedPipe", [](Cam& c) { return c.FeedPipe(1); }, NI},
      {87, "ReadPipe", [&](Cam& c) { return c.ReadPipe(1, buffer, sizeof(buffer), nullptr); }, NI},
      {88, "WritePipe", [&](Cam& c) { return c.WritePipe(1, buffer, sizeof(buffer)); }, NI},
      {89, "WriteUart", [&](Cam& c) { return c.WriteUart(buffer, 2); }, NI},
      {90, "ReadUart", [&](Cam& c) { return c.ReadUart(buffer, 2); }, NI},
      {91, "St4PlusGuide", [](Cam& c) { return c.St4PlusGuide(0, 100); }, NI},
      {92, "St4PlusGuideState", [](Cam& c) { return c.St4PlusGuideState(); }, 0},
      {93, "SetFocusPos", [](Cam& c) { return c.SetFocusPos(1); }, NI},
      {94, "GetFocusPos", [&](Cam& c) { return c.GetFocusPos(&s32); }, NI},
      {95, "PollFocusPos", [](Cam& c) { return c.PollFocusPos(); }, 0},
      {96, "GetDigitalGain", [&](Cam& c) { return c.GetDigitalGain(&s32); }, NI},
      {97, "SetDigitalGain", [](Cam& c) { return c.SetDigitalGain(1); }, NI},
      {98, "SetHdrKb", [](Cam& c) { return c.SetHdrKb(1, 2); }, NI},
      {99, "SetHdrThreshold", [](Cam& c) { return c.SetHdrThreshold(1); }, NI},
      {100, "SetHdrGain", [](Cam& c) { return c.SetHdrGain(1, 2); }, NI},
      {101, "ApplyAdOffset", [](Cam& c) { return c.ApplyAdOffset(1); }, NI},
      {102, "WriteDefect", [&](Cam& c) { return int32_t(c.WriteDefect(sizeof(buffer), buffer)); }, NI},
      {103, "SetOverclock", [](Cam& c) { return c.SetOverclock(1); }, NI},
      {104, "SetBitRange", [](Cam& c) { return c.SetBitRange(8); }, NI},
      {105, "SetModeSeqTimestamp", [](Cam& c) { return c.SetModeSeqTimestamp(1); }, NI},
      {106, "HasOverClock", [](Cam& c) { return int64_t(c.HasOverClock()); }, 0},
      {107, "ResetSensor", [](Cam& c) { return c.ResetSensor(); }, NI},
      {108, "ResetSeqTimestamp", [](Cam& c) { return c.ResetSeqTimestamp(1); }, NI},
      {109, "GetExcludedFormats", [](Cam& c) { return c.GetExcludedFormats(0).count; }, 0},
      {110, "GetCapabilityList", [](Cam& c) { return c.GetCapabilityList().count; }, 0},
      {111, "SetMotorNumber", [](Cam& c) { return c.SetMotorNumber(1); }, NI},
      {112, "SetMotorPos", [](Cam& c) { return c.SetMotorPos(1); }, NI},
      {113, "SetSelfTrigger", [&](Cam& c) { return c.SetSelfTrigger(buffer); }, NI},
      {114, "SetXY", [](Cam& c) { return c.SetXY(1, 2); }, NI},
      {115, "ResetDefect", [](Cam& c) { return c.ResetDefect(); }, NI},
      {116, "SetLowPower", [](Cam& c) { return c.SetLowPower(1); }, NI},
      {117, "WriteFpgaRegister", [](Cam& c) { return c.WriteFpgaRegister(1, 2); }, NI},
      {118, "ReadFpgaRegister", [&](Cam& c) { return c.ReadFpgaRegister(1, &u16); }, NI},
      {119, "SetDefectHW", [](Cam& c) { return c.SetDefectHW(1); }, NI},
      {120, "SetReadoutMode", [](Cam& c) { return c.SetReadoutMode(1); }, NI},
      {121, "SetTaillight", [](Cam& c) { return c.SetTaillight(1); }, NI},
      {122, "Reserved122", [](Cam& c) { return c.Reserved122(); }, NI},
      {123, "Reserved123", [](Cam& c) { return c.Reserved123(); }, NI},
      {124, "SetFpncHw", [](Cam& c) { return c.SetFpncHw(1); }, NI},
      {125, "ReadNamedValue", [&](Cam& c) { return c.ReadNamedValue("name", buffer, 0); }, NI},
      {126, "WriteNamedValue", [](Cam& c) { return c.WriteNamedValue("name", "x", 0); }, NI},
      {127, "SetCDS", [](Cam& c) { return c.SetCDS(1); }, NI},
      {128, "SetZeroOffset", [](Cam& c) { return c.SetZeroOffset(1); }, NI},
      {129, "SetTriggerCancelMode", [](Cam& c) { return c.SetTriggerCancelMode(1); }, NI},
      {130, "SetMechanicalShutter", [](Cam& c) { return c.SetMechanicalShutter(1); }, NI},
      {131, "GetLineTime", [](Cam& c) { return c.GetLineTime(); }, 0},
      {132, "GetUptime", [&](Cam& c) { return c.GetUptime(&u32); }, NI},
      {133, "GetActualExposureTime", [](Cam& c) { return c.GetActualExposureTime(12345); }, 12345},
      {134, "GetBinningList", [](Cam& c) { return c.GetBinningList().count; }, 0},
      {135, "GetBinningMethodList", [](Cam& c) { return c.GetBinningMethodList().count; }, 0},
      {136, "ApplyBinning", [](Cam& c) { return c.ApplyBinning(); }, NI},
      {137, "SetTimedTriggerNum", [](Cam& c) { return c.SetTimedTriggerNum(3); }, NI},
      {138, "SetTimedTriggerHigh", [](Cam& c) { return c.SetTimedTriggerHigh(0, 1); }, NI},
  };
  // One camera serves all rows, in table order, so a default that altered state would carry it
  // into the rows that follow.
  NullDriver cam;
  // A rectangle other than the initial RoiRect{} is needed here: a slot that reset the region
  // would otherwise leave the snapshot text as it was and pass.
  cam.SetRoi({10, 20, 30, 40});
  // The slot number and name are printed because all rows fail on this same source line and
  // couldn't be told apart otherwise.
  for (const DefaultCase& c : cases) EXPECT_EQ(c.call(cam), c.expected) << c.slot << " " << c.name;
  // Every slot of the table is either here or pure (answered by the driver's marker).
  const int pure[] = {4, 11, 12, 18, 25, 26, 27, 28, 29, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 69, 74, 75, 76};
  // 115 rows plus 23 pure slots make 138. Making a pure slot optional means moving its number out
  // of the list and adding a row, which keeps the sum. The check compares counts, not the numbers
  // themselves.
  EXPECT_EQ(cases.size() + std::size(pure), 138u);
}

// Pins the state of a camera on which nothing has been called yet. The snapshot reasoning in the
// test above leans on some of these values, the bins of 1 in particular.
TEST(CamState, StartsWithTheDocumentedInitialValues) {
  NullDriver cam;
  EXPECT_EQ(cam.m_bin_x, 1);
  EXPECT_EQ(cam.m_bin_y, 1);
  EXPECT_EQ(cam.m_trigger_mode, 0);
  // The literal is unsigned, so the cast gives it the signed type of the comparison: -2147418113.
  // Being negative, the initial status reads as a failure to FAILED until something replaces it.
  EXPECT_EQ(cam.m_status, int32_t(0x8000FFFFu));
  EXPECT_EQ(cam.Roi(), RoiRect{});
  EXPECT_FALSE(cam.m_event_sink);
}

// Fills entry 1 of the resolution table and leaves entry 0 at its default, so a getter that
// ignored the selected index and read entry 0 would not return the size given here.
ModelRecord RecordWithWidth(uint32_t width, uint32_t height, uint64_t flags = 0) {
  ModelRecord record;
  record.info.flag = flags;
  record.info.res[1] = {width, height};
  return record;
}

// Runs both getters over sizes and factors that cover exact division, rounding down, no binning
// and a factor of zero.
TEST(CamBinnedSize, DividesAndKeepsTheQuotientEven) {
  struct Case {
    uint32_t size;
    uint8_t factor;
    uint32_t expected;
  };
  // 1000 / 3 is 333, made even as 332; 1002 / 4 is 250 after integer division and already even. A
  // factor of 1 skips the rounding, so 1001 stays odd, and a factor of 0 is expected to act like 1
  // instead of dividing by zero.
  const Case cases[] = {{1000, 3, 332}, {1001, 1, 1001}, {1000, 2, 500}, {1000, 4, 250}, {1002, 4, 250}, {7, 0, 7}};
  for (const Case& c : cases) {
    const ModelRecord record = RecordWithWidth(c.size, c.size);
    // The camera receives the addresses of record and index, not copies. Both are declared before
    // cam, so they are destroyed after it and the pointers hold for its whole life.
    const int index = 1;
    NullDriver cam;
    cam.m_model = &record;
    cam.m_resolution_index = &index;
    // Width, height and both factors are equal, so a single expected value serves for the two
    // getters.
    cam.m_bin_x = c.factor;
    cam.m_bin_y = c.factor;
    EXPECT_EQ(cam.GetBinnedWidth(), c.expected) << c.size << "/" << int(c.factor);
    EXPECT_EQ(cam.GetBinnedHeight(), c.expected) << c.size << "/" << int(c.factor);
  }
}

// Covers the two ways the size can be unavailable, each answered by 0 rather than by a read
// through a null pointer or past the table.
TEST(CamBinnedSize, IsZeroWithoutModelOrWithAnIndexOutsideTheTable) {
  NullDriver cam;
  // Checked before m_model is assigned, while the camera still has neither a model nor a
  // resolution index.
  EXPECT_EQ(cam.GetBinnedWidth(), 0u);
  const ModelRecord record = RecordWithWidth(640, 480);
  // Far beyond the resolution table. The model is valid in this half, so the 0 can come from
  // nothing but the range check on the index.
  const int bad = 200;
  cam.m_model = &record;
  cam.m_resolution_index = &bad;
  EXPECT_EQ(cam.GetBinnedHeight(), 0u);
}

// Checks the capability word on two levels: through the virtual GetCaps of a driver that leaves it
// alone, and through the constexpr helper that adds the feature level.
TEST(CamCaps, HardwareDefectBitFollowsModelFlagBit56) {
  const ModelRecord with = RecordWithWidth(1, 1, kModelFlagHwDefect);
  // Sets all flag bits except bit 56. Testing with 0 would miss a check of the wrong bit; this
  // record makes such a mistake return a nonzero word.
  const ModelRecord without = RecordWithWidth(1, 1, ~kModelFlagHwDefect);
  NullDriver cam;
  cam.m_model = &with;
  EXPECT_EQ(cam.GetCaps(), kCapHwDefect);
  // The same camera is pointed at another record, so the answer has to follow the current model
  // and can't be remembered from the first call.
  cam.m_model = &without;
  EXPECT_EQ(cam.GetCaps(), 0u);
  // The three calls surround the threshold: 55 is below it and adds nothing, 56 is the first level
  // that counts, and 0xFF still counts. With the flag set as well, the last gives 0x10000 |
  // 0x20000 = 0x30000, which shows that the two bits are independent.
  EXPECT_EQ(UsbDefaultCaps(kModelFlagHwDefect, 55), kCapHwDefect);
  EXPECT_EQ(UsbDefaultCaps(0, 56), kCapFeatureLevel);
  EXPECT_EQ(UsbDefaultCaps(kModelFlagHwDefect, 0xFF), kCapHwDefect | kCapFeatureLevel);
}

// Fires one event before a sink exists and two after, so the order of the calls is part of the
// test.
TEST(CamEvents, SinkGetsCodeAndPayloadAndAMissingSinkIsHarmless) {
  NullDriver cam;
  cam.EvtCallback(0x0B);  // no sink: only the log line
  std::vector<std::tuple<uint32_t, uint32_t, const void*>> seen;
  // The sink records the payload's address and not its bytes, which lets the last check prove that
  // the pointer is handed through unchanged.
  cam.m_event_sink = [&](uint32_t code, uint32_t length, const void* payload) { seen.emplace_back(code, length, payload); };
  const uint8_t payload[3] = {1, 2, 3};
  cam.EvtCallback(0x0B);
  cam.EvtCallbackData(0x81, 3, payload);
  // ASSERT, because the next lines index into the vector and must not run when it is shorter. Two
  // entries after three events also show that the early one was dropped, not held back until a
  // sink appeared.
  ASSERT_EQ(seen.size(), 2u);
  // An event without data reaches the sink as length 0 with a null payload, so a sink has to look
  // at the length before it reads.
  EXPECT_EQ(seen[0], std::make_tuple(0x0Bu, 0u, static_cast<const void*>(nullptr)));
  EXPECT_EQ(seen[1], std::make_tuple(0x81u, 3u, static_cast<const void*>(payload)));
}

// A driver whose excluded formats depend on the resolution index: two values for index 2, an
// oversized count for index 3, and an empty list for the others.
class ExcludingDriver final : public NullDriver {
 public:
  FormatList GetExcludedFormats(uint8_t resolution) override {
    FormatList list;
    if (resolution == 2) {
      list.values[0] = 1;
      list.values[1] = 4;
      list.count = 2;
    }
    if (resolution == 3) list.count = 200;  // a driver's bad count: read within the record
    return list;
  }
};

// The question is the inverse of the list: a value found among the excluded ones answers false.
// For index 2 the list is {1, 4}, so 1 and 4 are refused and 2 is accepted.
TEST(CamFormats, ValueIsListedUnlessTheResolutionExcludesIt) {
  ExcludingDriver cam;
  EXPECT_FALSE(cam.PlbIsValueListed(1, 2));
  EXPECT_FALSE(cam.PlbIsValueListed(4, 2));
  EXPECT_TRUE(cam.PlbIsValueListed(2, 2));
  EXPECT_TRUE(cam.PlbIsValueListed(1, 0));  // empty list
  // The count of 200 must be limited to the entries the record holds, which the driver left at
  // their defaults. 9 is not among them and stays listed, while 0 in the next check matches a zero
  // entry and is refused.
  EXPECT_TRUE(cam.PlbIsValueListed(9, 3));
  EXPECT_FALSE(cam.PlbIsValueListed(0, 3));
}

}  // namespace
}  // namespace ostrel
