#pragma once
// The picture commands that replace the view's picture after a small dialog:
// rotation by a quarter turn or a free angle, image size and colour quantization;
// and the channel choice of the line profile's text export. Each command answers 1
// when it replaced the picture and recorded an undo step (through the processing
// hooks), else 0; a failing toolkit routine leaves the picture and the history alone.
#include <QDialog>
#include <array>
#include <string>

namespace kestrix {
class Dib;
}

class ImageSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

inline constexpr char kRotateTool[] = "Rotate";
inline constexpr char kImageScaleTool[] = "ImageScale";

// The stored rotation quality: 0 bilinear, 1 bicubic (missing, of another kind or
// negative: 0; 2 and above: 1).
int ReadRotateQuality(const ImageSettings& settings);
// The stored scale method 0 automatic .. 4 Lanczos (missing, another kind or negative:
// 0; above 4: 4).
int ReadScaleMethod(const ImageSettings& settings);

class CRotateDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 525;
  CRotateDlg(ImageSettings& settings, int quality, QWidget* parent = nullptr);

  double Angle() const { return angle_; }
  int Direction() const { return direction_; }  // 1 clockwise, -1 anticlockwise
  int Quality() const { return quality_; }
  QLineEdit* AngleEdit() const { return angleEdit_; }
  QPushButton* OkButton() const { return ok_; }

  // Takes the angle from its box (a decimal number, else the dialog says so and
  // stays open), closes, and stores the quality.
  void accept() override;

 private:
  ImageSettings& settings_;
  double angle_ = 0;
  int direction_ = 1;
  int quality_ = 0;
  QLineEdit* angleEdit_ = nullptr;
  QComboBox* qualityBox_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class CScaleDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 482;
  static constexpr int kMaximumSide = 65534;
  CScaleDlg(ImageSettings& settings, int width, int height, int method, QWidget* parent = nullptr);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Method() const { return method_; }
  bool Constrain() const { return constrain_; }
  QLineEdit* WidthEdit() const { return widthEdit_; }
  QLineEdit* HeightEdit() const { return heightEdit_; }
  QCheckBox* ConstrainBox() const { return constrainBox_; }
  QComboBox* MethodBox() const { return methodBox_; }
  QPushButton* OkButton() const { return ok_; }

  void OnWidthChanged();
  void OnHeightChanged();
  void OnConstrain();
  void OnReset();
  // Both sizes 1..65534 (the height checked first), else "ids_pdinvalidheight", the
  // bad box focused and the dialog open; then closes and stores the method.
  void accept() override;

 private:
  void WriteOther(QLineEdit* box, int value);
  void EnableOk();

  ImageSettings& settings_;
  bool initialised_ = false;
  bool inChange_ = false;
  bool constrain_ = true;
  double ratio_;
  int width_, height_;
  const int pictureWidth_, pictureHeight_;
  int method_;
  QLineEdit* widthEdit_ = nullptr;
  QLineEdit* heightEdit_ = nullptr;
  QCheckBox* constrainBox_ = nullptr;
  QComboBox* methodBox_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// The channels kept by the profile's text export: red, green, blue, brightness.
class CChannelDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 1379;
  static constexpr std::array<int, 4> kBoxIds = {1059, 1066, 1172, 1064};  // red, green, blue, brightness
  explicit CChannelDlg(QWidget* parent = nullptr);

  // After OK: which channels the user kept.
  const std::array<bool, 4>& Channels() const { return channels_; }
  QCheckBox* Box(int index) const { return boxes_[size_t(index)]; }
  QPushButton* OkButton() const { return ok_; }
  void accept() override;

 private:
  std::array<bool, 4> channels_{true, true, true, true};
  std::array<QCheckBox*, 4> boxes_{};
  QPushButton* ok_ = nullptr;
};

// The undo step names, from the language texts.
std::string QuarterTurnStepName(int angle);
std::string FreeRotationStepName(double angle, int direction);
std::string ImageSizeStepName(int width, int height);
std::string QuantizeStepName(int bitCount);

// 90, 180 or 270 rotate at once; any other angle runs the rotate dialog.
int RotateViewImage(kestrix::Dib& slot, void* view, double angle, ImageSettings& settings, QWidget* owner);
int ScaleViewImage(kestrix::Dib& slot, void* view, ImageSettings& settings, QWidget* owner);
int QuantizeViewImage(kestrix::Dib& slot, void* view, QWidget* owner);
// The conversion of a quantization to `bitCount` (24, 8 or 1): a picture of three
// 16-bit samples first becomes 24-bit. False (picture unchanged) on failure.
bool QuantizePicture(kestrix::Dib& slot, int bitCount);
