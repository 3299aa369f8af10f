/*
 * Turns the length of a drawn line and a typed real length into pixels per metre, and passes the
 * result on. SetMeasuredLine takes each new position of the line, and edits of length, unit or
 * name arrive by signal; both end in Recalculate, which runs ComputeCalibration, fills the result
 * field and switches the buttons. OnApply and accept call Recalculate once more before they store
 * anything, so a stored value always comes from the fields as they stand. The end style and the
 * calibration sources are program-wide values kept in function statics, outside any dialog.
 */
#include "view/calibrate_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cfloat>
#include <cmath>
#include <string_view>
#include <utility>

#include "draw_helpers.h"
#include "message_box_sink.h"
#include "shape_geometry.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "svg_bitmap.h"
#include "units_table.h"
#include "view/magnification_dialogs.h"
#include "view/number_text.h"
#include "view/scope_view.h"
#include "xlate.h"
#include "xlate_qt.h"

// Outside the namespace: the resource's initialiser is a global function.
static void InitCalibrationPictures() { Q_INIT_RESOURCE(view_grids); }

namespace kestrix {

namespace {
// The one style value behind the getter and setter below. Every dialog and view shares it, so a
// change made in one dialog shows wherever the ends are painted next.
int& EndPointStyle() {
  static int style = 0;
  return style;
}
}  // namespace

void PaintCalibrationEnds(QPainter& painter, QPoint a, QPoint b, const QRect& picture, int style, int handleHalf) {
  painter.save();
  // Without antialiasing the guides stay whole pixels of pure red instead of blended ones.
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (style == 1) {
    painter.setPen(QPen(QColor(255, 0, 0), 0, Qt::DotLine));
    // Equal y is tested first, so a line of no length (a equal to b) counts as horizontal and gets
    // vertical guides.
    if (a.y() == b.y()) {
      for (QPoint p : {a, b}) painter.drawLine(QPoint(p.x(), picture.top()), QPoint(p.x(), picture.bottom()));
    } else if (a.x() == b.x()) {
      for (QPoint p : {a, b}) painter.drawLine(QPoint(picture.left(), p.y()), QPoint(picture.right(), p.y()));
    } else {
      // The picture rectangle is the clip here, since a perpendicular to a slanted line has no
      // natural end. The last argument picks the end, 0 for a and 1 for b.
      const RectI clip{picture.left(), picture.top(), picture.right(), picture.bottom()};
      DrawPerpendicularGuideGDI(painter, clip, a, b, 0);
      DrawPerpendicularGuideGDI(painter, clip, a, b, 1);
    }
  } else {
    // The squares invert what lies under them.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // An odd side puts the point exactly in the middle: a half of 5 gives 11 pixels, from p - 5 to
    // p + 5.
    const int side = 2 * handleHalf + 1;
    for (QPoint p : {a, b}) {
      painter.fillRect(QRect(p.x() - handleHalf, p.y() - handleHalf, side, 1), Qt::white);
      painter.fillRect(QRect(p.x() - handleHalf, p.y() + handleHalf, side, 1), Qt::white);
      // The columns leave out the first and last row, which the two rows above have inverted
      // already. Inverting a corner twice would bring back its old colour and leave a gap in the
      // square.
      painter.fillRect(QRect(p.x() - handleHalf, p.y() - handleHalf + 1, 1, side - 2), Qt::white);
      painter.fillRect(QRect(p.x() + handleHalf, p.y() - handleHalf + 1, 1, side - 2), Qt::white);
    }
  }
  // Puts back the caller's pen, antialiasing and composition mode; otherwise whatever is painted
  // next would be inverted too.
  painter.restore();
}

int CalibrationEndPointStyle() { return EndPointStyle(); }
// Any value other than 1 becomes 0, so a stray number read from the profile cannot select a style
// that does not exist.
void SetCalibrationEndPointStyle(int style) { EndPointStyle() = style == 1 ? 1 : 0; }

namespace {

// ReadWholeNumber reports success by returning null. Fractions such as "2.5" are accepted, while
// "1mm" is refused because of the text after the number.
bool ReadLength(const QString& text, double& value) { return ReadWholeNumber(text, value) == nullptr; }

// Tells whether the view can take a resolution from this dialog. A null view and live video give
// false, which hides Apply and makes accept leave the view alone.
bool ImageLike(const CScopeView* view) {
  return view && (view->Kind() == kImageKind || view->Kind() == kStitchKind || view->Kind() == kEdfKind);
}

}  // namespace

namespace {
CalibrationSources& Sources() {
  static CalibrationSources sources;
  return sources;
}
}  // namespace

// Replaces the whole set, so a field left out by the caller becomes empty again rather than
// keeping its earlier value.
void SetCalibrationSources(CalibrationSources sources) { Sources() = std::move(sources); }
const CalibrationSources& TheCalibrationSources() { return Sources(); }

CalibrationLine DefaultCalibrationLine(ViewPoint size, ZoomRatio zoom, ViewPoint scroll, ViewPoint client,
                                       ViewPoint topLeft) {
  // Picture pixels per shown pixel: a zoom of 1:2 gives 2, one of 2:1 gives 0.5. A numerator of 0
  // would divide by zero and falls back to 1.
  const double toPicture = zoom.numerator > 0 ? double(zoom.denominator) / zoom.numerator : 1;
  const int shownW = int(size.x / toPicture), shownH = int(size.y / toPicture);
  // Scroll, client and topLeft are in shown pixels, so the sum is made there and scaled last.
  // Scrolled to 500 in a client 300 high at 1:2, y is (500 + 150) * 2 = 1300. Height and width are
  // judged separately, as a picture may overflow the client in one direction only.
  const double y = (shownH > client.y ? scroll.y + client.y / 2.0 : client.y / 2.0 - topLeft.y) * toPicture;
  double x1, x2;
  if (shownW > client.x) {
    x1 = (scroll.x + client.x * 0.1) * toPicture;
    x2 = (scroll.x + client.x * 0.9) * toPicture;
  } else {
    // The full width is visible, so the picture's own size serves directly and needs no scaling.
    x1 = size.x * 0.1;
    x2 = size.x * 0.9;
  }
  return CalibrationLine{x1, y, x2, y};
}

double MeasuredLength(const CalibrationLine& l) { return std::hypot(l.x2 - l.x1, l.y2 - l.y1); }

// The length is checked before the division, and the quotient before the product is accepted. For
// example, 100 pixels over "1" with 1000 units per metre give 100 * 1000 = 100000. A text that is
// not a number leaves without a key, so the result field is blank rather than showing an error.
CalibrationOutcome ComputeCalibration(double pixels, const QString& lengthText, double unitRatio) {
  CalibrationOutcome out;
  double length = 0;
  if (!ReadLength(lengthText, length)) return out;
  if (length < 0) return out.errorKey = "ids_calibratedlgtoosmall", out;
  if (length == 0) return out.errorKey = "ids_calibratedlgtoobig", out;
  const double value = pixels / length;
  const double resolution = value * unitRatio;
  // isnormal refuses zero, infinite and NaN quotients, so a line of no length ends here as well.
  // The limit is that of float although the sums are done in double, and writing it as a negated
  // "less than" also catches NaN.
  if (!std::isnormal(value) || value < 0 || !(resolution < FLT_MAX)) return out.errorKey = "ids_calibratedlgtoobig", out;
  if (!(resolution > FLT_MIN)) return out.errorKey = "ids_calibratedlgtoosmall", out;
  out.resolution = resolution;
  return out;
}

QString FormatCalibrationResult(double pixels, const QString& lengthText, const QString& unitAbbreviation) {
  double length = 0;
  if (!ReadLength(lengthText, length)) length = 0;
  // asprintf reads %s as UTF-8. The temporary from toUtf8 lives until the end of the full
  // expression, long enough for the call.
  return QString::asprintf("%.3f %s, %.3f %s", pixels, xlate_string("ids_calibratedlgpixels"), length,
                           unitAbbreviation.toUtf8().constData());
}

// Builds the widgets, fills them, and connects the signals last, so that filling the fields does
// not yet run Recalculate or write to the profile. The view, table and profile are kept as plain
// pointers that the dialog does not own; each may be null and is tested before use.
CCalibrateDlg::CCalibrateDlg(CScopeView* view, MagnificationTable* table, int objectiveIndex,
                             const QString& objectiveName, const UnitSettings* units, int decimals,
                             ProfileStore* profile, QWidget* parent)
    : QDialog(parent), view_(view), table_(table), objective_(objectiveIndex), decimals_(decimals), profile_(profile) {
  setObjectName(QStringLiteral("IDD_CALIBRATE"));
  setWindowTitle(QStringLiteral("Calibrate"));
  setModal(false);
  name_ = new QComboBox(this);
  name_->setObjectName(QStringLiteral("1147"));
  name_->setEditable(true);
  length_ = new QLineEdit(this);
  length_->setObjectName(QStringLiteral("1041"));
  unit_ = new QComboBox(this);
  unit_->setObjectName(QStringLiteral("1143"));
  pixelField_ = new QLineEdit(this);
  pixelField_->setObjectName(QStringLiteral("1050"));
  pixelField_->setReadOnly(true);
  result_ = new QLineEdit(this);
  result_->setObjectName(QStringLiteral("1057"));
  result_->setReadOnly(true);
  apply_ = new QPushButton(QStringLiteral("Apply"), this);
  apply_->setObjectName(QStringLiteral("1063"));
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("1"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("2"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Magnification"), name_);
  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(length_);
  lengthRow->addWidget(unit_);
  form->addRow(QStringLiteral("Actual Length"), lengthRow);
  form->addRow(QStringLiteral("Pixel"), pixelField_);
  form->addRow(QStringLiteral("Pixel/Meter"), result_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(apply_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  endPoint_ = new QPushButton(QStringLiteral("End Point"), this);
  endPoint_->setObjectName(QStringLiteral("1092"));
  endPointMenu_ = new QMenu(endPoint_);
  endPointMenu_->setObjectName(QStringLiteral("462"));
  // The order matters: the aboutToShow handler compares an action's index with the style, so the
  // normal entry must be 0 and the H entry 1.
  for (const auto& [command, text] : {std::pair{kCmdEndPointNormal, "&Normal"}, std::pair{kCmdEndPointH, "&H Style"}}) {
    QAction* action = endPointMenu_->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::number(command));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, command = command] { OnEndPoint(command); });
  }
  xlate_menu(endPointMenu_);
  // The current style is checked whenever the menu opens.
  connect(endPointMenu_, &QMenu::aboutToShow, this, [this] {
    const QList<QAction*> actions = endPointMenu_->actions();
    for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i == CalibrationEndPointStyle());
  });
  endPoint_->setMenu(endPointMenu_);
  // Position 1 lies between Apply and the stretch, which keeps End Point on the left side.
  buttons->insertWidget(1, endPoint_);
  illustration_ = new QLabel(this);
  illustration_->setObjectName(QStringLiteral("1141"));
  {
    // The static's initialiser registers the picture resource once, at the first dialog, and must
    // run before LoadSvgBitmap asks for a picture.
    static const bool registered = (InitCalibrationPictures(), true);
    (void)registered;
    const int id = std::string_view(xlate_current()) == "hans" ? 479 : 378;
    const QImage picture = LoadSvgBitmap(id, ScaleX(240), ScaleY(140));
    illustration_->setPixmap(QPixmap::fromImage(picture));
    illustration_->setFixedSize(picture.size());
  }
  auto* top = new QHBoxLayout;
  top->addLayout(form);
  top->addWidget(illustration_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  xlate_dialog(this, "IDD_CALIBRATE");
  if (profile) SetCalibrationEndPointStyle(profile->GetProfileInt("Settings", "EndPoint", 0));

  // An objective's name is given and locked. A new magnification offers common names but starts
  // with an empty text, so OK stays disabled until one is entered.
  if (objective_ >= 0) {
    name_->addItem(objectiveName);
    name_->setEnabled(false);
  } else {
    name_->addItems({QStringLiteral("4X"), QStringLiteral("10X"), QStringLiteral("20X"), QStringLiteral("40X"),
                     QStringLiteral("100X")});
    name_->setEditText(QString());
  }
  // Entry 0 is left out and the loop stops at the first unused one, so combo index i stands for
  // unit i + 1. The two vectors grow in step with the combo and are later read by the same index.
  for (int i = 1; units && i < kUnitCount && units->table[size_t(i)].inUse; ++i) {
    const UnitEntry& u = units->table[size_t(i)];
    unit_->addItem(QStringLiteral("%1 (%2)").arg(u.name, u.abbreviation));
    ratios_.push_back(u.ratio);
    abbreviations_.push_back(u.abbreviation);
  }
  int chosen = units && units->CurrentUnit >= 1 ? units->CurrentUnit
                                                : (profile ? profile->GetProfileInt("Settings", "Man2DlgCombo", 4) : 4);
  if (chosen < 1) chosen = 4;
  // A unit number beyond the list picks the last entry. With no units at all this gives -1, no
  // selection, which Recalculate and FormatResultText both handle.
  unit_->setCurrentIndex(std::min(chosen, unit_->count()) - 1);
  ok_->setEnabled(false);
  apply_->setEnabled(false);
  apply_->setVisible(ImageLike(view_));

  // The viewport is repainted on each edit as well, because the view may show text made from these
  // fields.
  const auto changed = [this] {
    Recalculate(nullptr, false);
    if (view_) view_->viewport()->update();
  };
  connect(length_, &QLineEdit::textChanged, this, changed);
  connect(unit_, &QComboBox::currentIndexChanged, this, changed);
  connect(name_, &QComboBox::editTextChanged, this, changed);
  connect(apply_, &QPushButton::clicked, this, &CCalibrateDlg::OnApply);
  connect(ok_, &QPushButton::clicked, this, &CCalibrateDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCalibrateDlg::OnEndPoint(int command) {
  SetCalibrationEndPointStyle(command == kCmdEndPointH ? 1 : 0);
  if (view_) view_->viewport()->update();
  if (profile_) profile_->WriteProfileInt("Settings", "EndPoint", CalibrationEndPointStyle());
}

void CCalibrateDlg::SetMeasuredLine(const CalibrationLine& line) {
  // The count must be set before Recalculate, which reads pixels_ and not the rounded text of the
  // field.
  pixels_ = MeasuredLength(line);
  pixelField_->setText(QString::asprintf("%.3f", pixels_));
  if (view_) view_->viewport()->update();
  Recalculate(nullptr, false);
}

// Returns -1 on failure and then leaves `unit` untouched. While typing it is called with
// focusOnError false, so the cursor is not pulled out of the field being edited; Apply and OK pass
// true.
double CCalibrateDlg::Recalculate(QString* unit, bool focusOnError) {
  const int selected = unit_->currentIndex();
  if (selected < 0) {
    result_->clear();
    if (focusOnError) unit_->setFocus();
    return -1;
  }
  // Stored as a unit number counted from 1, the form the constructor reads back, and stored even
  // when the length turns out to be invalid.
  if (profile_) profile_->WriteProfileInt("Settings", "Man2DlgCombo", selected + 1);
  const CalibrationOutcome outcome = ComputeCalibration(pixels_, length_->text(), ratios_[size_t(selected)]);
  if (outcome.resolution <= 0) {
    result_->setText(outcome.errorKey ? xlate_qstring(outcome.errorKey) : QString());
    if (focusOnError) length_->setFocus();
    ok_->setEnabled(false);
    apply_->setEnabled(false);
    return -1;
  }
  result_->setText(QString::number(outcome.resolution, 'f', std::clamp(decimals_, 0, 6)));
  // OK needs a name to store under, while Apply only touches the picture and needs just a valid
  // result.
  ok_->setEnabled(!name_->currentText().trimmed().isEmpty());
  apply_->setEnabled(true);
  if (unit) *unit = abbreviations_[size_t(selected)];
  return outcome.resolution;
}

QString CCalibrateDlg::FormatResultText() const {
  const int selected = unit_->currentIndex();
  if (selected < 0) return QString();
  return FormatCalibrationResult(pixels_, length_->text(), abbreviations_[size_t(selected)]);
}

void CCalibrateDlg::OnApply() {
  const double resolution = Recalculate(nullptr, true);
  if (resolution > 0 && ImageLike(view_)) {
    view_->SetResolution(resolution);
    view_->UpdateImageLayout(2);
  }
}

void CCalibrateDlg::accept() {
  QString name;
  if (objective_ < 0) {
    // The name is checked in its normalised form, so "40" is looked up and stored as "40X". An
    // empty or overlong name is reported before the table is searched.
    name = GetMagnificationName(name_->currentText());
    const char* key = name.isEmpty() || name.size() > 31 ? "ids_calibratedlgmagnification"
                      : table_ && MagnificationNameExists(*table_, name.toStdU16String())
                          ? "ids_calibratedlgmagnificationexists"
                          : nullptr;
    if (key) {
      // The message box runs its own event loop, in which other code may try to close the views'
      // dialogs. The flag covers just that time, so that `this` still exists when the call
      // returns.
      keepOpen_ = true;
      ShowMessageBox(this, xlate_qformat(key, name), MessageIcon::Error);
      keepOpen_ = false;
      name_->setFocus();
      return;
    }
  }
  QString unit;
  const double resolution = Recalculate(&unit, true);
  if (resolution <= 0) return;
  if (objective_ < 0) {
    // A full table takes no more entries; the picture is still calibrated.
    if (table_ && table_->Count() < kMagnificationRecords) {
      // Count() is the index of the first free entry, so Set appends. The entry and `current` are
      // both in place before the callback runs, as its receiver may read the table.
      const int index = table_->Count();
      table_->Set(index, name.toStdU16String(), resolution, unit.toStdU16String());
      table_->current = index;
      if (magnificationStored) magnificationStored();
    }
  } else if (objectiveCalibrated) {
    objectiveCalibrated(resolution, unit);
  }
  if (ImageLike(view_)) {
    view_->SetResolution(resolution);
    view_->UpdateImageLayout(2);
  }
  // Comes last, after everything is stored; the early returns above leave the dialog open for a
  // correction.
  QDialog::accept();
}

}  // namespace kestrix
