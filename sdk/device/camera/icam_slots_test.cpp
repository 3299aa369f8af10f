// The slot table of the camera handle: every ICam slot, BaseImpl's own five and the
// slots of the secondary interfaces at their documented vtable index, computed from
// the pointer-to-member; and QueryInterface, AddRef and Release as callers see them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/camera/base_impl.h"
#include "device/camera/camera_interfaces.h"
#include "base/sensor/sensor_test_support.h"
#include "device/camera/icam.h"

namespace ostrel {
namespace {

using testing::VtableIndex;

// Compares indexes typed by hand with the indexes the compiler really gave the virtual functions.
// Each row pairs an expected slot with a value that VtableIndex takes from a pointer to member,
// and the tests only walk such rows and compare the two numbers. The first test covers the whole
// of ICam, the second checks that BaseImpl keeps those positions and appends its own, and the
// third samples the smaller interfaces. No camera object is created, so a failure here points at
// the order or signature of a declaration, not at behaviour.
struct SlotPosition {
  // The expected index, typed by hand. It must not be derived from OSTREL_ICAM_SLOTS, or a wrong
  // order there would agree with itself.
  int slot;
  // Used only in the failure message, to tell which function moved.
  const char* name;
  // The actual index, signed like the expected one so that the two compare without a conversion to
  // unsigned.
  ptrdiff_t index;
};

// One name gives both the text and the pointer to member, so a row cannot report a different
// function from the one it measures: SLOT(59, get_ResolutionNumber) becomes {59,
// "get_ResolutionNumber", VtableIndex(&ICam::get_ResolutionNumber)}. Taking the address this way
// needs a name with a single declaration; an overloaded slot would make the expression ambiguous.
#define SLOT(n, name) SlotPosition{n, #name, VtableIndex(&ICam::name)}
// The rows stand in slot order without gaps, because the first test also compares each slot number
// with its position in the array. A slot added to ICam needs a row here by hand; nothing generates
// it.
const SlotPosition kICamSlots[] = {
    SLOT(0, QueryInterface),
    SLOT(1, AddRef),
    SLOT(2, Release),
    SLOT(3, put_Size),
    SLOT(4, get_Size),
    SLOT(5, put_eSize),
    SLOT(6, get_eSize),
    SLOT(7, LevelRangeAuto),
    SLOT(8, GetHistogram),
    SLOT(9, put_ExpoCallback),
    SLOT(10, get_AutoExpoEnable),
    SLOT(11, put_AutoExpoEnable),
    SLOT(12, get_AutoExpoTarget),
    SLOT(13, put_AutoExpoTarget),
    SLOT(14, AwbInit),
    SLOT(15, put_AuxRect),
    SLOT(16, get_AuxRect),
    SLOT(17, put_AEAuxRectShow),
    SLOT(18, get_AEAuxRectShow),
    SLOT(19, put_VignetEnable),
    SLOT(20, get_VignetEnable),
    SLOT(21, put_VignetAmount),
    SLOT(22, get_VignetAmount),
    SLOT(23, put_VignetMidPoint),
    SLOT(24, get_VignetMidPoint),
    SLOT(25, put_WhiteBalanceGain),
    SLOT(26, get_WhiteBalanceGain),
    SLOT(27, put_Hue),
    SLOT(28, get_Hue),
    SLOT(29, put_Saturation),
    SLOT(30, get_Saturation),
    SLOT(31, put_Brightness),
    SLOT(32, get_Brightness),
    SLOT(33, get_ExpoTime),
    SLOT(34, put_ExpoTime),
    SLOT(35, get_ExpoAGain),
    SLOT(36, put_ExpoAGain),
    SLOT(37, put_LevelRange),
    SLOT(38, get_LevelRange),
    SLOT(39, get_Contrast),
    SLOT(40, put_Contrast),
    SLOT(41, get_Gamma),
    SLOT(42, put_Gamma),
    SLOT(43, get_Chrome),
    SLOT(44, put_Chrome),
    SLOT(45, get_VFlip),
    SLOT(46, put_VFlip),
    SLOT(47, get_HFlip),
    SLOT(48, put_HFlip),
    SLOT(49, put_Speed),
    SLOT(50, get_Speed),
    SLOT(51, get_MaxSpeed),
    SLOT(52, put_HZ),
    SLOT(53, get_HZ),
    SLOT(54, put_Mode),
    SLOT(55, get_Mode),
    SLOT(56, put_ChromeCallback),
    SLOT(57, get_ExpTimeRange),
    SLOT(58, get_ExpoAGainRange),
    SLOT(59, get_ResolutionNumber),
    SLOT(60, get_Resolution),
    SLOT(61, put_TempTint),
    SLOT(62, get_TempTint),
    SLOT(63, put_VignetAmountInt),
    SLOT(64, get_VignetAmountInt),
    SLOT(65, put_VignetMidPointInt),
    SLOT(66, get_VignetMidPointInt),
    SLOT(67, AwbOnce),
    SLOT(68, put_AWBAuxRect),
    SLOT(69, get_AWBAuxRect),
    SLOT(70, put_AEAuxRect),
    SLOT(71, get_AEAuxRect),
    SLOT(72, get_MonoMode),
    SLOT(73, put_MaxAutoExpoTimeAGain),
    SLOT(74, get_RealExpoTime),
    SLOT(75, get_MaxBitDepth),
    SLOT(76, get_BitDepth),
    SLOT(77, put_BitDepth),
    SLOT(78, get_Temperature),
    SLOT(79, put_Temperature),
    SLOT(80, put_Roi),
    SLOT(81, get_Roi),
    SLOT(82, get_Fan),
    SLOT(83, put_Fan),
    SLOT(84, get_Tec),
    SLOT(85, put_Tec),
    SLOT(86, get_ResolutionRatio),
    SLOT(87, get_TECTarget),
    SLOT(88, put_TECTarget),
    SLOT(89, get_Field),
    SLOT(90, get_PixelSize),
    SLOT(91, get_FanMaxSpeed),
    SLOT(92, get_FrameRate),
    SLOT(93, put_Option),
    SLOT(94, get_Option),
    SLOT(95, put_Linear),
    SLOT(96, put_Curve),
    SLOT(97, put_ColorMatrix),
    SLOT(98, put_InitWBGain),
    SLOT(99, put_BlackBalance),
    SLOT(100, get_BlackBalance),
    SLOT(101, AbbOnce),
    SLOT(102, put_ABBAuxRect),
    SLOT(103, get_ABBAuxRect),
    SLOT(104, get_PixelFormat),
    SLOT(105, put_PixelFormat),
    SLOT(106, FfcOnce),
    SLOT(107, get_Ffc),
    SLOT(108, put_Ffc),
    SLOT(109, IoControl),
    SLOT(110, DfcOnce),
    SLOT(111, get_Dfc),
    SLOT(112, put_Dfc),
    SLOT(113, put_RealTime),
    SLOT(114, get_RealTime),
    SLOT(115, Flush),
    SLOT(116, put_Negative),
    SLOT(117, get_Negative),
    SLOT(118, put_LEDState),
    SLOT(119, read_EEPROM),
    SLOT(120, write_EEPROM),
    SLOT(121, read_UART),
    SLOT(122, write_UART),
    SLOT(123, DfcExport),
    SLOT(124, DfcImport),
    SLOT(125, FfcExport),
    SLOT(126, FfcImport),
    SLOT(127, read_Pipe),
    SLOT(128, write_Pipe),
    SLOT(129, feed_Pipe),
    SLOT(130, get_MaxAutoExpoTimeAGain),
    SLOT(131, put_MinAutoExpoTimeAGain),
    SLOT(132, get_MinAutoExpoTimeAGain),
    SLOT(133, get_FocusMotor),
    SLOT(134, get_FinalSize),
    SLOT(135, put_LevelRangeV2),
    SLOT(136, get_LevelRangeV2),
    SLOT(137, get_RawFormat),
    SLOT(138, Trigger),
    SLOT(139, get_ModelFlags),
    SLOT(140, put_RoiN),
    SLOT(141, put_AutoExpoRange),
    SLOT(142, get_AutoExpoRange),
    SLOT(143, get_DeviceWord),
    SLOT(144, put_SelfTrigger),
    SLOT(145, get_SelfTrigger),
    SLOT(146, get_PixelFormatSupport),
    SLOT(147, put_XY),
    SLOT(148, FpncOnce),
    SLOT(149, get_Fpnc),
    SLOT(150, put_Fpnc),
    SLOT(151, FpncExport),
    SLOT(152, FpncImport),
    SLOT(153, get_BinningNumber),
    SLOT(154, get_BinningValue),
    SLOT(155, get_BinningMethod),
    SLOT(156, get_Binning),
    SLOT(157, put_Binning),
    SLOT(158, start),
    SLOT(159, Stop),
    SLOT(160, Close),
    SLOT(161, Snap),
    SLOT(162, Pause),
    SLOT(163, put_RoiMode),
    SLOT(164, get_RoiMode),
    SLOT(165, put_RawCallback),
    SLOT(166, GetHistogramV2),
    SLOT(167, put_Demosaic),
    SLOT(168, VenReq),
    SLOT(169, get_FrameRateV2),
    SLOT(170, export_Cfg),
    SLOT(171, query_Model),
    SLOT(172, rwc_Flash),
    SLOT(173, ResetDefect),
    SLOT(174, Fovo),
    SLOT(175, get_DevicePixelFormats),
    SLOT(176, RdEEPROM),
    SLOT(177, WrEEPROM),
    SLOT(178, get_LensInfo),
    SLOT(179, get_AFState),
    SLOT(180, put_AFMode),
    SLOT(181, put_AFRoi),
    SLOT(182, put_AFAperture),
    SLOT(183, put_AFFMPos),
    SLOT(184, PullImageWait),
    SLOT(185, PullStillImageWait),
    SLOT(186, TriggerSync),
    SLOT(187, SetHwEvent),
    SLOT(188, get_AFRoi),
    SLOT(189, query_Capability),
    SLOT(190, query_Name),
    SLOT(191, set_Name),
    SLOT(192, put_Process),
};
#undef SLOT

// Two comparisons per row guard two different mistakes: one in this table and one in ICam. Were
// get_VFlip and get_HFlip swapped in the list of slots, the row for slot 45 would report index 47
// and the row for slot 47 would report 45.
TEST(ICamSlots, EverySlotSitsAtItsDocumentedIndex) {
  // This one is an ASSERT, so a table of the wrong length ends the test before the loop; a missing
  // row would otherwise make every later row fail as well.
  ASSERT_EQ(std::size(kICamSlots), 193u);
  for (size_t i = 0; i < std::size(kICamSlots); ++i) {
    // Catches a row that is missing, doubled or out of order while the length is still right. With
    // slot 60 left out and slot 61 listed twice, position 60 would hold slot 61 and fail here.
    EXPECT_EQ(kICamSlots[i].slot, int(i)) << "table row " << i;
    // EXPECT lets the loop go on, so a single run names all the functions that moved.
    EXPECT_EQ(kICamSlots[i].index, kICamSlots[i].slot) << kICamSlots[i].name;
  }
}

// An override reuses the entry of the function it overrides, while a virtual function that
// overrides nothing gets a new entry after the inherited ones. The test therefore looks at a few
// overrides and at the functions that must follow index 192.
TEST(ICamSlots, BaseImplKeepsTheTableAndAddsItsFiveSlots) {
  // Overriding in BaseImpl must not move a slot: spot checks through BaseImpl itself.
  EXPECT_EQ(VtableIndex(&BaseImpl::QueryInterface), 0);
  // With eleven parameters, start is easy to declare slightly differently. A virtual function of
  // that name with other parameters, and no override keyword to catch it, would be a new function
  // with an index beyond the inherited slots instead of 158.
  EXPECT_EQ(VtableIndex(&BaseImpl::start), 158);
  EXPECT_EQ(VtableIndex(&BaseImpl::PullImageWait), 184);
  // The last inherited slot; the functions BaseImpl adds have to begin right after it.
  EXPECT_EQ(VtableIndex(&BaseImpl::put_Process), 192);
  // These are written out without the SLOT macro, which measures members of ICam only. Their order
  // in BaseImpl counts just as much: with StartCamera and StopCamera swapped, the rows for 194 and
  // 195 would both fail.
  const SlotPosition own[] = {
      {193, "DeleteObject", VtableIndex(&BaseImpl::DeleteObject)},
      {194, "StartCamera", VtableIndex(&BaseImpl::StartCamera)},
      {195, "StopCamera", VtableIndex(&BaseImpl::StopCamera)},
      {196, "SwitchStill", VtableIndex(&BaseImpl::SwitchStill)},
      {197, "GrabFrame", VtableIndex(&BaseImpl::GrabFrame)},
  };
  for (const SlotPosition& s : own) EXPECT_EQ(s.index, s.slot) << s.name;
}

// Numbering starts again at 0 for each interface, so the same slot number appears in several rows.
// Where the first method of an interface's own is expected at 3, entries 0 to 2 belong to
// QueryInterface, AddRef and Release; ImplCallback and IAF have methods of their own at 0 instead.
TEST(ICamSlots, SecondaryInterfacesKeepTheirSlotOrder) {
  // Only some positions of each interface are sampled. Two rows of one interface also guard what
  // lies between them: a virtual function inserted between put_StillSize at 3 and
  // get_StillResolution at 8 would move the latter to 9. One added behind the highest sampled slot
  // goes unnoticed, so a new method at the end deserves a row of its own.
  const SlotPosition slots[] = {
      {0, "IStillImage::QueryInterface", VtableIndex(&IStillImage::QueryInterface)},
      {2, "IStillImage::Release", VtableIndex(&IStillImage::Release)},
      {3, "put_StillSize", VtableIndex(&IStillImage::put_StillSize)},
      {8, "get_StillResolution", VtableIndex(&IStillImage::get_StillResolution)},
      {3, "get_SerialNumber", VtableIndex(&ISerialNumber::get_SerialNumber)},
      {4, "get_ModelName", VtableIndex(&ISerialNumber::get_ModelName)},
      {3, "get_ResolutionFrameRate", VtableIndex(&IInternal::get_ResolutionFrameRate)},
      {9, "get_PipelineMode", VtableIndex(&IInternal::get_PipelineMode)},
      {3, "get_PresetCount", VtableIndex(&IPreset::get_PresetCount)},
      {9, "put_Presets", VtableIndex(&IPreset::put_Presets)},
      {0, "ImplCallback exposure", VtableIndex(&ImplCallback::OnExposure)},
      {7, "ImplCallback fpnc", VtableIndex(&ImplCallback::OnFpncDone)},
      {3, "get_FwVersion", VtableIndex(&IVersion::get_FwVersion)},
      {7, "get_Revision", VtableIndex(&IVersion::get_Revision)},
      {3, "ST4PlusGuide", VtableIndex(&IST4::ST4PlusGuide)},
      {4, "ST4PlusGuideState", VtableIndex(&IST4::ST4PlusGuideState)},
      {3, "IUpdate write page", VtableIndex(&IUpdate::WriteFlashPage)},
      {10, "bFWWrite", VtableIndex(&IUpdate::bFWWrite)},
      {12, "IUpdate program FPGA", VtableIndex(&IUpdate::ProgramFpga)},
      {0, "IAF register write", VtableIndex(&IAF::WriteLensRegister)},
      {3, "IAF storage read", VtableIndex(&IAF::ReadLensStorage)},
  };
  // The slots neither start at 0 nor rise evenly over the array, so there is no check against the
  // row position here, unlike in the ICam test.
  for (const SlotPosition& s : slots) EXPECT_EQ(s.index, s.slot) << s.name;
}

}  // namespace
}  // namespace ostrel
