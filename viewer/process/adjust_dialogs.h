#pragma once
// Small modal dialogs of the picture commands. CAutoClippingDlg edits the clipping
// fractions that the view's Auto Level and Auto Contrast commands read from the
// image-processing settings ("pddll/Adjust", in ten-thousandths).
#include <QDialog>

class QAbstractButton;
class QLabel;
class QPushButton;
class QSlider;

namespace kestrix {
class Dib;
}

#include <array>
#include <functional>
#include <vector>
#include <span>

class CNumEdit;
class CNumSpinCtrl;
class ImageSettings;

inline constexpr char kAdjustTool[] = "Adjust";
// The stored values, in the dialog's order: low level, high level, low contrast,
// high contrast.
inline constexpr std::array<const char*, 4> kClippingValueNames = {"low_level", "high_level", "low_contrast",
                                                                   "high_contrast"};
inline constexpr int kClippingDefault = 50;      // ten-thousandths
inline constexpr double kClippingMaximum = 0.0999;

using ClippingFractions = std::array<double, 4>;

// The four fractions as stored; a missing value, one of another kind or one outside
// the dialog's range reads as the default.
ClippingFractions LoadClippingFractions(const ImageSettings& settings);
// Stores each fraction as the nearest number of ten-thousandths, so what was typed
// reads back unchanged. Nothing is written when the settings are closed.
void StoreClippingFractions(ImageSettings& settings, const ClippingFractions& fractions);

class CAutoClippingDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 521;
  static constexpr char kTemplateName[] = "IDD_AUTOSETUP";
  static constexpr std::array<int, 4> kEditIds = {1427, 1472, 1479, 1485};
  static constexpr std::array<int, 4> kSpinIds = {1469, 1475, 1481, 1489};

  explicit CAutoClippingDlg(ImageSettings& settings, QWidget* parent = nullptr);

  // Takes the edits' values in order into Fractions(); at the first one that is not a
  // number within 0..0.0999 warns with "ids_outofrange", focuses that edit and answers
  // false (that value and the later ones stay as they were).
  bool Exchange();
  const ClippingFractions& Fractions() const { return fractions_; }
  CNumEdit* Edit(int index) const { return edits_[size_t(index)]; }
  CNumSpinCtrl* Spin(int index) const { return spins_[size_t(index)]; }

  // Exchanges, stores the current fractions, and closes only when a second exchange
  // finds every value valid.
  void accept() override;

 private:
  ImageSettings& settings_;
  ClippingFractions fractions_{};
  std::array<CNumEdit*, 4> edits_{};
  std::array<CNumSpinCtrl*, 4> spins_{};
};

// A dialog that picks one value with radio buttons; each click sets the value and
// checks its button. A start value that no button stands for checks none.
class COptionChoiceDlg : public QDialog {
  Q_OBJECT
 public:
  struct Choice {
    int id;
    const char* text;
    int value;
    bool enabled = true;
  };
  int Value() const { return value_; }
  QAbstractButton* Button(int id) const;

 protected:
  COptionChoiceDlg(int templateId, const char* templateName, const char* caption, std::span<const Choice> choices,
                   int value, QWidget* parent);

 private:
  int value_;
};

// The colour depth a picture is converted to before filtering: 24, 8 or 1 bit (the
// last offered disabled). Any other preset checks nothing.
class CColorBitsDlg : public COptionChoiceDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 528;
  explicit CColorBitsDlg(int bitCount, QWidget* parent = nullptr);
  int BitCount() const { return Value(); }
};

// The colour depth of a quantization: a preset of 1 or 8 bits stays, any other
// becomes 24.
class CClrQuantDlg : public COptionChoiceDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 530;
  explicit CClrQuantDlg(int bitCount, QWidget* parent = nullptr);
  int BitCount() const { return Value(); }
};

// A colour channel: 1 red (the start), 2 green, 3 blue.
class CColorDlg : public COptionChoiceDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 529;
  explicit CColorDlg(QWidget* parent = nullptr);
  int Channel() const { return Value(); }
};

// A dialog that previews an adjustment of the view's picture. Each trackbar update
// (on release, keyboard and page steps and clicks in the groove; never while the
// thumb is dragged) puts the view's current undo step back through the processing
// hooks, applies the adjustment with every current value and refreshes the view.
// OK applies the final values; Cancel leaves the picture as it was when the dialog
// opened. The caller names and records the undo step.
class CAdjustPreviewDlg : public QDialog {
  Q_OBJECT
 public:
  using Refresh = std::function<void(void* view)>;
  struct Trackbar {
    int id;
    int textId;
    int minimum, maximum, tick, start;
  };

  int Value(int index) const { return values_[size_t(index)]; }
  QSlider* Slider(int index) const { return sliders_[size_t(index)]; }
  QLabel* ValueText(int index) const { return texts_[size_t(index)]; }
  QPushButton* OkButton() const { return ok_; }

  void accept() override;
  void reject() override;

 protected:
  CAdjustPreviewDlg(int templateId, const char* templateName, const char* caption, kestrix::Dib& slot,
                    Refresh refresh, void* view, std::span<const Trackbar> trackbars, QWidget* parent);
  virtual void Apply(kestrix::Dib& picture) const = 0;
  virtual QString Text(int value) const { return QString::number(value); }
  // The update of one trackbar.
  void Update(int index);
  // Ranges, ticks and positions anew, each value and its text at the start value, OK
  // disabled; the picture is not touched until the next update.
  void ResetTrackbars(std::span<const Trackbar> trackbars);

 private:
  void Restore();

  kestrix::Dib& slot_;
  Refresh refresh_;
  void* view_;
  std::vector<int> values_;
  std::vector<QSlider*> sliders_;
  std::vector<QLabel*> texts_;
  QPushButton* ok_ = nullptr;
};

class CAdjustBCDlg : public CAdjustPreviewDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 519;
  CAdjustBCDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent = nullptr);
  int Brightness() const { return Value(0); }
  int Contrast() const { return Value(1); }

 protected:
  void Apply(kestrix::Dib& picture) const override;
};

class CAdjustGammaDlg : public CAdjustPreviewDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 508;
  CAdjustGammaDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent = nullptr);
  // In tenths.
  int Gamma() const { return Value(0); }

 protected:
  void Apply(kestrix::Dib& picture) const override;
  QString Text(int value) const override;
};

class CAdjustHmsDlg : public CAdjustPreviewDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 509;
  CAdjustHmsDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent = nullptr);

 protected:
  void Apply(kestrix::Dib& picture) const override;
};

// Colour adjustment in one of four models (0 RGB, 1 CMYK, 2 HSI, 3 HLS), RGB at start.
class CAdjustColorDlg : public CAdjustPreviewDlg {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 527;
  static constexpr std::array<int, 4> kModelIds = {1146, 1026, 1159, 1165};
  static constexpr std::array<int, 3> kLabelIds = {1470, 1473, 1477};
  CAdjustColorDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent = nullptr);
  int Model() const { return model_; }
  // What a click on a model's button does.
  void SetModel(int model);

 protected:
  void Apply(kestrix::Dib& picture) const override;

 private:
  int model_ = 0;
  std::array<QLabel*, 3> labels_{};
};
