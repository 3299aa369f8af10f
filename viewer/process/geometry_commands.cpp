/*
 * Rotates a view's picture, changes its size or reduces its colours, and records the result as a
 * named undo step. The three view commands follow one path: an empty picture returns 0, a dialog
 * asks for the values unless a quarter turn was requested, the toolkit changes the picture in the
 * caller's slot, and the step is pushed after that succeeds. They return 1 when the picture
 * changed and 0 on cancel or failure. The rotate and scale dialogs start from a stored choice,
 * forced into range when it is read, and write it back only once OK has been accepted.
 */
#include "geometry_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QIntValidator>
#include <algorithm>
#include <cstdio>

#include "adjust_dialogs.h"
#include "dialog_buttons.h"
#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/dib_geometry.h"
#include "message_box_sink.h"
#include "num_edit.h"
#include "processing_hooks.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace {

// Has to run after the change, because the step holds the resulting picture. It gives false when
// no hook is installed or the hook reports 0; the commands do not look at the result, so their
// change stands without a step.
bool Record(void* view, const std::string& name, const kestrix::Dib& picture) {
  const auto& push = kestrix::TheProcessingHooks().pushUndoStep;
  return push && push(view, name, picture);
}

// The other side of a constrained size, within what a box can show (a thin picture's
// ratio would take it past any int); OK refuses what lies beyond 65534.
int OtherSide(double side) { return int(std::min(side, 99999.0)); }

// A whole number typed into a size box; false for anything else.
bool BoxNumber(const QLineEdit* box, int* value) {
  // Empty text and numbers too large for an int also fail to convert. `*value` is then left
  // untouched, and the caller decides what the side becomes.
  bool ok = false;
  const int v = box->text().trimmed().toInt(&ok);
  if (ok) *value = v;
  return ok;
}

}  // namespace

// Forces a stored value onto one of the two rows of the quality box: -3 gives 0 and 7 gives 1.
int ReadRotateQuality(const ImageSettings& settings) {
  const int stored = settings.ReadInt(kRotateTool, "Quality", 0);
  return stored <= 0 ? 0 : 1;
}

// The method box has five rows, 0 to 4, so 9 becomes 4 and a negative value becomes 0, the
// automatic choice. The dialog relies on this to find a row for the value.
int ReadScaleMethod(const ImageSettings& settings) {
  const int stored = settings.ReadInt(kImageScaleTool, "Method", 0);
  return stored < 0 ? 0 : std::min(stored, 4);
}

std::string QuarterTurnStepName(int angle) {
  char text[160];
  // snprintf cuts a long translation to the buffer and still terminates it, so the name may be
  // shortened but never overruns.
  std::snprintf(text, sizeof text, "%s: %d%s", xlate_string("ids_rotate"), angle, xlate_string("ids_anglesym1"));
  return text;
}

// The direction appears only as the clockwise or counter-clockwise wording, and the angle is
// printed as given: 12.5 with direction -1 reads as the counter-clockwise text followed by 12.50.
std::string FreeRotationStepName(double angle, int direction) {
  char text[160];
  std::snprintf(text, sizeof text, "%s: %.2f%s", xlate_string(direction < 0 ? "ids_pdrotateccw" : "ids_pdrotatecw"),
                angle, xlate_string("ids_anglesym1"));
  return text;
}

std::string ImageSizeStepName(int width, int height) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: %d %s %d", xlate_string("ids_pdimagescale"), width, xlate_string("ids_mul"),
                height);
  return text;
}

std::string QuantizeStepName(int bitCount) {
  // The language text is the format; a text that is not one with a single integer
  // (a broken table) must not reach snprintf as a format.
  const std::string format = xlate_string("ids_pdcolorquantize");
  const size_t at = format.find("%d");
  // The text is returned unchanged when it has no %d, or any other percent sign before or after
  // it, a doubled one included. Otherwise the number replaces the two characters: \"To %d bits\"
  // with 8 gives \"To 8 bits\".
  if (at == std::string::npos || format.find('%', at + 2) != std::string::npos ||
      format.find('%') != at)
    return format;
  return format.substr(0, at) + std::to_string(bitCount) + format.substr(at + 2);
}

CRotateDlg::CRotateDlg(ImageSettings& settings, int quality, QWidget* parent)
    : QDialog(parent), settings_(settings), quality_(quality) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Image Rotate"));
  angleEdit_ = new QLineEdit(QStringLiteral("0"));
  angleEdit_->setObjectName(QStringLiteral("1547"));
  qualityBox_ = new QComboBox;
  qualityBox_->setObjectName(QStringLiteral("1051"));
  auto* group = new QGroupBox(QStringLiteral("Angle"));
  auto* cw = new QRadioButton(QStringLiteral("CW"));
  cw->setObjectName(QStringLiteral("1171"));
  auto* ccw = new QRadioButton(QStringLiteral("CCW"));
  ccw->setObjectName(QStringLiteral("1176"));
  auto* grid = new QGridLayout(group);
  auto* degree = new QLabel(QStringLiteral("Degree:"));
  grid->addWidget(degree, 0, 0);
  grid->addWidget(angleEdit_, 0, 1);
  grid->addWidget(cw, 1, 0);
  grid->addWidget(ccw, 1, 1);
  auto* buttons = OkCancelButtons(this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(qualityBox_);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_ROTATE");

  cw->setChecked(true);
  // The row number is used directly as the quality, 0 bilinear and 1 bicubic, so the order of
  // these two items must not change.
  qualityBox_->addItem(xlate_qstring("ids_bilinear"));
  qualityBox_->addItem(xlate_qstring("ids_bicubic"));
  qualityBox_->setCurrentIndex(quality_);
  // OK stays grey until a direction is clicked, although CW is already marked. `clicked` is not
  // emitted by setChecked, but it is emitted when the user clicks the button that is already
  // checked, so CW can be confirmed that way.
  ok_->setEnabled(false);
  connect(cw, &QAbstractButton::clicked, this, [this] {
    direction_ = 1;
    ok_->setEnabled(true);
  });
  connect(ccw, &QAbstractButton::clicked, this, [this] {
    direction_ = -1;
    ok_->setEnabled(true);
  });
  connect(qualityBox_, &QComboBox::currentIndexChanged, this, [this](int index) { quality_ = index; });
}

void CRotateDlg::accept() {
  double angle = 0;
  // Text that is not a number keeps the dialog open with the text selected for retyping, and
  // angle_ keeps its former value.
  if (!ParseDecimalNumber(angleEdit_->text(), &angle)) {
    ShowMessageBox(this, xlate_qstring("ids_inputv"), MessageIcon::Warning);
    angleEdit_->setFocus();
    angleEdit_->selectAll();
    return;
  }
  angle_ = angle;
  QDialog::accept();
  settings_.WriteInt(kRotateTool, "Quality", quality_);
}

// width_ and height_ follow the boxes, while pictureWidth_ and pictureHeight_ keep the size to
// compare with and to reset to. The ratio is height over width, 0.75 for 400 x 300, and 1.0 for a
// zero width to avoid dividing by it.
CScaleDlg::CScaleDlg(ImageSettings& settings, int width, int height, int method, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      ratio_(width > 0 ? double(height) / width : 1.0),
      width_(width),
      height_(height),
      pictureWidth_(width),
      pictureHeight_(height),
      method_(method) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Image Size"));
  widthEdit_ = new QLineEdit;
  widthEdit_->setObjectName(QStringLiteral("1006"));
  heightEdit_ = new QLineEdit;
  heightEdit_->setObjectName(QStringLiteral("1545"));
  constrainBox_ = new QCheckBox(QStringLiteral("Constrain Proportions"));
  constrainBox_->setObjectName(QStringLiteral("1546"));
  methodBox_ = new QComboBox;
  methodBox_->setObjectName(QStringLiteral("1153"));
  auto* reset = new QPushButton(QStringLiteral("Reset"));
  reset->setObjectName(QStringLiteral("1019"));
  // In a dialog a focused push button would otherwise become the default and take the Enter key.
  reset->setAutoDefault(false);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 0);
  grid->addWidget(widthEdit_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 0);
  grid->addWidget(heightEdit_, 1, 1);
  grid->addWidget(constrainBox_, 2, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Scale method")), 3, 0);
  grid->addWidget(methodBox_, 3, 1);
  auto* buttons = OkCancelButtons(this);
  buttons->addButton(reset, QDialogButtonBox::ResetRole);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_SCALE");

  methodBox_->addItem(xlate_qstring("ids_auto") + QStringLiteral(" (") + xlate_qstring("ids_default") +
                          QStringLiteral(")"),
                      0);
  const char* const methods[] = {"ids_bilinear", "ids_bicubic", "ids_interparea", "ids_interplanczos"};
  for (int m = 0; m < 4; ++m) methodBox_->addItem(xlate_qstring(methods[m]), m + 1);
  // Each item carries its method number, which equals its row. The change handler below stores the
  // row as the method, so the two must stay equal when items are added.
  methodBox_->setCurrentIndex(methodBox_->findData(method_));
  for (QLineEdit* box : {widthEdit_, heightEdit_}) {
    box->setMaxLength(5);
    box->setValidator(new QIntValidator(0, 99999, box));  // unsigned, as the box takes only digits
  }
  widthEdit_->setText(QString::number(width_));
  heightEdit_->setText(QString::number(height_));
  constrainBox_->setChecked(constrain_);
  ok_->setEnabled(false);
  // The size handlers are connected once the boxes hold the starting size, and they also return
  // early until initialised_ is set, so filling the boxes neither recalculates a side nor enables
  // OK.
  connect(widthEdit_, &QLineEdit::textChanged, this, &CScaleDlg::OnWidthChanged);
  connect(heightEdit_, &QLineEdit::textChanged, this, &CScaleDlg::OnHeightChanged);
  connect(constrainBox_, &QAbstractButton::clicked, this, &CScaleDlg::OnConstrain);
  connect(reset, &QAbstractButton::clicked, this, &CScaleDlg::OnReset);
  connect(methodBox_, &QComboBox::currentIndexChanged, this, [this](int index) { method_ = index; });
  initialised_ = true;
}

// setText emits textChanged at once, and inChange_ keeps the other box's handler from answering.
// Without it, typing 401 at ratio 0.75 would set the height to 300, and that would write the width
// back as 400 under the user's hands.
void CScaleDlg::WriteOther(QLineEdit* box, int value) {
  inChange_ = true;
  box->setText(QString::number(value));
  inChange_ = false;
}

// A side that is not a number counts as 0 and so differs from the picture: OK is then enabled, and
// accept() is what refuses the size.
void CScaleDlg::EnableOk() { ok_->setEnabled(width_ != pictureWidth_ || height_ != pictureHeight_); }

void CScaleDlg::OnWidthChanged() {
  if (!initialised_ || inChange_) return;
  const bool number = BoxNumber(widthEdit_, &width_);
  if (!number) width_ = 0;
  // The other side follows only a readable number, so emptying the box does not wipe the height.
  // At ratio 0.75 a width of 200 gives 150.
  if (number && constrain_) {
    height_ = OtherSide(width_ * ratio_);
    WriteOther(heightEdit_, height_);
  }
  EnableOk();
}

void CScaleDlg::OnHeightChanged() {
  if (!initialised_ || inChange_) return;
  const bool number = BoxNumber(heightEdit_, &height_);
  if (!number) height_ = 0;
  if (number && constrain_) {
    // The inverse of the width rule, with the fraction cut off: at ratio 0.75 a height of 150
    // gives 200.
    width_ = OtherSide(height_ / ratio_);
    WriteOther(widthEdit_, width_);
  }
  EnableOk();
}

// The flag is the master and the box is set to match it. Switching it on keeps the width and
// derives the height from it, discarding a height typed before; switching it off changes no size.
void CScaleDlg::OnConstrain() {
  constrain_ = !constrain_;
  constrainBox_->setChecked(constrain_);
  if (!constrain_) return;
  height_ = OtherSide(width_ * ratio_);
  WriteOther(heightEdit_, height_);
  ok_->setEnabled(true);
}

void CScaleDlg::OnReset() {
  width_ = pictureWidth_;
  height_ = pictureHeight_;
  // Both boxes go through WriteOther so that neither recalculates the other from the ratio. The
  // constrain setting is left as it is.
  WriteOther(widthEdit_, width_);
  WriteOther(heightEdit_, height_);
  ok_->setEnabled(false);
}

void CScaleDlg::accept() {
  for (QLineEdit* box : {heightEdit_, widthEdit_}) {
    int value = 0;
    // The validator lets 0 and 99999 through, so the real limits are enforced here: 0 and 70000
    // are both refused. The height is checked first and therefore gets the focus when both sides
    // are bad.
    if (!BoxNumber(box, &value) || value < 1 || value > kMaximumSide) {
      ShowMessageBox(this, xlate_qstring("ids_pdinvalidheight"), MessageIcon::Warning);
      box->setFocus();
      box->selectAll();
      return;
    }
    (box == widthEdit_ ? width_ : height_) = value;
  }
  QDialog::accept();
  // Reached only after both sides passed, so a cancelled or refused dialog leaves the stored
  // method alone.
  settings_.WriteInt(kImageScaleTool, "Method", method_);
}

CChannelDlg::CChannelDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Select Color"));
  auto* layout = new QVBoxLayout(this);
  // From the top: red, blue, green, brightness, as the template places them.
  const char* const texts[] = {"Red", "Green", "Blue", "Brightness"};
  // The index fixes the meaning, 0 red, 1 green, 2 blue, 3 brightness, and accept() fills
  // channels_ by the same index. The layout loop below changes only the order on screen.
  for (size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i] = new QCheckBox(QString::fromLatin1(texts[i]));
    boxes_[i]->setObjectName(QString::number(kBoxIds[i]));
  }
  for (const size_t i : {0, 2, 1, 3}) layout->addWidget(boxes_[i]);
  auto* buttons = OkCancelButtons(this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  xlate_dialog(this, "IDD_CHANNEL");
  for (QCheckBox* box : boxes_) {
    box->setChecked(true);
    // At least one channel has to stay selected: clearing the last checked box greys OK, and
    // checking one enables it again. All start checked, so OK needs no initial setting.
    connect(box, &QAbstractButton::clicked, this, [this] {
      ok_->setEnabled(std::any_of(boxes_.begin(), boxes_.end(), [](QCheckBox* b) { return b->isChecked(); }));
    });
  }
}

void CChannelDlg::accept() {
  for (size_t i = 0; i < boxes_.size(); ++i) channels_[i] = boxes_[i]->isChecked();
  QDialog::accept();
}

// Exactly 90, 180 or 270 turns at once without a dialog. Any other angle, 0 included, merely opens
// the dialog, and the angle used is then the one typed there.
int RotateViewImage(kestrix::Dib& slot, void* view, double angle, ImageSettings& settings, QWidget* owner) {
  if (!slot) return 0;
  if (angle == 90 || angle == 180 || angle == 270) {
    if (!kestrix::DibRotate(slot, float(angle), 3)) return 0;
    Record(view, QuarterTurnStepName(int(angle)), slot);
    return 1;
  }
  CRotateDlg dialog(settings, ReadRotateQuality(settings), owner);
  if (dialog.exec() != QDialog::Accepted) return 0;
  const int quality = dialog.Quality();
  if (quality != 0 && quality != 1) return 0;
  // The direction becomes the sign, so 30 counter-clockwise reaches the toolkit as -30. The step
  // name takes the angle without that sign, as its wording already tells the direction.
  if (!kestrix::DibRotate(slot, float(dialog.Direction() * dialog.Angle()), quality)) return 0;
  Record(view, FreeRotationStepName(dialog.Angle(), dialog.Direction()), slot);
  return 1;
}

int ScaleViewImage(kestrix::Dib& slot, void* view, ImageSettings& settings, QWidget* owner) {
  if (!slot) return 0;
  CScaleDlg dialog(settings, int(slot.width()), int(slot.height()), ReadScaleMethod(settings), owner);
  if (dialog.exec() != QDialog::Accepted) return 0;
  // The toolkit's automatic choice is -1; 0 there is nearest neighbour.
  const int method = dialog.Method() == 0 ? -1 : dialog.Method();
  // Only the automatic method is translated; 1 to 4 go to the toolkit as they are. The step is
  // named after the requested size, not the old one.
  if (!kestrix::DibScale(slot, unsigned(dialog.Width()), unsigned(dialog.Height()), method)) return 0;
  Record(view, ImageSizeStepName(dialog.Width(), dialog.Height()), slot);
  return 1;
}

// Changes `slot` only when the whole conversion has succeeded. A deep picture is first brought to
// 24 bits, which already finishes the job if 24 was asked for; a request for 8 takes a second
// conversion from there.
bool QuantizePicture(kestrix::Dib& slot, int bitCount) {
  if (kestrix::DibIsDeep(slot)) {
    kestrix::Dib converted = kestrix::Dib48To24(slot);
    if (!converted) return false;
    if (bitCount != 24 && !kestrix::DibConvertBitCount(converted, bitCount)) return false;
    slot = std::move(converted);
    return true;
  }
  // The conversion may replace the picture before it fails (a palette picture is
  // expanded first): work on a copy so a failure leaves the picture as it was.
  kestrix::Dib converted = slot.clone();
  if (!converted || !kestrix::DibConvertBitCount(converted, bitCount)) return false;
  slot = std::move(converted);
  return true;
}

int QuantizeViewImage(kestrix::Dib& slot, void* view, QWidget* owner) {
  if (!slot) return 0;
  CClrQuantDlg dialog(slot.bitCount(), owner);
  if (dialog.exec() != QDialog::Accepted) return 0;
  // Quantizing comes before recording, so a failed conversion leaves the picture and the history
  // untouched.
  if (!QuantizePicture(slot, dialog.BitCount())) return 0;
  Record(view, QuantizeStepName(dialog.BitCount()), slot);
  return 1;
}
