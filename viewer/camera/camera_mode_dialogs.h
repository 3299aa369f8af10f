// The mode groups: colour or grey output (every camera kind; the FBS family adds a
// negative mode), binning or skipping of the reduced resolutions, the sensor's
// readout and its conversion gain. None keeps a state of its own: a click writes the
// mode at once and a refresh reads it back.
#pragma once

#include <QEvent>

#include <cstdint>
#include <optional>
#include <span>

#include "camera_base_dialog.h"
#include "camera_calls.h"

namespace kestrix::camera {

class DialogRegistry;

namespace mode_group {
inline constexpr int kColor = 1016, kGray = 1018, kNegative = 1023;
inline constexpr int kBin = 1394, kSkip = 1395;  // also the readout's IWR and ITR
inline constexpr int kHcg = 1562, kLcg = 1564, kHdr = 1594, kMcg = 2006;
inline constexpr uint32_t kOptionConversionGain = 25, kOptionPixelFormat = 26, kOptionReadout = 105;
inline constexpr int32_t kVarnixSampling = 13, kVarnixChrome = 38;
inline constexpr int32_t kFbsMono = 1, kHisMono = 32;
// Model flags: frame-rate control; the conversion-gain forms.
inline constexpr uint64_t kFlagFrameRateControl = 0x4000000000ULL;
inline constexpr uint64_t kFlagCg = 0x04000000ULL, kFlagCgHdr = 0x800000000ULL, kFlagCgHml = 0x100000000000000ULL;
// Sent to the histogram dialog when a device switched between colour and grey, so
// that it reads its channels again.
inline constexpr QEvent::Type kHistogramChannelsEvent = QEvent::Type(1128);

struct ModeRadio {
  int id;
  int32_t value;
};
}  // namespace mode_group

// A group of radios, each standing for one value the camera is given.
class CCameraRadioModeDlg : public CCameraBaseDlg {
  Q_OBJECT
 public:
  CCameraRadioModeDlg(const CameraPaneState* state, std::span<const mode_group::ModeRadio> radios)
      : CCameraBaseDlg(state), radios_(radios) {}
  void PrepareControls() override;
  // A radio clicked by the user.
  virtual void Choose(int32_t value) = 0;

 protected:
  void EnableRadios(bool on) const;
  // Checks the radio of `value` and clears the others (none checked for a value
  // without a radio).
  void CheckValue(int32_t value) const;
  CameraCalls* Ostrel() const;

 private:
  std::span<const mode_group::ModeRadio> radios_;
};

class CCameraModeDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  explicit CCameraModeDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAMODE"; }
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void OnActivityChanged(bool on, uint32_t bits) override;
  void Choose(int32_t value) override;

 private:
  bool HasColourCamera() const { return camera() != nullptr && isColor() != 0; }
};

class CCameraModeFbsDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  explicit CCameraModeFbsDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAMODE"; }
  void UpdateFromCamera() override;
  void Choose(int32_t value) override;

 private:
  bool IsFbs() const { return kind() == kEngineDevice && (familyFlags() & kFamilyFbs) != 0; }
};

class CCameraSampleDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  explicit CCameraSampleDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERASAMPLE"; }
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void Choose(int32_t value) override;
};

class CCameraReadoutDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  explicit CCameraReadoutDlg(const CameraPaneState* state);
  const char* GetTemplateName() const override { return "IDD_CAMERAREADOUT"; }
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void Choose(int32_t value) override;
};

// The three conversion-gain forms differ by their radios and by the model flags
// they serve; the high-medium-low and the high-low forms are disabled for an HDR
// pixel format (message 1129 after the pixel format changed).
class CCameraCGBaseDlg : public CCameraRadioModeDlg {
  Q_OBJECT
 public:
  struct Form {
    std::span<const mode_group::ModeRadio> radios;
    uint64_t required, excluded;
    bool followsFormat;      // message 1129 disables the radios for an HDR format
    bool formatAtRefresh;    // the refresh runs that check too
  };
  CCameraCGBaseDlg(const CameraPaneState* state, const Form& form)
      : CCameraRadioModeDlg(state, form.radios), form_(form) {}
  const char* GetTemplateName() const override { return "IDD_CAMERACG"; }
  void UpdateFromCamera() override;
  void OnSettingsLoaded(bool) override { UpdateFromCamera(); }
  void Choose(int32_t value) override;

 protected:
  bool event(QEvent* event) override;

 private:
  bool Serves() const;
  void FollowPixelFormat() const;
  Form form_;
};

class CCameraCGDlg : public CCameraCGBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraCGDlg(const CameraPaneState* state);
};
class CCameraCGHDRDlg : public CCameraCGBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraCGHDRDlg(const CameraPaneState* state);
};
class CCameraCGHMLDlg : public CCameraCGBaseDlg {
  Q_OBJECT
 public:
  explicit CCameraCGHMLDlg(const CameraPaneState* state);
};

void RegisterModeDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
