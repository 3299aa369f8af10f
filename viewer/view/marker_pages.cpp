/*
 * Two Qt pages, and the sheet that holds them, edit the capture engine's marker and text overlay
 * records. A page reads its record in the constructor, fills its controls before connecting their
 * signals, and keeps the record as the base for later edits. A change to a control emits Modified,
 * which enables the sheet's Apply button. On Apply or OK, ReadRecord lays the control values over
 * the kept record, the result goes to the engine, and the notice is called last. Combo box
 * positions stand for stored numbers, so item lists, layout table and clamps must change together.
 */
#include "view/marker_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "vgrab/vgrab.h"
#include "win/clock.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

// Calling an empty std::function throws std::bad_function_call, so an empty notice is skipped here
// and the pages need no check of their own.
void TellLiveFrame(const MarkerChangedNotice& notice, int what) {
  if (notice) notice(what);
}

constexpr const char* kCrossWidth = "ids_markercrosswidth";
constexpr const char* kCrossHeight = "ids_markercrossheight";
constexpr const char* kRectWidth = "ids_markerrectwidth";
constexpr const char* kRectHeight = "ids_markerrectheight";
constexpr const char* kRadius = "ids_markerradius";

// Indexed by marker type, in the same order as the items of the page's type box. Label slot i
// belongs to record field value(i+1), so one quantity can live in different fields: the rectangle
// width is value1 for type 2 but value3 for type 4, and the radius is value1 for type 3 but value3
// for type 5. Slots without a label are null pointers.
constexpr MarkerTypeLayout kLayouts[] = {
    {.icon = 0, .valueLabels = {}, .offsets = false, .rotation = false},
    {.icon = 226, .valueLabels = {kCrossWidth, kCrossHeight}, .offsets = true, .rotation = true},
    {.icon = 229, .valueLabels = {kRectWidth, kRectHeight}, .offsets = true, .rotation = true},
    {.icon = 225, .valueLabels = {kRadius}, .offsets = true, .rotation = false},
    {.icon = 228, .valueLabels = {kCrossWidth, kCrossHeight, kRectWidth, kRectHeight}, .offsets = true, .rotation = true},
    {.icon = 227, .valueLabels = {kCrossWidth, kCrossHeight, kRadius}, .offsets = true, .rotation = true},
};

// The type's picture: the shapes the engine draws, in the marker's default red.
QPixmap MarkerIcon(int type) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  // Type 0, or -1 from a combo box without a selection, gives a fully transparent picture rather
  // than a null one.
  if (type <= 0) return pixmap;
  QPainter p(&pixmap);
  p.setPen(QPen(Qt::red, 2));
  // Types 4 and 5 combine the cross with a rectangle or circle. Their inner shape is drawn smaller
  // than when it stands alone: 14 by 14 instead of 22 by 16, and radius 8 instead of 12.
  const bool cross = type == 1 || type == 4 || type == 5;
  if (cross) {
    p.drawLine(16, 3, 16, 29);
    p.drawLine(3, 16, 29, 16);
  }
  if (type == 2 || type == 4) p.drawRect(type == 2 ? QRect(5, 8, 22, 16) : QRect(9, 9, 14, 14));
  if (type == 3 || type == 5) p.drawEllipse(QPoint(16, 16), type == 3 ? 12 : 8, type == 3 ? 12 : 8);
  return pixmap;
}

// The range is set here, before a caller sets the value, because QSpinBox clamps a value to its
// range, which is 0 to 99 by default. With the order reversed, a stored offset of -5 would become
// 0.
QSpinBox* NumberBox(QWidget* parent, int id, int minimum, int maximum) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::number(id));
  box->setRange(minimum, maximum);
  return box;
}

QLabel* Label(QWidget* parent, int id, const QString& text) {
  auto* label = new QLabel(text, parent);
  if (id != 0) label->setObjectName(QString::number(id));
  return label;
}

// Items take their index from the order of the keys, and the pages store that index (or index +
// 1), so reordering keys changes what a stored number means. The id becomes the object name. Ids
// are unique only within a page: 1143 is the type box on one page and the position box on the
// other, so look a control up from its page, not from the sheet.
QComboBox* ChoiceBox(QWidget* parent, int id, std::initializer_list<const char*> keys) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::number(id));
  for (const char* key : keys) box->addItem(xlate_qstring(key));
  return box;
}

// Colours keep red in the low byte: 0x0000FF is red, 0xFF0000 is blue. The automatic colour is
// handed to the button apart from the current one, which comes from the record.
CColorButton* ColourButton(QWidget* parent, int id, uint32_t automatic, uint32_t colour) {
  auto* button = new CColorButton(automatic, parent);
  button->setObjectName(QString::number(id));
  button->SetColor(colour);
  return button;
}

// Shared by the font size and scale size boxes. Its seven entries are the reason both indexes are
// clamped to 0 to 6.
constexpr std::initializer_list<const char*> kSizeKeys = {"ids_smallest", "ids_smaller", "ids_small", "ids_medium",
                                                          "ids_large",    "ids_larger",  "ids_largest"};

// "%s (%s: %s)" and its time form, each composed in at most 256 characters.
QString DateItem(const char* key, const QString& date, const win::LocalTime* time) {
  QString text = xlate_qstring(key) + QStringLiteral(" (") + xlate_qstring("ids_sample") + QStringLiteral(": ") + date;
  if (time) text += QString::asprintf(" %02d:%02d:%02d", time->hour, time->minute, time->second);
  // The cut comes after the closing bracket is added, so an overlong text loses its end, bracket
  // included, and stays within 255 characters.
  return (text + QLatin1Char(')')).left(255);
}

// The date list's entries, each with its type as data, sampled on `day`.
void FillDateList(QComboBox* list, const QDate& day, const win::LocalTime& now, const QLocale& locale) {
  // Each date is cut to 127 characters before it is composed, which leaves room for the caption,
  // the sample word and the time within DateItem's limit.
  const QString shortDate = locale.toString(day, QLocale::ShortFormat).left(127);
  const QString longDate = locale.toString(day, QLocale::LongFormat).left(127);
  const QString iso = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
  // List order differs from type order: items 0 to 5 carry types 0, 4, 5, 1, 2, 3, the sequence in
  // kMarkerDateOrder. Code must therefore go through the item data and never take the index for
  // the type.
  list->addItem(xlate_qstring("ids_overlaydatenone"), 0);
  list->addItem(DateItem("ids_overlaydateshort", shortDate, nullptr), 4);
  list->addItem(DateItem("ids_overlaydatelong", longDate, nullptr), 5);
  list->addItem(DateItem("ids_overlaydatetshort", shortDate, &now), 1);
  list->addItem(DateItem("ids_overlaydatetlong", longDate, &now), 2);
  list->addItem(DateItem("ids_overlaydate1", iso, &now), 3);
}

// The day of a leap year whose long and short forms draw widest: every month and
// weekday name occurs in it.
QDate WidestDate(const QFontMetrics& metrics, const QLocale& locale) {
  QDate widest(2024, 1, 1);
  // Starting at -1 makes 1 January count as the first candidate even if its text has no width. The
  // strict comparison below keeps the earliest day when several are equally wide.
  int widestAdvance = -1;
  // Walks all 366 days and measures both forms of each in the given font and locale; the loop ends
  // when the day reaches 2025.
  for (QDate day = widest; day.year() == 2024; day = day.addDays(1)) {
    const int advance = std::max(metrics.horizontalAdvance(locale.toString(day, QLocale::LongFormat)),
                                 metrics.horizontalAdvance(locale.toString(day, QLocale::ShortFormat)));
    if (advance > widestAdvance) widest = day, widestAdvance = advance;
  }
  return widest;
}

}  // namespace

// The clamp keeps the table lookup in bounds: -1, a combo box's index without a selection, gives
// the "no marker" row, and anything above 5 gives the last row.
const MarkerTypeLayout& MarkerLayoutOf(int type) { return kLayouts[std::clamp(type, 0, 5)]; }

// ---- The marker page ----

CMarkerGeoPage::CMarkerGeoPage(MarkerChangedNotice notice, QWidget* parent)
    : QWidget(parent), notice_(std::move(notice)) {
  setObjectName(QStringLiteral("IDD_MARKERGEO"));
  setWindowTitle(xlate_qstring("ids_markergeo"));
  marker_get_geo(&record_);
  type_ = ChoiceBox(this, 1143,
                    {"ids_marker", "ids_markercross", "ids_rect", "ids_markercircle", "ids_markercr", "ids_markercc"});
  constexpr int kValueIds[] = {1077, 1084, 1090, 1094};
  constexpr int kValueLabelIds[] = {1078, 1085, 1091, 1095};
  const int32_t stored[] = {record_.value1, record_.value2, record_.value3, record_.value4};
  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, 1142, QStringLiteral("Type:")), 0, 0);
  grid->addWidget(type_, 0, 1, 1, 3);
  for (size_t i = 0; i < 4; ++i) {
    // Stored values outside 1 to 100 are pulled to the nearest limit when shown. No signal is
    // connected yet, so this does not mark the page modified.
    values_[i] = NumberBox(this, kValueIds[i], 1, 100);
    values_[i]->setValue(stored[i]);
    valueLabels_[i] = Label(this, kValueLabelIds[i], {});
    // Two label and box pairs fill each grid row: i = 0 and 1 go to row 1, i = 2 and 3 to row 2,
    // with the label in column 0 or 2 and its box to the right. The label texts are left to
    // LayOut, since they depend on the type.
    grid->addWidget(valueLabels_[i], 1 + int(i) / 2, (int(i) % 2) * 2);
    grid->addWidget(values_[i], 1 + int(i) / 2, (int(i) % 2) * 2 + 1);
  }
  x_ = NumberBox(this, 1275, -50, 50);
  y_ = NumberBox(this, 1279, -50, 50);
  x_->setValue(record_.x);
  y_->setValue(record_.y);
  xLabel_ = Label(this, 1276, xlate_qstring("ids_markerx"));
  yLabel_ = Label(this, 1280, xlate_qstring("ids_markery"));
  grid->addWidget(xLabel_, 3, 0);
  grid->addWidget(x_, 3, 1);
  grid->addWidget(yLabel_, 3, 2);
  grid->addWidget(y_, 3, 3);
  rotation_ = NumberBox(this, 1298, 0, 360);
  // The record holds rotation in thousandths of the box's unit: 30000 shows as 30. ReadRecord
  // multiplies by 1000 on the way back.
  rotation_->setValue(record_.rotation / 1000);
  rotationLabel_ = Label(this, 1299, QStringLiteral("Rotation:"));
  grid->addWidget(rotationLabel_, 4, 0);
  grid->addWidget(rotation_, 4, 1);
  // Red is the automatic colour.
  colour_ = ColourButton(this, 1071, 0x0000FF, record_.colour);
  grid->addWidget(Label(this, 1072, QStringLiteral("Color:")), 5, 0);
  grid->addWidget(colour_, 5, 1);
  scale_ = new QCheckBox(QStringLiteral("Show the graduated scale"), this);
  scale_->setObjectName(QStringLiteral("1059"));
  // Bit 0 of the flags is the graduated scale; the other bits have no control here and ReadRecord
  // passes them through.
  scale_->setChecked(record_.flags & 1);
  grid->addWidget(scale_, 6, 0, 1, 4);
  icon_ = Label(this, 1126, {});
  icon_->setFixedSize(32, 32);
  auto* column = new QVBoxLayout;
  column->addLayout(grid);
  column->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addLayout(column, 1);
  top->addWidget(icon_, 0, Qt::AlignTop);
  xlate_dialog(this, "IDD_MARKERGEO");
  // The index is set before the type box is connected, so LayOut has to be called by hand for the
  // first display, and opening the page emits no Modified.
  type_->setCurrentIndex(std::clamp(record_.type, 0, 5));
  LayOut();
  // LayOut runs first, so a receiver of Modified finds the page already arranged for the new type.
  connect(type_, &QComboBox::currentIndexChanged, this, [this] {
    LayOut();
    emit Modified();
  });
  for (QSpinBox* box : {values_[0], values_[1], values_[2], values_[3], x_, y_, rotation_})
    connect(box, &QSpinBox::valueChanged, this, &CMarkerGeoPage::Modified);
  connect(colour_, &CColorButton::colourChanged, this, &CMarkerGeoPage::Modified);
  connect(scale_, &QCheckBox::toggled, this, &CMarkerGeoPage::Modified);
}

// Arranges the page for the selected type and is run again on each type change. The value boxes
// are refilled from record_, the last loaded or applied record, so numbers typed but not applied
// are replaced when the type changes. Offsets, colour, rotation and the scale box keep what the
// user entered.
void CMarkerGeoPage::LayOut() {
  const MarkerTypeLayout& layout = MarkerLayoutOf(type_->currentIndex());
  const int32_t stored[] = {record_.value1, record_.value2, record_.value3, record_.value4};
  for (size_t i = 0; i < 4; ++i) {
    const char* key = layout.valueLabels[i];
    values_[i]->setVisible(key != nullptr);
    valueLabels_[i]->setVisible(key != nullptr);
    valueLabels_[i]->setText(key ? xlate_qstring(key) : QString());
    // An unused value's edit is emptied; a used one shows the record's value.
    if (key) {
      // Setting the value also brings back the text of a box that was emptied for an earlier type,
      // even when the number itself is unchanged.
      values_[i]->setValue(stored[i]);
    } else {
      // Only the displayed text is removed; the box still holds its last number. ReadRecord
      // therefore decides by the layout's labels, not by the box, whether a value counts.
      values_[i]->clear();
    }
  }
  // Offsets and colour stay visible and are merely greyed out, which happens for type 0 alone.
  // Rotation is hidden instead, for types 0 and 3.
  for (QWidget* w : std::initializer_list<QWidget*>{x_, y_, xLabel_, yLabel_, colour_})
    w->setEnabled(layout.offsets);
  rotation_->setVisible(layout.rotation);
  rotationLabel_->setVisible(layout.rotation);
  icon_->setPixmap(MarkerIcon(type_->currentIndex()));
  // The resource number is kept as a dynamic property because the pixmap is painted, not loaded,
  // and so carries no id that could be read back.
  icon_->setProperty("resource", layout.icon);
}

// Starts from a copy of record_ so that whatever is not overwritten survives. For type 3 only
// value1 is taken from its box, and value2 to value4 keep the record's numbers. Colour, rotation
// and the scale flag are read for every type, even when their control is hidden or disabled.
VgrabMarkerGeo CMarkerGeoPage::ReadRecord() const {
  VgrabMarkerGeo record = record_;
  record.type = std::clamp(type_->currentIndex(), 0, 5);
  const MarkerTypeLayout& layout = MarkerLayoutOf(record.type);
  int32_t* fields[] = {&record.value1, &record.value2, &record.value3, &record.value4};
  for (size_t i = 0; i < 4; ++i)
    if (layout.valueLabels[i]) *fields[i] = values_[i]->value();
  if (layout.offsets) {
    record.x = x_->value();
    record.y = y_->value();
  }
  record.colour = colour_->GetColor();
  record.rotation = rotation_->value() * 1000;
  // Changes bit 0 alone: flags of 6 become 7 when the box is checked and return to 6 when it is
  // cleared.
  record.flags = scale_->isChecked() ? (record.flags | 1) : (record.flags & ~1);
  return record;
}

// The new record becomes the base for later edits and type changes. It is stored in the engine
// before the notice goes out, so a receiver that reads the engine gets the new values.
void CMarkerGeoPage::OnApply() {
  record_ = ReadRecord();
  marker_set_geo(&record_);
  TellLiveFrame(notice_, kMarkerGeometryChanged);
}

// ---- The text page ----

CMarkerTxtPage::CMarkerTxtPage(Edition edition, MarkerChangedNotice notice, QWidget* parent)
    : QWidget(parent), edition_(edition), notice_(std::move(notice)) {
  const bool astro = edition == Edition::kAstronomy;
  setObjectName(QStringLiteral("IDD_MARKERTXT"));
  setWindowTitle(xlate_qstring(astro ? "ids_video" : "ids_markertxt"));
  marker_get_txt(&record_);
  position_ = ChoiceBox(this, 1143, {"ids_lefttop", "ids_righttop", "ids_leftbottom", "ids_rightbottom"});
  fontSize_ = ChoiceBox(this, 1147, kSizeKeys);
  background_ = ChoiceBox(this, 1152, {"ids_overlaybgtrans", "ids_black", "ids_white"});
  weight_ = ChoiceBox(this, 1156, {"ids_fontweightnormal", "ids_fontweightbold", "ids_fontweightheavy"});
  date_ = new QComboBox(this);
  date_->setObjectName(QStringLiteral("1160"));
  // The time is taken once, when the page is built, so the samples in the date list do not advance
  // while the page stays open.
  const win::LocalTime now = win::ToLocalTime(win::SystemTicks());
  const QLocale locale;
  // Sized for the widest date of a year first, so the page (and the sheet round it)
  // keeps one width whatever today's month and weekday names are.
  FillDateList(date_, WidestDate(date_->fontMetrics(), locale), now, locale);
  // The width must be taken while the widest samples are in the list; after the refill with
  // today's date the minimum remains.
  date_->setMinimumWidth(date_->sizeHint().width());
  date_->clear();
  FillDateList(date_, QDate(now.year, now.month, now.day), now, locale);
  // Created on the page because its place depends on the edition: the scale group, or the date
  // group when there is no scale group. Adding it to that group's layout gives it its final
  // parent.
  showMagnification_ = new QCheckBox(QStringLiteral("Show magnification"), this);
  showMagnification_->setObjectName(QStringLiteral("1172"));
  showClarity_ = new QCheckBox(QStringLiteral("Show"), this);
  showClarity_->setObjectName(QStringLiteral("1066"));
  dateColour_ = ColourButton(this, 1099, 0x00FF00, record_.date_colour);
  clarityColour_ = ColourButton(this, 1128, 0xFF0000, record_.clarity_colour);

  auto* text = new QGroupBox(QStringLiteral("Text"), this);
  text->setObjectName(QStringLiteral("1141"));
  auto* textForm = new QGridLayout(text);
  textForm->addWidget(Label(text, 1144, QStringLiteral("Position:")), 0, 0);
  textForm->addWidget(position_, 0, 1);
  textForm->addWidget(Label(text, 1148, QStringLiteral("Font size:")), 1, 0);
  textForm->addWidget(fontSize_, 1, 1);
  textForm->addWidget(Label(text, 1157, QStringLiteral("Font weight:")), 2, 0);
  textForm->addWidget(weight_, 2, 1);
  textForm->addWidget(Label(text, 1153, QStringLiteral("Background:")), 3, 0);
  textForm->addWidget(background_, 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  // For the astronomy edition showScale_, scaleSize_ and scaleColour_ stay null, so each later use
  // has to test the pointer or the edition.
  if (!astro) {
    auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
    scale->setObjectName(QStringLiteral("1689"));
    showScale_ = new QCheckBox(QStringLiteral("Show"), scale);
    showScale_->setObjectName(QStringLiteral("1059"));
    scaleSize_ = ChoiceBox(scale, 1690, kSizeKeys);
    scaleColour_ = ColourButton(scale, 1297, 0x00FFFF, record_.scale_colour);
    auto* form = new QGridLayout(scale);
    form->addWidget(showScale_, 0, 0);
    form->addWidget(showMagnification_, 0, 1);
    form->addWidget(Label(scale, 1691, QStringLiteral("Size:")), 1, 0);
    form->addWidget(scaleSize_, 1, 1);
    form->addWidget(Label(scale, 1296, QStringLiteral("Color:")), 2, 0);
    form->addWidget(scaleColour_, 2, 1);
    layout->addWidget(scale);
  }
  auto* date = new QGroupBox(QStringLiteral("Date and time"), this);
  date->setObjectName(QStringLiteral("1161"));
  auto* dateForm = new QGridLayout(date);
  dateForm->addWidget(date_, 0, 0, 1, 2);
  dateForm->addWidget(Label(date, 1098, QStringLiteral("Color:")), 1, 0);
  dateForm->addWidget(dateColour_, 1, 1);
  if (astro) dateForm->addWidget(showMagnification_, 2, 0, 1, 2);
  layout->addWidget(date);
  auto* clarity = new QGroupBox(QStringLiteral("Clarity factor"), this);
  clarity->setObjectName(QStringLiteral("1065"));
  auto* clarityForm = new QGridLayout(clarity);
  clarityForm->addWidget(showClarity_, 0, 0);
  clarityForm->addWidget(Label(clarity, 1127, QStringLiteral("Color:")), 1, 0);
  clarityForm->addWidget(clarityColour_, 1, 1);
  layout->addWidget(clarity);
  layout->addStretch();
  xlate_dialog(this, "IDD_MARKERTXT");

  // Stored positions count from 1 and list positions from 0: a stored 3 selects index 2, and
  // ReadRecord adds the 1 again.
  position_->setCurrentIndex(std::clamp(record_.position - 1, 0, 3));
  fontSize_->setCurrentIndex(std::clamp(record_.font_size, 0, 6));
  background_->setCurrentIndex(std::clamp(record_.background, 0, 2));
  weight_->setCurrentIndex(std::clamp(record_.font_weight, 0, 2));
  // The items are not in type order: the stored type is found by its item.
  date_->setCurrentIndex(std::max(0, date_->findData(std::clamp(record_.date_type, 0, 5))));
  showMagnification_->setChecked(record_.show_magnification != 0);
  showClarity_->setChecked(record_.show_clarity != 0);
  if (showScale_) {
    showScale_->setChecked(record_.show_scale != 0);
    scaleSize_->setCurrentIndex(std::clamp(record_.scale_size, 0, 6));
  }
  // Sets the enabled states for the loaded values, since the signals that call Follow are
  // connected only below.
  Follow();

  for (QComboBox* box : {position_, fontSize_, background_, weight_})
    connect(box, &QComboBox::currentIndexChanged, this, &CMarkerTxtPage::Modified);
  connect(date_, &QComboBox::currentIndexChanged, this, [this] {
    Follow();
    emit Modified();
  });
  // These two boxes switch other controls on and off, so they go through Follow before Modified.
  // The null check covers the edition without a scale box.
  for (QCheckBox* box : {showScale_, showClarity_}) {
    if (!box) continue;
    connect(box, &QCheckBox::toggled, this, [this] {
      Follow();
      emit Modified();
    });
  }
  connect(showMagnification_, &QCheckBox::toggled, this, &CMarkerTxtPage::Modified);
  if (scaleSize_) connect(scaleSize_, &QComboBox::currentIndexChanged, this, &CMarkerTxtPage::Modified);
  for (CColorButton* b : {scaleColour_, dateColour_, clarityColour_})
    if (b) connect(b, &CColorButton::colourChanged, this, &CMarkerTxtPage::Modified);
}

// Derives the enabled states from the controls alone, so it can be called at any time and
// repeatedly. Without a scale box, magnification is left alone and stays enabled. Disabled
// controls keep their values, and ReadRecord still reads them.
void CMarkerTxtPage::Follow() {
  if (showScale_) {
    const bool scale = showScale_->isChecked();
    showMagnification_->setEnabled(scale);
    scaleColour_->setEnabled(scale);
    scaleSize_->setEnabled(scale);
  }
  dateColour_->setEnabled(date_->currentData().toInt() != 0);
  clarityColour_->setEnabled(showClarity_->isChecked());
}

// Clamping also covers a combo box without a selection: index -1 gives position 1 and 0 for the
// sizes, background and weight.
VgrabMarkerTxt CMarkerTxtPage::ReadRecord() const {
  VgrabMarkerTxt r = record_;
  r.position = std::clamp(position_->currentIndex() + 1, 1, 4);
  r.font_size = std::clamp(fontSize_->currentIndex(), 0, 6);
  r.background = std::clamp(background_->currentIndex(), 0, 2);
  r.font_weight = std::clamp(weight_->currentIndex(), 0, 2);
  r.date_type = std::clamp(date_->currentData().toInt(), 0, 5);
  r.date_colour = dateColour_->GetColor();
  r.clarity_colour = clarityColour_->GetColor();
  if (edition_ == Edition::kAstronomy) {
    // The astronomy edition forces the scale off even if the loaded record had it on, while
    // scale_colour and scale_size pass through from record_.
    r.show_scale = 0;
  } else {
    r.scale_colour = scaleColour_->GetColor();
    r.show_scale = showScale_->isChecked() ? 1 : 0;
    r.scale_size = std::clamp(scaleSize_->currentIndex(), 0, 6);
  }
  r.show_clarity = showClarity_->isChecked() ? 1 : 0;
  r.show_magnification = showMagnification_->isChecked() ? 1 : 0;
  return r;
}

// Same order as on the marker page: keep the record, store it in the engine, then give notice.
void CMarkerTxtPage::OnApply() {
  record_ = ReadRecord();
  marker_set_txt(&record_);
  TellLiveFrame(notice_, kMarkerTextChanged);
}

// ---- The sheet ----

int OverlayNavigationWidth(int widestCaption, int dpi) {
  const int minimum = 64 * dpi / 96;
  const int maximum = 256 * dpi / 96;
  return std::clamp(widestCaption, minimum, maximum) + 8 * dpi / 96 + 20;
}

CVideoOverlaySheet::CVideoOverlaySheet(Edition edition, MarkerChangedNotice notice, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(xlate_qstring("ids_videooverlay"));
  text_ = new CMarkerTxtPage(edition, notice, this);
  marker_ = new CMarkerGeoPage(notice, this);
  navigation_ = new QListWidget(this);
  stack_ = new QStackedWidget(this);
  // Captions are measured in the parent's font when there is a parent, otherwise in the sheet's
  // own.
  const QFontMetrics metrics(parent ? parent->font() : font());
  int widest = 0;
  // List rows and stacked pages are added in the same loop, so row i belongs to page i; the row
  // signal is connected straight to the stack's index and depends on this.
  for (QWidget* page : std::initializer_list<QWidget*>{text_, marker_}) {
    navigation_->addItem(page->windowTitle());
    stack_->addWidget(page);
    widest = std::max(widest, metrics.horizontalAdvance(page->windowTitle()));
  }
  navigation_->setFixedWidth(OverlayNavigationWidth(widest, logicalDpiY()));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
  // Apply starts disabled and is enabled by the first Modified from either page. The pages fill
  // their controls before connecting them, so building the sheet does not enable it.
  apply->setEnabled(false);
  connect(text_, &CMarkerTxtPage::Modified, apply, [apply] { apply->setEnabled(true); });
  connect(marker_, &CMarkerGeoPage::Modified, apply, [apply] { apply->setEnabled(true); });
  // Applying reads the controls without changing them, so no Modified arrives to undo the
  // disabling that follows. Cancel later closes the sheet but does not take back what was applied
  // here.
  connect(apply, &QPushButton::clicked, this, [this, apply] {
    ApplyAll();
    apply->setEnabled(false);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &CVideoOverlaySheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(navigation_, &QListWidget::currentRowChanged, stack_, &QStackedWidget::setCurrentIndex);
  navigation_->setCurrentRow(0);
  auto* body = new QHBoxLayout;
  body->addWidget(navigation_);
  body->addWidget(stack_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
}

// Both pages are written and both notices sent, even if only one page was edited.
void CVideoOverlaySheet::ApplyAll() {
  text_->OnApply();
  marker_->OnApply();
}

// OK applies whether or not anything was modified, and does so before the base class closes the
// dialog with the result Accepted.
void CVideoOverlaySheet::accept() {
  ApplyAll();
  QDialog::accept();
}

}  // namespace kestrix
