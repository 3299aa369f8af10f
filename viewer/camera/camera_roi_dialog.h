// The region-of-interest group's arithmetic and its entry dialog: the live view's
// selection (sensor pixels, four floats) as even picture pixels at the digital
// binning, the size text, the typed region's way back into the selection, and
// CRoiDlg, which takes offsets and size by hand.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <vector>

#include "camera_base_dialog.h"
#include "camera_dialog_links.h"
#include "roi_presets.h"

class QLineEdit;
class QMenu;

namespace kestrix {
class CameraCalls;
class LiveFrameOps;
}  // namespace kestrix

namespace kestrix::camera {

class CMFCMenuButtonPreset;
class DialogRegistry;

inline constexpr int kTemplateRoiEntry = 1571;
inline constexpr int kTemplateCameraRoi = 1371;

// A rectangle of the live view's selection: left, top, right, bottom.
struct RoiSelection {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RoiSelection&) const = default;
};

// The selection in picture pixels: each edge divided by the binning factor in single
// precision and truncated, left and top down to even, right and bottom up to even.
struct RoiPictureRect {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const RoiPictureRect&) const = default;
};
RoiPictureRect SelectionInPicturePixels(const RoiSelection& selection, int32_t binning);
// "<width> x <height>" with the program's size separator.
QString RoiSizeText(uint32_t width, uint32_t height);

// What the selection is kept inside: the region's size while one is on, else the
// video size, turned for a view rotated by 90 or 270 degrees.
struct RoiPictureBound {
  int64_t width = 0, height = 0;
};
RoiPictureBound PictureBound(bool roiOn, int32_t roiWidth, int32_t roiHeight, int32_t videoWidth,
                             int32_t videoHeight, int32_t rotation);
// The typed region as the live view's selection: scaled by the binning factor, then
// moved back inside the bound where it passes an edge (not below 0).
RoiSelection SelectionAfterEntry(const RoiPictureRect& typed, int32_t binning, const RoiPictureBound& bound);

// Offsets and size typed by hand, in picture pixels, within maxWidth x maxHeight.
class CRoiDlg : public QDialog {
  Q_OBJECT
 public:
  CRoiDlg(uint32_t maxWidth, uint32_t maxHeight, const RoiPictureRect& start, QWidget* parent = nullptr);

  // Checks the four values in order; closes only when all of them and both sums fit.
  void accept() override;

  QLineEdit* Edit(int id) const;
  uint32_t maxWidth, maxHeight;
  uint32_t xOffset, yOffset, width, height;
};

// The size button: the dialog's background with the button's text (its first 15
// characters) centred on one line, an ampersand shown as it stands.
class CRoiButton : public QPushButton {
  Q_OBJECT
 public:
  static constexpr int kMaxText = 15;
  explicit CRoiButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The region-of-interest group: puts the live view's selection on the camera as its
// region ("Apply") or takes the region off ("Maximum"), for an Ostrel camera and
// for engine devices of the HIS and SAM families; for an Ostrel camera it also
// holds the stored regions of its model, resolution and binning ("Preset").
class CCameraRoiDlg : public CCameraBaseDlg, public PaneEventDialog {
  Q_OBJECT
 public:
  explicit CCameraRoiDlg(const CameraPaneState* state);

  const char* GetTemplateName() const override { return "IDD_CAMERAROI"; }
  const DialogTemplate* FindTemplate(int templateId) const override;
  void PrepareControls() override;
  void InitControls() override;
  void UpdateFromCamera() override;
  void OnActivityChanged(bool on, uint32_t bits) override;
  // The factory settings took the region off: the size and the presets again.
  void OnSettingsLoaded(bool defaults) override;
  // The three buttons share the row of "Apply" in equal widths.
  void RelayoutAnchors() override;

  // The selection's size in picture pixels on the size button, when the live view
  // holds one and the source has a region.
  void ShowRoiSize();
  void ShowRegionSize() override { ShowRoiSize(); }

  void OnApply() { PutRoi(true); }
  void OnMaximum() { PutRoi(false); }
  // The size button: CRoiDlg starts at the selection (or all 0) within the live
  // picture; what it confirms becomes the live view's selection.
  void OnSizeButton();
  QPushButton* Button(int id) const;

  // The stored regions of the camera's current model, resolution and binning; empty
  // for any other source.
  const std::vector<RoiPreset>& Presets() const { return presets_; }
  void ReloadPresets();
  CMFCMenuButtonPreset* PresetButton() const { return presetButton_; }
  // A command of the "Preset" menu: save the camera's region, manage the list, apply
  // the default (or the full frame) or one preset; anything else does nothing.
  void OnPresetButton(int command);

 private:
  LiveFrameOps* CurrentLive() const;
  // The Ostrel camera's calls; null for any other source.
  CameraCalls* OstrelCalls() const;
  bool RunDialog(QDialog& dialog) const;
  void PrepareMenu(QMenu& menu);
  void SavePreset();
  void ManagePresets();
  void ApplyPreset(const RoiPreset* preset);
  bool IsOstrel() const;
  bool IsRoiDevice() const;
  bool LiveRoiSupported() const;
  void PutRoi(bool on);

  std::vector<RoiPreset> presets_;
  CMFCMenuButtonPreset* presetButton_ = nullptr;
};

void RegisterRoiDialogs(DialogRegistry& registry);

}  // namespace kestrix::camera
