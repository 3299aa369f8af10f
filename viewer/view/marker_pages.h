#pragma once
// The two overlays the capture engine draws into the live video: the geometric marker
// page and the text overlay page, each editing its engine record, and the sheet that
// holds both. Apply writes the record to the engine and tells the current live frame
// (message 1926: 1 the marker, 2 the text) to redraw its overlay.

#include <QDialog>

#include <array>
#include <functional>

#include "imaging/edition.h"
#include <QWidget>

#include "vgrab/overlay_marker.h"

class CColorButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace kestrix {

inline constexpr int kCmdVideoOverlaySheet = 30236;
inline constexpr int kMarkerChangedEvent = 1926;
inline constexpr int kMarkerGeometryChanged = 1;
inline constexpr int kMarkerTextChanged = 2;

// Tells the current live frame, when there is one, that an overlay changed
// (kMarkerGeometryChanged or kMarkerTextChanged); empty: nobody is told.
using MarkerChangedNotice = std::function<void(int what)>;

// What a marker type shows: its icon, the labels of the values it uses (null: the value
// is not used, its edit hidden), and whether the offsets and colour and the rotation
// apply.
struct MarkerTypeLayout {
  int icon;  // resource id; 0 none
  std::array<const char*, 4> valueLabels;
  bool offsets;
  bool rotation;
};
const MarkerTypeLayout& MarkerLayoutOf(int type);

// The date and time choices in list order: the type each item stands for.
inline constexpr std::array<int, 6> kMarkerDateOrder = {0, 4, 5, 1, 2, 3};

class CMarkerGeoPage : public QWidget {
  Q_OBJECT
 public:
  // Reads the engine's record.
  explicit CMarkerGeoPage(MarkerChangedNotice notice, QWidget* parent = nullptr);

  // The record the controls give: the fields the type does not use keep the record's
  // values. The number boxes take only numbers within their ranges.
  VgrabMarkerGeo ReadRecord() const;
  // Writes the record to the engine and tells the live frame.
  void OnApply();

  QComboBox* Type() const { return type_; }
  QSpinBox* Value(int index) const { return values_[size_t(index)]; }
  QLabel* ValueLabel(int index) const { return valueLabels_[size_t(index)]; }
  QSpinBox* OffsetX() const { return x_; }
  QSpinBox* OffsetY() const { return y_; }
  QSpinBox* Rotation() const { return rotation_; }
  CColorButton* Colour() const { return colour_; }
  QCheckBox* Scale() const { return scale_; }
  QLabel* Icon() const { return icon_; }

 signals:
  void Modified();

 private:
  void LayOut();

  MarkerChangedNotice notice_;
  VgrabMarkerGeo record_;
  QComboBox* type_;
  std::array<QSpinBox*, 4> values_{};
  std::array<QLabel*, 4> valueLabels_{};
  QSpinBox* x_;
  QSpinBox* y_;
  QLabel* xLabel_;
  QLabel* yLabel_;
  QSpinBox* rotation_;
  QLabel* rotationLabel_;
  CColorButton* colour_;
  QCheckBox* scale_;
  QLabel* icon_;
};

class CMarkerTxtPage : public QWidget {
  Q_OBJECT
 public:
  // Reads the engine's record. The astronomy edition has no scale group.
  CMarkerTxtPage(Edition edition, MarkerChangedNotice notice, QWidget* parent = nullptr);

  VgrabMarkerTxt ReadRecord() const;
  void OnApply();

  QComboBox* Position() const { return position_; }
  QComboBox* FontSize() const { return fontSize_; }
  QComboBox* Background() const { return background_; }
  QComboBox* Weight() const { return weight_; }
  QComboBox* DateType() const { return date_; }
  QComboBox* ScaleSize() const { return scaleSize_; }
  QCheckBox* ShowScale() const { return showScale_; }
  QCheckBox* ShowMagnification() const { return showMagnification_; }
  QCheckBox* ShowClarity() const { return showClarity_; }
  CColorButton* ScaleColour() const { return scaleColour_; }
  CColorButton* DateColour() const { return dateColour_; }
  CColorButton* ClarityColour() const { return clarityColour_; }

 signals:
  void Modified();

 private:
  void Follow();

  Edition edition_;
  MarkerChangedNotice notice_;
  VgrabMarkerTxt record_;
  QComboBox* position_;
  QComboBox* fontSize_;
  QComboBox* background_;
  QComboBox* weight_;
  QComboBox* date_;
  QComboBox* scaleSize_ = nullptr;
  QCheckBox* showScale_ = nullptr;
  QCheckBox* showMagnification_;
  QCheckBox* showClarity_;
  CColorButton* scaleColour_ = nullptr;
  CColorButton* dateColour_;
  CColorButton* clarityColour_;
};

// The width of the sheet's page list for the wider caption: 64 to 256 pixels, plus 8
// (each at 96 DPI), plus 20.
int OverlayNavigationWidth(int widestCaption, int dpi);

class CVideoOverlaySheet : public QDialog {
  Q_OBJECT
 public:
  CVideoOverlaySheet(Edition edition, MarkerChangedNotice notice, QWidget* parent = nullptr);

  CMarkerTxtPage* TextPage() const { return text_; }
  CMarkerGeoPage* MarkerPage() const { return marker_; }
  QListWidget* Navigation() const { return navigation_; }
  QStackedWidget* Pages() const { return stack_; }
  // Applies both pages, the text page first.
  void ApplyAll();

 public slots:
  void accept() override;

 private:
  CMarkerTxtPage* text_;
  CMarkerGeoPage* marker_;
  QListWidget* navigation_;
  QStackedWidget* stack_;
};

}  // namespace kestrix
