/*
 * Keeps one capture format in step between a combo box, the engine and the profile. Load reads the
 * stored number, Fill narrows it to what the attached camera delivers, and Choose and Reset change
 * it afterwards. Fill never writes the profile, so a stored RAW survives a session with a camera
 * that lacks it.
 */
#include "capture_formats.h"

#include <QComboBox>

#include "camera_calls.h"
#include "camera_pane_state.h"
#include "profile_store.h"
#include "visual_manager_dialog.h"

namespace kestrix::camera {

namespace {

constexpr const char* kValue = "eCapture";

// Packs the first character into the lowest byte: "RGGB" gives 0x42474752. The array length of 5
// counts the terminator, so a literal of another length does not compile.
constexpr uint32_t FourCc(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

bool IsRawLayout(uint32_t fourcc) {
  for (uint32_t code : {FourCc("RGGB"), FourCc("GRBG"), FourCc("GBRG"), FourCc("BGGR"), FourCc("YYYY")})
    if (fourcc == code) return true;
  return false;
}

}  // namespace

void CaptureFormatChoice::Load(const ProfileStore* profile) {
  const int stored = profile != nullptr ? profile->GetProfileInt(section_, kValue, 0) : 0;
  value_ = stored >= 0 && stored <= int(kCaptureFormatRgb48) ? uint32_t(stored) : kCaptureFormatRgb24;
}

void CaptureFormatChoice::Fill(QComboBox& combo, const CaptureFormatSource& source) {
  // Clearing and adding entries moves the current index; unblocked, that would signal like a pick
  // by the user.
  const QSignalBlocker block(&combo);
  combo.clear();
  // The choice stays as loaded here, ready for a later Fill with an engine.
  if (!source.engine.Valid()) {
    combo.setEnabled(false);
    return;
  }
  combo.setEnabled(true);
  combo.addItem(QStringLiteral("RGB24"), int(kCaptureFormatRgb24));
  uint32_t fourcc = 0, bits = 0;
  // The order matters: the pointer is tested before the call, and fourcc is read only once the
  // call succeeded.
  const bool raw = source.kind == kOstrelCamera && source.camera != nullptr &&
                   source.camera->get_RawFormat(&fourcc, &bits) >= 0 && IsRawLayout(fourcc);
  if (raw) {
    combo.addItem(QStringLiteral("RAW"), int(kCaptureFormatRaw));
    if (bits >= 9) {
      combo.addItem(QStringLiteral("RGB48"), int(kCaptureFormatRgb48));
      const bool preferDeep =
          source.profile == nullptr || source.profile->GetProfileInt("Settings", "CaptureRGB48", 1) != 0;
      // Only RGB24 is raised: at 12 bits a stored 0 becomes 2, while a stored RAW stays 1.
      if (value_ != kCaptureFormatRaw && value_ != kCaptureFormatRgb48 && preferDeep) value_ = kCaptureFormatRgb48;
    } else if (value_ == kCaptureFormatRgb48) {
      value_ = kCaptureFormatRgb24;
    }
  } else {
    value_ = kCaptureFormatRgb24;
  }
  value_ = uint32_t(CVisualManagerComboBox::SelectByItemData(combo, int(value_)));
  source.engine.PutCapture(int32_t(value_));
}

void CaptureFormatChoice::Choose(int format, const CaptureFormatSource& source) {
  if (format < 0 || format > int(kCaptureFormatRgb48)) {
    value_ = kCaptureFormatRgb24;  // not a format: nothing stored
    return;
  }
  value_ = uint32_t(format);
  // For other kinds the engine hears nothing here; the next Fill puts them on RGB24 and sends
  // that.
  if (source.kind == kOstrelCamera) source.engine.PutCapture(format);
  if (source.profile != nullptr) source.profile->WriteProfileInt(section_, kValue, format);
}

void CaptureFormatChoice::Reset(QComboBox& combo, const CaptureFormatSource& source) {
  value_ = kCaptureFormatRgb24;
  {
    const QSignalBlocker block(&combo);
    CVisualManagerComboBox::SelectByItemData(combo, int(value_));
  }
  source.engine.PutCapture(int32_t(value_));
  if (source.profile != nullptr) source.profile->WriteProfileInt(section_, kValue, int(value_));
}

bool RawCaptureNeedsStill(const CaptureFormatSource& source, uint32_t format, uint64_t modelFlags) {
  // These cheap tests come first, so the camera is queried only for RAW on a flagged model.
  if (source.camera == nullptr || format != kCaptureFormatRaw || (modelFlags & kModelEngineIsp) == 0) return false;
  int32_t supported = 0;
  return source.camera->query_Capability("supportenisp", &supported) >= 0 && supported != 0 && source.engine.EnIsp();
}

}  // namespace kestrix::camera
