/*
 * Keeps the pane's groups, dialog classes and builder rows as constant tables and answers lookups
 * in them. A branding word or a stored number is first reduced to a panel variant, and that
 * variant then selects a span of rows and the dialog of group 0. Each row carries two conditions,
 * which Holds evaluates one at a time against the camera's state and the application's flags. The
 * tables are read-only static data, so returned spans and pointers stay valid for the whole run
 * and no call has to precede another. The trigger variants 8, 13 and 15 are spelled out in several
 * functions, which have to change together.
 */
#include "camera_pane_builders.h"

#include <utility>

namespace kestrix::camera {

namespace {

// The ids link this table to the group numbers in the builder rows and run from 0 to 42 without a
// gap. The lookup compares ids instead of indexing, so entries may be reordered, but an id must
// stay unique or its later entry is never found. Icons may repeat: groups 2 and 24 both use 494.
constexpr GroupInfo kGroups[] = {
    {0, "ids_capres", 453},         {1, "ids_expandgain", 439},   {2, "ids_bitdepth", 494},
    {3, "ids_whitebalance", 438},   {4, "ids_coloradjust", 435},  {5, "ids_power", 450},
    {6, "ids_framerate", 451},      {7, "ids_colorgray", 403},    {8, "ids_flip", 211},
    {9, "ids_rotate", 102},         {10, "ids_sampling", 432},    {11, "ids_roi", 108},
    {12, "ids_digbin", 103},        {13, "ids_histogram", 436},   {14, "ids_dfc", 497},
    {15, "ids_bl", 113},            {16, "ids_livestack", 354},   {17, "ids_cool", 199},
    {18, "ids_misc", 478},          {19, "ids_preset", 472},      {20, "ids_bpsmb", 245},
    {21, "ids_propfmt", 498},       {22, "ids_cvtgain", 114},     {23, "ids_blackbalance", 120},
    {24, "ids_pxf", 494},           {25, "ids_ffc", 121},         {26, "ids_sharpen", 281},
    {27, "ids_af", 551},            {28, "ids_den", 562},         {29, "ids_heat", 233},
    {30, "ids_codec", 402},         {31, "ids_lightsource", 410}, {32, "ids_dynamicdefect", 567},
    {33, "ids_hdr", 568},           {34, "ids_oclock", 305},      {35, "ids_fw", 351},
    {36, "ids_pdpseudocolor", 411}, {37, "ids_fpnc", 202},        {38, "ids_nosep", 522},
    {39, "ids_cds", 571},           {40, "ids_shtt", 572},        {41, "ids_exporm", 433},
    {42, "ids_hwbin", 280},
};

// In the order the pane builds its dialogs.
constexpr DialogClassInfo kClasses[] = {
    {"CCameraPreviewDlg", 449},        {"CCameraWBTemptintDlg", 124},
    {"CCameraNetOnceWBDlg", 1295},     {"CCameraNetCheckWBDlg", 1299},
    {"CCameraNetOnceGainWBDlg", 1375}, {"CCameraNetHisWBDlg", 1607},
    {"CCameraNetCheckGainWBDlg", 1376}, {"CCameraWBUvcDlg", 1277},
    {"CCameraWBRgbgainDlg", 1357},     {"CCameraWBFbsNxpDlg", 1373},
    {"CCameraWBHisDlg", 1607},         {"CCameraWBSamDlg", 1647},
    {"CCameraHSBDlg", 441},            {"CCameraHSBUvcDlg", 1286},
    {"CCameraHSBFbsDlg", 502},         {"CCameraExposureUvcDlg", 1283},
    {"CCameraExposureFbsHisSamDlg", 501}, {"CCameraExposureDlg", 125},
    {"CCameraExposureVarnixDlg", 1736}, {"CCameraLsUvcDlg", 1281},
    {"CCameraLsDlg", 443},             {"CCameraHistogramDlg", 127},
    {"CCameraSpeedDlg", 126},          {"CCameraPreciseDlg", 1645},
    {"CCameraFramerateDlg", 1767},     {"CCameraOverclockDlg", 570},
    {"CCameraBpsDlg", 1269},           {"CCameraLightSourceDlg", 1717},
    {"CCameraCodecDlg", 1591},         {"CCameraModeDlg", 445},
    {"CCameraFlipDlg", 444},           {"CCameraSampleDlg", 446},
    {"CCameraReadoutDlg", 1754},       {"CCameraPresetDlg", 1250},
    {"CCameraRotateDlg", 1560},        {"CCameraModeFbsDlg", 499},
    {"CCameraBitDepthDlg", 1370},      {"CCameraPixelFormatDlg", 1563},
    {"CCameraPixelFormat3Dlg", 1739},  {"CCameraFpncDlg", 1744},
    {"CCameraDfcDlg", 1348},           {"CCameraFfcDlg", 1565},
    {"CCameraCdsDlg", 1765},           {"CCameraShutterDlg", 1766},
    {"CCameraMiscMicroDlg", 1578},     {"CCameraMiscAstroDlg", 1292},
    {"CCameraMiscUvcNetDlg", 1289},    {"CCameraMiscFbsDlg", 503},
    {"CCameraRoiDlg", 1371},           {"CCameraFormatDlg", 1549},
    {"CCameraCoolDlg", 1380},          {"CCameraHeatDlg", 282},
    {"CCameraTriggerDlgA", 1381},      {"CCameraTriggerDlgB", 1689},
    {"CCameraTriggerDlgC", 1743},      {"CCameraLiveStackDlg", 1550},
    {"CCameraBlackLevelDlg", 1553},    {"CCameraUsmDlg", 1579},
    {"CCameraNrDlg", 1695},            {"CCameraCGDlg", 115},
    {"CCameraCGHDRDlg", 1741},         {"CCameraCGHMLDlg", 1742},
    {"CCameraDigitalBinDlg", 104},     {"CCameraHardwareBinDlg", 104},
    {"CCameraAbbRgbDlg", 549},         {"CCameraAbbMonoDlg", 550},
    {"CCameraEflDlg", 1763},           {"CCameraAfDlg", 1580},
    {"CCameraAfdmDlg", 1721},          {"CCameraMotorDlg", 1592},
    {"CCameraDynamicDefectDlg", 1727}, {"CCameraHdrDlg", 1728},
    {"CCameraFwDlg", 1737},            {"CCameraNoseDlg", 545},
    {"CCameraPseudoDlg", 1740},
};

using C = Cond;
using T = Track;

// Variant 0. The trigger variants run it from its second row (their group 0
// carries exposure and gain).
constexpr BuilderRow kBuilderA[] = {
    {1, "CCameraExposureDlg", C::kAlways, C::kAlways, T::kExposure},
    {27, "CCameraMotorDlg", C::kMotor, C::kAlways, T::kFocus, "ids_focus"},
    {27, "CCameraEflDlg", C::kAfNoMotor, C::kAlways, T::kFocus},
    {2, "CCameraBitDepthDlg", C::kAstro, C::kFormat1},
    {24, "CCameraPixelFormatDlg", C::kAstro, C::kFormat3},
    {24, "CCameraPixelFormat3Dlg", C::kAstro, C::kFormat2},
    {3, "CCameraWBRgbgainDlg", C::kColor, C::kRgbGain, T::kWhiteBalance},
    {3, "CCameraWBTemptintDlg", C::kColor, C::kNotRgbGain, T::kWhiteBalance},
    {23, "CCameraAbbRgbDlg", C::kColor, C::kAlways, T::kBlackBalanceColour},
    {23, "CCameraAbbMonoDlg", C::kMono, C::kAlways, T::kBlackBalanceMono},
    {4, "CCameraHSBDlg"},
    {2, "CCameraBitDepthDlg", C::kNotAstro, C::kFormat1},
    {24, "CCameraPixelFormatDlg", C::kNotAstro, C::kFormat3},
    {24, "CCameraPixelFormat3Dlg", C::kNotAstro, C::kFormat2},
    {5, "CCameraLsDlg"},
    {6, "CCameraSpeedDlg", C::kNotPrecise},
    {6, "CCameraPreciseDlg", C::kPrecise, C::kBandwidth},
    {6, "CCameraFramerateDlg", C::kPrecise, C::kNoBandwidth},
    {34, "CCameraOverclockDlg", C::kOverclock},
    {7, "CCameraModeDlg", C::kColor},
    {8, "CCameraFlipDlg"},
    {9, "CCameraRotateDlg"},
    {10, "CCameraSampleDlg", C::kSampling},
    {41, "CCameraReadoutDlg", C::kReadout},
    {11, "CCameraRoiDlg", C::kAlways, C::kAlways, T::kRoi},
    {42, "CCameraHardwareBinDlg", C::kHardwareBin},
    {12, "CCameraDigitalBinDlg"},
    {13, "CCameraHistogramDlg", C::kAlways, C::kAlways, T::kHistogram},
    {15, "CCameraBlackLevelDlg", C::kBlackLevel},
    {16, "CCameraLiveStackDlg", C::kAstro},
    {22, "CCameraCGDlg", C::kCg1},
    {22, "CCameraCGHDRDlg", C::kCg2},
    {22, "CCameraCGHMLDlg", C::kCg3},
    {33, "CCameraHdrDlg", C::kHdr},
    {14, "CCameraDfcDlg"},
    {25, "CCameraFfcDlg"},
    {37, "CCameraFpncDlg"},
    {32, "CCameraDynamicDefectDlg"},
    {17, "CCameraCoolDlg", C::kCool, C::kAlways, T::kCooling},
    {29, "CCameraHeatDlg", C::kHeat},
    {26, "CCameraUsmDlg"},
    {28, "CCameraNrDlg", C::kNr},
    {39, "CCameraCdsDlg", C::kCds},
    {40, "CCameraShutterDlg", C::kShutter},
    {31, "CCameraLightSourceDlg", C::kLightSource, C::kAlways, T::kLightSource},
    {36, "CCameraPseudoDlg", C::kNotAstro},
    {18, "CCameraMiscAstroDlg", C::kAstro},
    {18, "CCameraMiscMicroDlg", C::kNotAstro},
    {35, "CCameraFwDlg", C::kFw},
    {19, "CCameraPresetDlg"},
};

// Serves variants 1 and 9. No row has a condition or a track, so all nine groups apply whatever
// the camera supports, and the white-balance group fills no index of the pane, unlike in the next
// table.
constexpr BuilderRow kBuilderU[] = {
    {1, "CCameraExposureUvcDlg"}, {3, "CCameraWBUvcDlg"},      {4, "CCameraHSBUvcDlg"},
    {5, "CCameraLsUvcDlg"},       {7, "CCameraModeDlg"},       {8, "CCameraFlipDlg"},
    {14, "CCameraDfcDlg"},        {18, "CCameraMiscUvcNetDlg"}, {21, "CCameraFormatDlg"},
};

// Serves variant 4: the rows of the table above without groups 7 and 21, and with the
// white-balance row tracked.
constexpr BuilderRow kBuilderN[] = {
    {1, "CCameraExposureUvcDlg"},
    {3, "CCameraWBUvcDlg", C::kAlways, C::kAlways, T::kWhiteBalance},
    {4, "CCameraHSBUvcDlg"},
    {5, "CCameraLsUvcDlg"},
    {8, "CCameraFlipDlg"},
    {14, "CCameraDfcDlg"},
    {18, "CCameraMiscUvcNetDlg"},
};

// Serves variant 5, with no conditions. It shares its exposure dialog with variants 10, 12 and 14,
// but only their table tracks that row.
constexpr BuilderRow kBuilderF[] = {
    {1, "CCameraExposureFbsHisSamDlg"},
    {3, "CCameraWBFbsNxpDlg", C::kAlways, C::kAlways, T::kWhiteBalance},
    {4, "CCameraHSBFbsDlg"},
    {5, "CCameraLsUvcDlg"},
    {7, "CCameraModeFbsDlg"},
    {8, "CCameraFlipDlg"},
    {14, "CCameraDfcDlg"},
    {18, "CCameraMiscFbsDlg"},
};

// Three alternatives for group 27, shared by the tables of the variants that choose focus by
// priority. The conditions exclude one another, so at most one row applies and the focus index is
// filled at most once. The last row has no trailing comma; the place of use supplies it.
#define KX_FOCUS_ROWS                                                  \
  {27, "CCameraEflDlg", C::kEfl, C::kAlways, T::kFocus},               \
      {27, "CCameraAfdmDlg", C::kAfdmNoEfl, C::kAlways, T::kFocus},    \
      {27, "CCameraAfDlg", C::kAfOnly, C::kAlways, T::kFocus}

// Serves variants 10, 12 and 14, which differ through the variant conditions: each gets its own
// white-balance dialog, and variant 10 gets none of the codec, ROI, histogram, FFC, bit-rate,
// light-source or preset rows. Where a variant and a capability both matter, the two conditions of
// the row are used together, as for the codec.
constexpr BuilderRow kBuilderH[] = {
    {1, "CCameraExposureFbsHisSamDlg", C::kAlways, C::kAlways, T::kExposure},
    KX_FOCUS_ROWS,
    {3, "CCameraWBSamDlg", C::kVariant12, C::kAlways, T::kWhiteBalance},
    {3, "CCameraWBHisDlg", C::kVariant14, C::kAlways, T::kWhiteBalance},
    {3, "CCameraWBFbsNxpDlg", C::kVariant10, C::kAlways, T::kWhiteBalance},
    {4, "CCameraHSBUvcDlg"},
    {5, "CCameraLsUvcDlg"},
    {7, "CCameraModeDlg"},
    {30, "CCameraCodecDlg", C::kVariant12or14, C::kCodec},
    {8, "CCameraFlipDlg"},
    {11, "CCameraRoiDlg", C::kVariant12, C::kAlways, T::kRoi},
    {13, "CCameraHistogramDlg", C::kVariant12, C::kAlways, T::kHistogram},
    {14, "CCameraDfcDlg"},
    {25, "CCameraFfcDlg", C::kVariant12or14},
    {20, "CCameraBpsDlg", C::kVariant14, C::kBps},
    {31, "CCameraLightSourceDlg", C::kVariant12or14, C::kLightSource, T::kLightSource},
    {18, "CCameraMiscUvcNetDlg"},
    {19, "CCameraPresetDlg", C::kVariant14},
};

// Serves variants 2, 6 and 11. Each matches exactly one of the three white-balance rows, so a
// further variant sent to this table would have no white-balance group until it gets a row of its
// own.
constexpr BuilderRow kBuilderV[] = {
    {1, "CCameraExposureVarnixDlg"},
    KX_FOCUS_ROWS,
    {3, "CCameraNetOnceWBDlg", C::kVariant2, C::kAlways, T::kWhiteBalance},
    {3, "CCameraNetHisWBDlg", C::kVariant11, C::kAlways, T::kWhiteBalance},
    {3, "CCameraNetOnceGainWBDlg", C::kVariant6, C::kAlways, T::kWhiteBalance},
    {4, "CCameraHSBDlg"},
    {5, "CCameraLsUvcDlg"},
    {30, "CCameraCodecDlg", C::kCodec},
    {20, "CCameraBpsDlg", C::kBps},
    {7, "CCameraModeDlg"},
    {8, "CCameraFlipDlg"},
    {14, "CCameraDfcDlg"},
    {31, "CCameraLightSourceDlg", C::kLightSource, C::kAlways, T::kLightSource},
    {18, "CCameraMiscUvcNetDlg"},
};

// Variants 3 and 7: the white-balance dialog follows the information flags, as the
// parameter events address it.
constexpr BuilderRow kBuilderC[] = {
    {1, "CCameraExposureDlg"},
    KX_FOCUS_ROWS,
    {3, "CCameraNetCheckGainWBDlg", C::kCheckGain, C::kAlways, T::kWhiteBalance},
    {3, "CCameraNetCheckWBDlg", C::kCheckNoGain, C::kAlways, T::kWhiteBalance},
    {4, "CCameraHSBDlg"},
    {5, "CCameraLsUvcDlg"},
    {20, "CCameraBpsDlg", C::kBps},
    {7, "CCameraModeDlg"},
    {8, "CCameraFlipDlg"},
    {14, "CCameraDfcDlg"},
    {31, "CCameraLightSourceDlg", C::kLightSource, C::kAlways, T::kLightSource},
    {18, "CCameraMiscAstroDlg", C::kAstro},
    {18, "CCameraMiscMicroDlg", C::kNotAstro},
};
#undef KX_FOCUS_ROWS

// Varnix information flags of the check family with gain white balance.
constexpr uint32_t kCheckGainFlags = 0x10 | 0x40;

}  // namespace

// Linear search by id. The result points into the static table, so the caller must not free it and
// may keep it.
const GroupInfo* FindGroupInfo(int groupId) {
  for (const GroupInfo& g : kGroups)
    if (g.id == groupId) return &g;
  // Reached for negative ids and for those above 42, so a caller with an unchecked id has to test
  // for null.
  return nullptr;
}

std::span<const DialogClassInfo> CameraDialogClasses() { return kClasses; }

// Works in two steps: the one language-dependent class is settled first, then the table supplies
// the rest. Both strings are compared exactly, including case.
int TemplateIdOf(std::string_view className, std::string_view language) {
  // This test has to precede the table search, because the table also lists the class, with 124,
  // and would answer for each language alike. With "pl" the result is 1358; with "en" neither
  // inner test matches and the search below returns 124.
  if (className == "CCameraWBTemptintDlg") {
    if (language == "pl") return 1358;
    if (language == "hans" || language == "hant") return 1359;
  }
  // Searched by name only, since template ids are not unique: the digital and hardware binning
  // dialogs share 104, for instance.
  for (const DialogClassInfo& c : kClasses)
    if (className == c.className) return c.templateId;
  return 0;
}

// Evaluates a single condition; a row's first and second are separate calls. The context's state
// pointer is dereferenced at once, even for kAlways, so it must not be null.
bool Holds(Cond cond, const BuildContext& x) {
  const CameraPaneState& s = *x.state;
  const CapabilityFlags& f = s.caps;
  const int v = s.panelVariant;
  // The switch has no default, which lets a compiler warn when an enumerator is added without a
  // case here.
  switch (cond) {
    case C::kAlways: return true;
    case C::kAstro: return x.astronomy;
    case C::kNotAstro: return !x.astronomy;
    case C::kColor: return s.isColor != 0;
    case C::kMono: return s.isColor == 0;
    // The astronomy edition counts as RGB gain whatever the flag says. The next case is the exact
    // negation, so a colour camera gets one of the two white-balance dialogs of variant 0 and
    // never both.
    case C::kRgbGain: return x.astronomy || x.rgbGain;
    case C::kNotRgbGain: return !(x.astronomy || x.rgbGain);
    // A formatClass other than 1, 2 or 3 satisfies none of these three cases, and variant 0 then
    // has neither a bit-depth nor a pixel-format group.
    case C::kFormat1: return s.formatClass == 1;
    case C::kFormat2: return s.formatClass == 2;
    case C::kFormat3: return s.formatClass == 3;
    case C::kMotor: return f.SupportMotor != 0;
    // Repeats the motor test in negated form because rows are judged independently: a camera with
    // both SupportMotor and SupportAF must match only the motor row.
    case C::kAfNoMotor: return f.SupportMotor == 0 && f.SupportAF != 0;
    case C::kEfl: return f.SupportEfl != 0;
    case C::kAfdmNoEfl: return f.SupportEfl == 0 && f.SupportAFDM != 0;
    // Last in the focus priority, so both stronger kinds are ruled out here. With SupportAFDM and
    // SupportAF set and SupportEfl clear, kAfdmNoEfl holds and this one does not.
    case C::kAfOnly: return f.SupportEfl == 0 && f.SupportAFDM == 0 && f.SupportAF != 0;
    case C::kPrecise: return f.Precise != 0;
    case C::kNotPrecise: return f.Precise == 0;
    // Looks at bandwidth alone; the rows of group 6 pair it with kPrecise. Precise set and
    // SupportBandwidth clear therefore leads to the frame-rate dialog, and Precise clear to the
    // speed dialog whatever the bandwidth flag says.
    case C::kBandwidth: return f.SupportBandwidth != 0;
    case C::kNoBandwidth: return f.SupportBandwidth == 0;
    case C::kOverclock: return f.SupportOverclock != 0;
    case C::kSampling: return f.IsSampling != 0;
    case C::kReadout: return f.Readout != 0;
    case C::kHardwareBin: return f.SupportHardwareBin != 0;
    case C::kBlackLevel: return f.IsBlackLevel != 0;
    // SupportCG is a kind, not a yes or no: 1, 2 and 3 each select a different dialog for group
    // 22, and other values select none.
    case C::kCg1: return f.SupportCG == 1;
    case C::kCg2: return f.SupportCG == 2;
    case C::kCg3: return f.SupportCG == 3;
    case C::kHdr: return f.SupportHDR != 0;
    case C::kCool: return f.IsCool != 0;
    case C::kHeat: return f.IsHeat != 0;
    case C::kNr: return f.SupportNR != 0;
    case C::kCds: return f.SupportCDS != 0;
    case C::kShutter: return f.SupportShutter != 0;
    case C::kLightSource: return f.SupportLightSource != 0;
    case C::kFw: return f.Fw != 0;
    case C::kCodec: return f.SupportCodec != 0;
    case C::kBps: return f.SupportBps != 0;
    case C::kVariant2: return v == 2;
    case C::kVariant6: return v == 6;
    case C::kVariant10: return v == 10;
    case C::kVariant11: return v == 11;
    case C::kVariant12: return v == 12;
    case C::kVariant14: return v == 14;
    case C::kVariant12or14: return v == 12 || v == 14;
    // Both bits must be set, hence the comparison with the mask instead of with zero. Flags of
    // 0x50 or 0x51 pass; 0x10 alone leaves 0x10, which differs from 0x50, and falls to the next
    // case.
    case C::kCheckGain: return (s.varnixInfo.flags & kCheckGainFlags) == kCheckGainFlags;
    case C::kCheckNoGain: return (s.varnixInfo.flags & kCheckGainFlags) != kCheckGainFlags;
  }
  // Reached only by a value that is no enumerator, for instance one cast from an integer; such a
  // condition never holds.
  return false;
}

bool IsTriggerVariant(int variant) { return variant == 8 || variant == 13 || variant == 15; }

// Several variants share one table, and the rows' own conditions tell them apart afterwards. The
// span is a view of static data in build order.
std::span<const BuilderRow> BuilderRows(int variant) {
  switch (variant) {
    case 0: return kBuilderA;
    // Drops the first row by position, not by group id, so the exposure row must stay first in
    // kBuilderA. Any other row put there would vanish from the trigger variants, and exposure
    // would appear in them a second time.
    case 8: case 13: case 15: return std::span<const BuilderRow>(kBuilderA).subspan(1);
    case 1: case 9: return kBuilderU;
    case 4: return kBuilderN;
    case 5: return kBuilderF;
    case 10: case 12: case 14: return kBuilderH;
    case 2: case 6: case 11: return kBuilderV;
    case 3: case 7: return kBuilderC;
    default: return {};
  }
}

// Any number other than the three trigger variants gives the preview dialog, including one outside
// 0..15, for which BuilderRows returns no rows.
const char* CaptureGroupClass(int variant) {
  switch (variant) {
    case 8: return "CCameraTriggerDlgA";
    case 13: return "CCameraTriggerDlgB";
    case 15: return "CCameraTriggerDlgC";
    default: return "CCameraPreviewDlg";
  }
}

// The words cover variants 1 to 15 once each. Variant 0 has no word and is what an unknown or
// empty one yields, so the caller cannot tell a misspelt word from the default.
int VariantOfBrandingWord(std::string_view word) {
  constexpr std::pair<std::string_view, int> kWords[] = {
      {"uvc", 1},         {"uvcwithoutwb", 9}, {"fbs", 5},         {"sam", 12},
      {"nxp", 10},        {"varnix", 2},       {"varnixcheck", 3}, {"netuvc", 4},
      {"varnixgain", 6},  {"varnixcheckgain", 7}, {"trigger1", 8}, {"trigger2", 13},
      {"gh", 15},         {"4k", 11},          {"his", 14},
  };
  for (const auto& [w, variant] : kWords)
    if (w == word) return variant;
  return 0;
}

// The branding default is returned as given, without the tests applied to the stored value.
int ChoosePanelVariant(int brandingDefault, int stored, bool astronomy) {
  // The range test comes first, so the astronomy test only sees 0..15.
  if (stored < 0 || stored > 15) return brandingDefault;
  // In the astronomy edition 0, 8, 13 and 15 pass. A stored 5 gives the branding default there,
  // but is kept as 5 in the other edition.
  if (astronomy && !(stored == 0 || IsTriggerVariant(stored))) return brandingDefault;
  return stored;
}

}  // namespace kestrix::camera
