/*
 * Builds the wizard's pages in code and moves values between their widgets, the sheet's public
 * fields and the profile. The sheet's constructor loads the stored values first, because the pages
 * read them through their reference to the sheet, some as early as their own constructors. The
 * method then picks the path: 0 and 1 lead through the gain sliders to the alignment page, 2 goes
 * to the reference page, which ends the wizard. Pages store their values when they are left, and
 * the method and gain pages do so on Back too, unless a cancel is unwinding the wizard.
 */
#include "edf_wizard.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <utility>

#include "foundation/profile_store.h"
#include "foundation/screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr const char* kEdfSection = "EDF";
constexpr const char* kPydSection = "EdfPyd";
constexpr const char* kAlignSection = "EdfAlign";
// Applied when gains are read from the profile and again when they are stored, so a hand-edited
// profile value cannot leave the slider range.
constexpr int kGainMin = 10, kGainMax = 240;

void Place(QWidget* w, int x, int y, int width, int height) {
  w->setGeometry(ScaleX(x), ScaleY(y), ScaleX(width), ScaleY(height));
}

QLabel* AddLabel(QWidget* page, int id, const QString& text, int x, int y, int width, int height) {
  auto* label = new QLabel(text, page);
  // The decimal id as object name is what findChild looks up later; id 0 marks a plain caption
  // that no code needs to find.
  if (id != 0) label->setObjectName(QString::number(id));
  label->setWordWrap(true);
  Place(label, x, y, width, height);
  return label;
}

QSlider* AddSlider(QWidget* page, int id, int x, int y, int width) {
  auto* slider = new QSlider(Qt::Horizontal, page);
  slider->setObjectName(QString::number(id));
  Place(slider, x, y, width, 20);
  return slider;
}

QString AngleText(int tenths) {
  return QString::asprintf("%.1f", tenths / 10.0) + xlate_qstring("ids_anglesym1");
}

}  // namespace

// Integer arithmetic in two linear halves that meet at 101: position 1 gives 100 / 100 = 1, 101
// gives 1000 / 100 = 10, and 201 gives 1000 / 10 = 100. The lower half spends about eleven
// positions on each tenth of a degree, the upper half about one, which makes small angles easier
// to set.
int EdfAngleOfPositionUnchecked(int p) { return p <= 101 ? (9 * p + 91) / 100 : (9 * p - 809) / 10; }

int EdfAngleOfPosition(int p) {
  if (p < 1 || p > 201) return 10;
  const int angle = EdfAngleOfPositionUnchecked(p);
  return angle < 1 || angle > 100 ? 10 : angle;
}

// The ends and the joint land exactly: 1 gives 9 / 9 = 1, 10 gives 909 / 9 = 101, and 100 gives
// 900 / 9 + 101 = 201.
int EdfPositionOfAngle(int w) { return w <= 10 ? (100 * w - 91) / 9 : 10 * (w - 10) / 9 + 101; }

// ---- method ----

CEdfMethodPage::CEdfMethodPage(CEdfPropertySheet& sheet) : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(sheet.MethodId()));
  setTitle(xlate_qstring("ids_edfmethod"));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QString::number(kCombo));
  Place(combo_, 8, 8, 200, 22);
  for (const char* key : {"ids_edfc", "ids_edfw", "ids_edff"}) combo_->addItem(xlate_qstring(key));
  combo_->setCurrentIndex(sheet.method);
  AddLabel(this, kDescription, xlate_qstring("ids_edfmdesc"), 8, 40, 300, 120);
  xlate_dialog(this, "IDD_EDF_METHOD");
  setTitle(xlate_qstring("ids_edfmethod"));
  // Connected after the stored method was selected, so only later changes arrive here. The sheet
  // learns the choice at once, not just when the page is left.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] { sheet_.method = combo_->currentIndex(); });
}

// Asks the combo box itself, so the path follows the current selection even before the page is
// left.
int CEdfMethodPage::nextId() const { return combo_->currentIndex() == 2 ? sheet_.FmId() : sheet_.PydId(); }

void CEdfMethodPage::Leave() {
  // An empty selection has index -1 and is stored as 0.
  sheet_.method = std::clamp(combo_->currentIndex(), 0, 2);
  sheet_.profile().WriteProfileInt(kEdfSection, "Method", sheet_.method);
}

bool CEdfMethodPage::validatePage() {
  Leave();
  return true;
}

void CEdfMethodPage::cleanupPage() {
  if (!sheet_.Cancelling()) Leave();
}

// ---- pyramid parameters ----

CEdfPydPage::CEdfPydPage(CEdfPropertySheet& sheet) : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(sheet.PydId()));
  setTitle(xlate_qstring("ids_options"));
  const struct {
    int slider, value;
    const char* text;
  } kRows[] = {{kDetail, 1141, "Detail Clarity:"},
               {kTotal, 1177, "Total Brightness:"},
               {kBackground, 1182, "Background Brightness:"}};
  int y = 8;
  for (const auto& row : kRows) {
    // Wide enough for "Background Brightness:" on one line in the default font.
    AddLabel(this, 0, QString::fromLatin1(row.text), 8, y, 150, 16);
    QSlider* slider = AddSlider(this, row.slider, 160, y, 160);
    slider->setRange(kGainMin, kGainMax);
    QLabel* value = AddLabel(this, row.value, QString(), 326, y, 40, 16);
    // The label is the connection's context object, so the connection ends with the label.
    connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setText(QString::number(v)); });
    y += 28;
  }
  auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
  defaults->setObjectName(QString::number(kDefaults));
  // Keeps Enter from triggering this button in place of the wizard's own default button.
  defaults->setAutoDefault(false);
  Place(defaults, 8, y, 75, 23);
  connect(defaults, &QPushButton::clicked, this, &CEdfPydPage::OnDefaults);
  AddLabel(this, kDescription, xlate_qstring("ids_edfpdesc"), 8, y + 32, 340, 80);
  xlate_dialog(this, "IDD_EDF_PYD");
  setTitle(xlate_qstring("ids_options"));
}

QSlider* CEdfPydPage::Slider(int id) const { return findChild<QSlider*>(QString::number(id)); }

QLabel* CEdfPydPage::ValueText(int slider) const {
  // These ids must match the value labels named in the constructor's row table, otherwise the
  // lookup returns null and Set dereferences it.
  const int id = slider == kDetail ? 1141 : slider == kTotal ? 1177 : 1182;
  return findChild<QLabel*>(QString::number(id));
}

void CEdfPydPage::Set(int detail, int total, int background) {
  const int values[] = {detail, total, background};
  const int ids[] = {kDetail, kTotal, kBackground};
  for (int i = 0; i < 3; ++i) {
    Slider(ids[i])->setValue(values[i]);
    // Written explicitly because valueChanged stays silent when the value does not change: a
    // slider already at its minimum of 10 that is set to 10 would leave the label empty. Reading
    // the slider back shows the value after its range was applied.
    ValueText(ids[i])->setText(QString::number(Slider(ids[i])->value()));
  }
}

namespace {
struct PydKeys {
  const char* brightness;
  const char* foreground;
  const char* background;
};
// Methods 0 and 1 keep separate sets of gains. The detail slider is stored under the Brightness
// key and the total slider under the Foreground key.
PydKeys KeysOf(int method) {
  return method == 1 ? PydKeys{"Brightness1", "Foreground1", "Background1"}
                     : PydKeys{"Brightness0", "Foreground0", "Background0"};
}
}  // namespace

void CEdfPydPage::initializePage() {
  // QWizard initializes a page again on each Next that reaches it, also after Back. With the same
  // method the sliders stay as they are; another method loads its own set. The initial -1 matches
  // no method, so the first visit loads.
  if (sheet_.method == loaded_method_) return;
  loaded_method_ = sheet_.method;
  const PydKeys keys = KeysOf(sheet_.method);
  const ProfileStore& p = sheet_.profile();
  const auto read = [&](const char* key, int fallback) {
    return std::clamp(p.GetProfileInt(kPydSection, key, fallback), kGainMin, kGainMax);
  };
  Set(read(keys.brightness, 107), read(keys.foreground, 125), read(keys.background, 93));
}

// Moves only the sliders and their labels; the profile changes when the page is left.
void CEdfPydPage::OnDefaults() {
  if (sheet_.method != 0)
    Set(110, 150, 90);
  else
    Set(107, 125, 93);
}

int CEdfPydPage::nextId() const { return sheet_.AlignId(); }

void CEdfPydPage::Leave() {
  // The method can change only on another page, so on leaving it is still the one whose gains the
  // sliders show.
  const PydKeys keys = KeysOf(sheet_.method);
  const int ids[] = {kDetail, kTotal, kBackground};
  const char* names[] = {keys.brightness, keys.foreground, keys.background};
  for (int i = 0; i < 3; ++i) {
    // Slots 0 to 2 carry the gains here, while the reference page keeps its flag in slot 0, so the
    // method decides how slot 0 is to be read.
    sheet_.options.word[i] = std::clamp(Slider(ids[i])->value(), kGainMin, kGainMax);
    sheet_.profile().WriteProfileInt(kPydSection, names[i], sheet_.options.word[i]);
  }
}

bool CEdfPydPage::validatePage() {
  Leave();
  return true;
}

void CEdfPydPage::cleanupPage() {
  if (!sheet_.Cancelling()) Leave();
}

// ---- alignment ----

CEdfAlignPage::CEdfAlignPage(CEdfPropertySheet& sheet) : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(sheet.AlignId()));
  setTitle(xlate_qstring("ids_edfaa"));
  auto* group = new QButtonGroup(this);
  const struct {
    int id;
    const char* text;
  } kRadios[] = {{kNone, "None"}, {kShiftScale, "Shift + Scale"}, {kRotate, "Shift + Scale + Rotate"}};
  int y = 8;
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(kRadios[i].text), this);
    radio->setObjectName(QString::number(kRadios[i].id));
    Place(radio, 8, y, 200, 18);
    // The button's group index is also the alignment value: 0 none, 1 shift and scale, 2 with
    // rotation.
    group->addButton(radio, i);
    y += 22;
  }
  // The wizard leaves its pages about 140 pixels below their title: the label fits its
  // caption on one line and the description, the page's width, on three.
  angle_text_ = AddLabel(this, kAngleText, QStringLiteral("Maximum Angle:"), 24, y + 4, 112, 16);
  slider_ = AddSlider(this, kSlider, 140, y + 2, 160);
  value_ = AddLabel(this, kValue, QString(), 306, y + 4, 50, 16);
  AddLabel(this, kDescription, xlate_qstring("ids_edfadesc"), 8, y + 26, 450, 48);
  // idClicked reports user clicks, not setChecked, so selecting the initial radio button does not
  // come through here. The alignment is stored before Enable, which reads it.
  connect(group, &QButtonGroup::idClicked, this, [this](int index) {
    sheet_.alignment = index;
    Enable();
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    if (sheet_.alignment == 2) ShowAngle(EdfAngleOfPositionUnchecked(position));
  });
  xlate_dialog(this, "IDD_EDF_ALIGN");
  setTitle(xlate_qstring("ids_edfaa"));
}

QRadioButton* CEdfAlignPage::Radio(int id) const { return findChild<QRadioButton*>(QString::number(id)); }

void CEdfAlignPage::ShowAngle(int tenths) { value_->setText(AngleText(tenths)); }

void CEdfAlignPage::Enable() {
  const bool on = sheet_.alignment == 2;
  for (QWidget* w : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(value_), static_cast<QWidget*>(angle_text_)})
    w->setEnabled(on);
}

void CEdfAlignPage::initializePage() {
  // A return to this page after Back keeps the radio button and slider as the user left them.
  if (shown_) return;
  shown_ = true;
  slider_->setRange(1, 201);
  const int word = sheet_.options.word[5];
  {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(EdfPositionOfAngle(word));
  }
  // Needed after the range and position are set: raising the minimum to 1 can already have written
  // a text through the slider's handler, and without rotation that handler writes none at all.
  ShowAngle(word);
  const int ids[] = {kNone, kShiftScale, kRotate};
  Radio(ids[std::clamp(sheet_.alignment, 0, 2)])->setChecked(true);
  Enable();
}

bool CEdfAlignPage::validatePage() {
  sheet_.alignment = Radio(kShiftScale)->isChecked() ? 1 : Radio(kRotate)->isChecked() ? 2 : 0;
  sheet_.profile().WriteProfileInt(kAlignSection, "AutoAlign", sheet_.alignment);
  if (sheet_.alignment == 2) {
    int p = slider_->value();
    // The profile keeps the slider position, the options the angle in tenths: position 101 is
    // stored as 101 and passed on as 10, which is 1.0 degree. Without rotation neither is touched.
    if (p < 1 || p > 201) p = 101;
    sheet_.options.word[5] = EdfAngleOfPosition(p);
    sheet_.profile().WriteProfileInt(kAlignSection, "MaxAngleP", p);
  }
  return true;
}

// ---- reference ----

CEdfFmPage::CEdfFmPage(CEdfPropertySheet& sheet) : QWizardPage(&sheet), sheet_(sheet) {
  setObjectName(QString::number(sheet.FmId()));
  setTitle(xlate_qstring("ids_edffm"));
  check_ = new QCheckBox(QStringLiteral("Determine the reference image automatically"), this);
  check_->setObjectName(QString::number(kAutoRef));
  Place(check_, 8, 8, 320, 18);
  xlate_dialog(this, "IDD_EDF_FM");
  setTitle(xlate_qstring("ids_edffm"));
}

void CEdfFmPage::initializePage() {
  // Loads the check box once, so a choice made before going Back survives the next visit.
  if (shown_) return;
  shown_ = true;
  check_->setChecked(sheet_.options.word[0] != 0);
}

bool CEdfFmPage::validatePage() {
  sheet_.options.word[0] = check_->isChecked() ? 1 : 0;
  sheet_.profile().WriteProfileInt(kEdfSection, "AutoRef", sheet_.options.word[0]);
  return true;
}

// ---- sheet ----

CEdfPropertySheet::CEdfPropertySheet(int mode, ProfileStore& profile, std::vector<ImageListEntry> entries,
                                     QWidget* parent)
    : QWizard(parent), mode(mode), profile_(profile) {
  setWindowTitle(xlate_qstring("ids_edf"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, false);
  // Must come before the pages are created: the method page selects this entry in its constructor.
  method = std::clamp(profile.GetProfileInt(kEdfSection, "Method", 0), 0, 2);
  options.word[0] = profile.GetProfileInt(kEdfSection, "AutoRef", 1);
  alignment = std::clamp(profile.GetProfileInt(kAlignSection, "AutoAlign", 0), 0, 2);
  options.word[5] = EdfAngleOfPosition(profile.GetProfileInt(kAlignSection, "MaxAngleP", 101));
  // In the other modes the selection page does not exist, SelectPage() returns null and the
  // entries go unused.
  if (mode == 1) {
    select_ = new CEDFSelectPage(*this, std::move(entries));
    setPage(SelectId(), select_);
  }
  method_page_ = new CEdfMethodPage(*this);
  setPage(MethodId(), method_page_);
  pyd_ = new CEdfPydPage(*this);
  setPage(PydId(), pyd_);
  align_ = new CEdfAlignPage(*this);
  setPage(AlignId(), align_);
  fm_ = new CEdfFmPage(*this);
  setPage(FmId(), fm_);
  setStartId(mode == 1 ? SelectId() : MethodId());
}

// A cancel makes the wizard clean up every page it passed; that is no leaving.
void CEdfPropertySheet::done(int result) {
  // Set before the base call, during which the pages are cleaned up and ask Cancelling(), and
  // cleared afterwards so that later Back steps store their values again.
  cancelling_ = result == QDialog::Rejected;
  QWizard::done(result);
  cancelling_ = false;
}

int CEdfPropertySheet::DoModal() { return exec() == QDialog::Accepted ? kEdfWizardFinish : kEdfWizardCancel; }

}  // namespace kestrix
