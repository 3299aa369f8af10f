// The camera pane's groups as data: the table of groups (caption, icon, branding
// key) and, per panel variant, the ordered rows its builder adds, each with the
// dialog class, the conditions that must hold and the index the pane keeps of it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "camera_pane_state.h"

namespace kestrix::camera {

struct GroupInfo {
  int id;
  const char* captionKey;
  int icon;
};
// The device list has no group id of its own.
inline constexpr int kDeviceListCaptionIcon = 407;
inline constexpr int kNosepieceGroup = 38;
inline constexpr int kCaptureGroup = 0;
inline constexpr int kExposureGroup = 1;

// Null for an id outside the table.
const GroupInfo* FindGroupInfo(int groupId);

struct DialogClassInfo {
  const char* className;  // the three trigger dialogs are "CCameraTriggerDlgA" to "C"
  int templateId;
};
// Every camera dialog class with its template, in the order the pane builds them.
std::span<const DialogClassInfo> CameraDialogClasses();

// The template id of a class; the colour-temperature dialog's depends on the
// user-interface language. 0 for an unknown class.
int TemplateIdOf(std::string_view className, std::string_view language);

enum class Cond : uint8_t {
  kAlways,
  kAstro, kNotAstro,
  kColor, kMono,
  kRgbGain, kNotRgbGain,
  kFormat1, kFormat2, kFormat3,
  kMotor, kAfNoMotor,          // Ostrel focus: motor first, else the lens
  kEfl, kAfdmNoEfl, kAfOnly,   // the other kinds' focus, by priority
  kPrecise, kNotPrecise, kBandwidth, kNoBandwidth,
  kOverclock, kSampling, kReadout, kHardwareBin, kBlackLevel,
  kCg1, kCg2, kCg3,
  kHdr, kCool, kHeat, kNr, kCds, kShutter, kLightSource, kFw, kCodec, kBps,
  kVariant2, kVariant6, kVariant10, kVariant11, kVariant12, kVariant14, kVariant12or14,
  kCheckGain, kCheckNoGain,    // Varnix check family, with or without gain white balance
};

// Which index of the pane a row's group fills.
enum class Track : uint8_t {
  kNone, kWhiteBalance, kExposure, kHistogram, kRoi, kBlackBalanceColour, kBlackBalanceMono,
  kFocus, kCooling, kLightSource,
};

struct BuilderRow {
  int group;
  const char* className;
  Cond first = Cond::kAlways;
  Cond second = Cond::kAlways;
  Track track = Track::kNone;
  const char* captionKey = nullptr;  // in place of the group's own caption
};

// What the conditions look at besides the pane's state.
struct BuildContext {
  const CameraPaneState* state;
  bool astronomy = false;
  bool rgbGain = false;  // the application uses RGB-gain white balance
};

bool Holds(Cond cond, const BuildContext& context);

// The rows of a variant's builder (empty outside 0..15).
std::span<const BuilderRow> BuilderRows(int variant);
// The dialog of group 0: the preview dialog, or a trigger dialog in variants 8, 13, 15.
const char* CaptureGroupClass(int variant);
bool IsTriggerVariant(int variant);

// The variant a branding "camerasidebar" word selects (exact words; others 0).
int VariantOfBrandingWord(std::string_view word);
// The variant a stored "DeviceType" gives: the branding default for a value
// outside 0..15, or outside the Ostrel variants in the astronomy edition.
int ChoosePanelVariant(int brandingDefault, int stored, bool astronomy);

}  // namespace kestrix::camera
