#pragma once
// The two dialogs that size what is burnt into a picture rendered at 1:1: the export
// options of the measurement labels (a font size from the picture height) and those of
// the manual counting marks (a size percentage from the picture height). Both scale
// their base from 25% to 400% and choose a weight, kept in the user's profile.

#include <QDialog>

#include <functional>
#include <optional>

#include "view/render_overlay.h"

class ProfileStore;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kestrix {

inline constexpr int kExportZoomMin = 25;
inline constexpr int kExportZoomMax = 400;

// The stored zoom and weight as the dialogs take them (25..400, 0..2).
int ClampExportZoom(int zoom);
int ClampExportWeight(int weight);
// The bases of a picture `height` rows high (integer divisions): the label font size,
// 16 per 1024 rows, and the marks' size percentage, 100 per 1024 rows.
int ExportFontBase(int height);
int ManualCountSizeBase(int height);
// A weight class as a font weight: 400, 700, 900.
int ExportFontWeight(int weightClass);

// What both dialogs hold: the base, the result (zoom x base / 100), the weight class
// and the zoom in percent, with the profile section they keep zoom and weight in.
class ExportSizeDialog : public QDialog {
  Q_OBJECT
 public:
  int base = 0;
  int result = 0;
  int weight = 1;
  int zoom = 100;

  // The dialog run modally; tests answer it through Runner().
  int Run();
  static std::function<int(ExportSizeDialog&)>& Runner();

  QSlider* Slider() const { return slider_; }
  QComboBox* Weights() const { return weights_; }
  QPushButton* DefaultsButton() const { return defaults_; }
  // The text showing the result.
  QLabel* ResultText() const { return resultText_; }

  void OnDefaults();
  void accept() override;

 protected:
  // `manualCount`: the marks' form (template 1641), else the labels' (1555).
  ExportSizeDialog(bool manualCount, int pictureHeight, ProfileStore* profile, QWidget* parent);

 private:
  void Recompute();

  bool manualCount_;
  ProfileStore* profile_;
  const char* section_;
  const char* zoomKey_;
  const char* weightKey_;
  QSlider* slider_ = nullptr;
  QComboBox* weights_ = nullptr;
  QPushButton* defaults_ = nullptr;
  QLabel* resultText_ = nullptr;
};

// The export options of measurement labels ("ExportOptions" "fontzoom", "fontweight").
class CExportOptionsDlg final : public ExportSizeDialog {
  Q_OBJECT
 public:
  CExportOptionsDlg(int pictureHeight, ProfileStore* profile, QWidget* parent = nullptr)
      : ExportSizeDialog(false, pictureHeight, profile, parent) {}
};

// The export options of manual counting marks ("ManualCountExport" "zoom", "weight").
class CManualCountExportDlg final : public ExportSizeDialog {
  Q_OBJECT
 public:
  CManualCountExportDlg(int pictureHeight, ProfileStore* profile, QWidget* parent = nullptr)
      : ExportSizeDialog(true, pictureHeight, profile, parent) {}
};

// The label options for a picture `pictureHeight` high: the dialog's answer when
// `show` (none when cancelled), else the stored values.
std::optional<OverlayOptions> AskExportOptions(QWidget* parent, ProfileStore* profile, int pictureHeight, bool show);

}  // namespace kestrix
