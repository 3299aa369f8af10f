// The built libostrel.so exports every function of the camera interface: the list
// that `nm -D --defined-only` shows is checked against the names callers bind.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// clang-format off
constexpr const char* kExports[] = {
    // Library, log and global options.
    "DllPrefix", "DllVersion", "Ostrel_Version", "DllCamName", "DllMmgrName", "DllCompany", "DllAppName",
    "Ostrel_log_File", "Ostrel_log_Level", "DllputPrivateFlag", "DllgetPrivateFlag", "Ostrel_Replug",
    "DllReplug", "DllDumpStack",
    // Enumeration, names, open.
    "Ostrel_EnumV2", "DllEnumV2", "Ostrel_EnumWithName", "DllEnumCamera", "Ostrel_Enum", "Ostrel_put_Name",
    "DllputName", "Ostrel_get_Name", "DllgetName", "Ostrel_Open", "DllOpen", "Ostrel_OpenByIndex",
    "Ostrel_Close", "Ostrel_get_Model", "Ostrel_all_Model", "Ostrel_query_Model",
    // Transports.
    "DllInitPci", "DllInitTL", "DllGigeEnable", "Ostrel_GigeEnable", "DllGigeReadId", "DllGigeWriteId",
    // Traced forwards.
    "Ostrel_put_Size", "Ostrel_put_eSize", "Ostrel_LevelRangeAuto", "Ostrel_put_ExpoCallback",
    "Ostrel_put_VignetEnable", "Ostrel_put_WhiteBalanceGain", "Ostrel_put_Hue", "Ostrel_put_Saturation",
    "Ostrel_put_Brightness", "Ostrel_put_ExpoTime", "Ostrel_put_LevelRange", "Ostrel_put_Contrast",
    "Ostrel_put_Gamma", "Ostrel_put_Chrome", "Ostrel_put_VFlip", "Ostrel_put_HFlip", "Ostrel_put_HZ",
    "Ostrel_put_Mode", "Ostrel_put_ChromeCallback", "Ostrel_put_TempTint", "Ostrel_put_VignetAmountInt",
    "Ostrel_put_VignetMidPointInt", "Ostrel_AwbOnce", "Ostrel_put_AWBAuxRect", "Ostrel_put_AEAuxRect",
    "Ostrel_put_Roi", "Ostrel_put_Linear", "Ostrel_put_Curve", "Ostrel_put_ColorMatrix", "Ostrel_put_InitWBGain",
    "Ostrel_put_BlackBalance", "Ostrel_AbbOnce", "Ostrel_put_ABBAuxRect", "Ostrel_FfcOnce", "Ostrel_IoControl",
    "Ostrel_DfcOnce", "Ostrel_put_RealTime", "Ostrel_Flush", "Ostrel_put_Negative", "Ostrel_write_EEPROM",
    "Ostrel_write_UART", "Ostrel_DfcImport", "Ostrel_FfcImport", "Ostrel_write_Pipe", "Ostrel_feed_Pipe",
    "Ostrel_put_RoiN", "Ostrel_put_XY", "Ostrel_FpncOnce", "Ostrel_FpncImport", "Ostrel_put_Binning",
    "Ostrel_put_RoiMode", "Ostrel_export_Cfg", "Ostrel_Fovo", "Ostrel_put_AFMode", "Ostrel_put_AFRoi",
    "Ostrel_put_AFAperture", "Ostrel_put_AFFMPos",
    // Untraced forwards.
    "Ostrel_get_Size", "Ostrel_get_eSize", "Ostrel_GetHistogram", "Ostrel_get_AutoExpoEnable",
    "Ostrel_get_AutoExpoTarget", "Ostrel_get_VignetEnable", "Ostrel_get_WhiteBalanceGain", "Ostrel_get_Hue",
    "Ostrel_get_Saturation", "Ostrel_get_Brightness", "Ostrel_get_ExpoTime", "Ostrel_get_ExpoAGain",
    "Ostrel_get_LevelRange", "Ostrel_get_Contrast", "Ostrel_get_Gamma", "Ostrel_get_Chrome", "Ostrel_get_VFlip",
    "Ostrel_get_HFlip", "Ostrel_get_Speed", "Ostrel_get_MaxSpeed", "Ostrel_get_HZ", "Ostrel_get_Mode",
    "Ostrel_get_ExpTimeRange", "Ostrel_get_ExpoAGainRange", "Ostrel_get_ResolutionNumber",
    "Ostrel_get_Resolution", "Ostrel_get_TempTint", "Ostrel_get_VignetAmountInt",
    "Ostrel_get_VignetMidPointInt", "Ostrel_get_AWBAuxRect", "Ostrel_get_AEAuxRect", "Ostrel_get_MonoMode",
    "Ostrel_get_RealExpoTime", "Ostrel_get_MaxBitDepth", "Ostrel_get_Temperature", "Ostrel_get_Roi",
    "Ostrel_get_ResolutionRatio", "Ostrel_get_Field", "Ostrel_get_PixelSize", "Ostrel_get_FanMaxSpeed",
    "Ostrel_get_FrameRate", "Ostrel_get_BlackBalance", "Ostrel_get_ABBAuxRect", "Ostrel_get_RealTime",
    "Ostrel_get_Negative", "Ostrel_read_EEPROM", "Ostrel_read_UART", "Ostrel_DfcExport", "Ostrel_FfcExport",
    "Ostrel_read_Pipe", "Ostrel_get_MaxAutoExpoTimeAGain", "Ostrel_get_MinAutoExpoTimeAGain",
    "Ostrel_get_FocusMotor", "Ostrel_get_FinalSize", "Ostrel_get_LevelRangeV2", "Ostrel_get_AutoExpoRange",
    "Ostrel_get_PixelFormatSupport", "Ostrel_FpncExport", "Ostrel_get_BinningNumber", "Ostrel_get_BinningValue",
    "Ostrel_get_BinningMethod", "Ostrel_get_Binning", "Ostrel_get_RoiMode", "Ostrel_GetHistogramV2",
    "Ostrel_get_LensInfo", "Ostrel_get_AFState", "Ostrel_get_AFRoi",
    // Forwards with a check or a change.
    "Ostrel_Stop", "Ostrel_Pause", "Ostrel_Snap", "Ostrel_SnapN", "Ostrel_SnapR", "Ostrel_Trigger",
    "Ostrel_put_AutoExpoEnable", "Ostrel_put_AutoExpoTarget", "Ostrel_put_ExpoAGain", "Ostrel_put_Speed",
    "Ostrel_put_Temperature", "Ostrel_put_MaxAutoExpoTimeAGain", "Ostrel_put_MinAutoExpoTimeAGain",
    "Ostrel_put_AutoExpoRange", "Ostrel_put_LevelRangeV2", "Ostrel_AwbInit", "Ostrel_put_TempTintInit",
    "Ostrel_FfcOnePush", "Ostrel_DfcOnePush", "Ostrel_AwbOnePush", "Ostrel_AbbOnePush", "Ostrel_put_LEDState",
    "Ostrel_put_Demosaic", "Ostrel_put_Process", "Ostrel_put_SelfTrigger", "Ostrel_get_SelfTrigger",
    "Ostrel_get_RawFormat", "Ostrel_rwc_Flash", "DllRwcFlash", "Ostrel_put_Option", "Ostrel_get_Option",
    "DllIspEnable", "Ostrel_set_Name", "Ostrel_query_Name", "DllReadPtr", "DllWritePtr", "DllVenReq",
    "DllResetDefect", "DllRdEEPROM", "DllWrEEPROM", "DllSetHwEvent",
    // Secondary interfaces.
    "Ostrel_get_StillResolutionNumber", "Ostrel_get_StillResolution", "Ostrel_get_SerialNumber",
    "Ostrel_get_FwVersion", "Ostrel_get_HwVersion", "Ostrel_get_ProductionDate", "Ostrel_get_FpgaVersion",
    "Ostrel_get_Revision", "Ostrel_ST4PlusGuide", "HandleST4PlusGuide", "Ostrel_ST4PlusGuideState",
    "HandleST4PlusGuideState",
    // Start, pull, trigger.
    "Ostrel_StartPushMode", "Ostrel_StartPushModeV2", "Ostrel_StartPushModeV3", "Ostrel_StartPushModeV4",
    "Ostrel_StartPullModeWithCallback", "DllStartPullModeWithCallback", "DllStartPullModeWithCallbackExt",
    "Ostrel_StartPullModeWithWndMsg", "Ostrel_PullImage", "Ostrel_PullImageWithRowPitch",
    "Ostrel_PullStillImage", "Ostrel_PullStillImageWithRowPitch", "Ostrel_PullImageV2",
    "Ostrel_PullImageWithRowPitchV2", "DllPullImageWithRowPitchV2", "Ostrel_PullStillImageV2",
    "Ostrel_PullStillImageWithRowPitchV2", "Ostrel_PullImageV3", "DllPullImageV3", "Ostrel_WaitImageV3",
    "Ostrel_PullImageV4", "DllPullImageV4", "Ostrel_WaitImageV4", "DllPullImageExt", "Ostrel_TriggerSync",
    "Ostrel_TriggerSyncV4",
    // No camera.
    "Ostrel_get_PixelFormatName", "Ostrel_get_ProcessMode", "Ostrel_put_ProcessMode", "DllGetDefAE",
    "DllAfStep", "DllLensName", "Ostrel_Update", "DllWriteFlashBlock", "DllST4Connect", "DllST4PlusGuide",
    "DllST4PlusGuideState", "Ostrel_TempTint2Gain", "Ostrel_Gain2TempTint", "Ostrel_calc_ClarityFactor",
    "Ostrel_calc_ClarityFactorV2", "Ostrel_deBayer", "Ostrel_deBayerV2", "DllAwbOnce",
};
// clang-format on

std::set<std::string> DefinedExports(const char* library) {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only '") + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::istringstream in(line);
    std::string address, type, name;
    // Text symbols only: "<address> T <name>".
    if (in >> address >> type >> name && type == "T") names.insert(name);
  }
  pclose(pipe);
  return names;
}

TEST(ExportListTest, EveryCameraFunctionIsExported) {
  const std::set<std::string> exported = DefinedExports(OSTREL_LIBRARY_FILE);
  ASSERT_FALSE(exported.empty()) << "nm listed nothing for " << OSTREL_LIBRARY_FILE;
  for (const char* name : kExports) EXPECT_TRUE(exported.count(name) == 1) << name << " is not exported";
}

}  // namespace
