// The pixel-format groups of Ostrel cameras, one by the camera's format class: the
// bit depth (8 bits or the model's high depth), the three-way choice of RAW8, the high
// raw depth and the sensor's HDR format, and the list of every format the current
// resolution permits. After a change each tells the groups whose ranges follow the
// format to read them again.
#pragma once

#include <QEvent>
#include <QString>

#include <cstdint>

#include "camera_mode_dialogs.h"
#include "pixel_formats.h"

namespace kestrix::camera {

class DialogRegistry;

namespace pixel_format_group {
inline constexpr int kLow = 1442, kHigh = 1443, kHdr = 1594, kList = 1143;
inline constexpr uint32_t kOptionBitDepth = 6, kOptionPixelFormat = 26;
inline constexpr QEvent::Type kPixelFormatChangedEvent = QEvent::Type(kPixelFormatChangedMessage);

// "ids_bits" with `bits` in place of its number (empty when the text is).
QString BitsText(int bits);
// The label of the model's high depth by its flags: the bits text of 10, 11, 12, 14
// or 16, or that of 12 followed by "(Packed)". The bit-depth group also counts the
// complementary-colour 12-bit flag as 12 bits.
QString HighDepthLabel(uint64_t modelFlags, bool bitDepthGroup);
// The raw format the high radio of the three-way choice selects; -1 when the flags
// announce none.
int HighRawFormat(uint64_t modelFlags);
}  // namespace pixel_format_group

// What the three groups share: the camera they serve and the notices they send.
class CCameraPixelFormatBaseDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  CCameraPixelFormatBaseDlg(const CameraPaneState* state, std::span<const mode_group::ModeRadio> radios,
                            uint8_t formatClass)
      : CCameraRadioModeDlg(state, radios), class_(formatClass) {}
  const char* GetTemplateName() const override { return "IDD_CAMERAPIXELFORMAT"; }
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void Choose(int32_t) override {}

 protected:
  // The camera when it is an Ostrel camera of the group's format class.
  CameraCalls* Served() const;
  int32_t ReadFormat() const;
  // After option 6 changed: every dependant, and the capture formats.
  void NotifyBitDepth() const;
  // After option 26 changed; the capture formats only when the format crossed 8 bits.
  void NotifyPixelFormat(bool depthClassChanged) const;
  // Option 26 from `format`, then the notices by the depths on either side.
  void PutFormat(int32_t format) const;

 private:
  void PostToDependants(bool conversionGain) const;
  uint8_t class_;
};

class CCameraBitDepthDlg : public CCameraPixelFormatBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraBitDepthDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERABITDEPTH"; }
  void InitControls() override;
  void UpdateFromCamera() override;
  void Choose(int32_t value) override;
};

class CCameraPixelFormat3Dlg : public CCameraPixelFormatBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraPixelFormat3Dlg(const CameraPaneState* state);
  void InitControls() override;
  void UpdateFromCamera() override;
  // 0 RAW8, 1 the high raw depth, 2 the sensor's HDR format.
  void Choose(int32_t choice) override;
};

class CCameraPixelFormatDlg : public CCameraPixelFormatBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraPixelFormatDlg(const CameraPaneState* state);
  void PrepareControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;

 private:
  void Fill() const;
  void OnSelect(int entry);
};

void RegisterPixelFormatDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
