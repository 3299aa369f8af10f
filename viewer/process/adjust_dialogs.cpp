/*
 * Builds the modal dialogs of the picture commands and turns their input into fractions, a picked
 * value or a previewed picture. The clipping dialog loads and stores through the settings, and the
 * radio dialogs just hold a value. The preview dialogs share one cycle: a slider change reaches
 * Update, which puts the view's undo step back, lets the subclass's Apply work from the current
 * values and refreshes the view. Opening a dialog changes no picture, because controls are filled
 * before their signals are connected or with signals blocked.
 */
#include "adjust_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "dialog_buttons.h"
#include "image_settings.h"
#include "imaging/dib.h"
#include "imaging/dib_tone.h"
#include "processing_hooks.h"
#include "message_box_sink.h"
#include "num_edit.h"
#include "num_spin_ctrl.h"
#include "xlate_qt.h"

namespace {

// kClippingMaximum in the stored unit, 0.0999 x 10000 = 999; the two limits have to change
// together.
constexpr int kMaximumTenThousandths = 999;

}  // namespace

ClippingFractions LoadClippingFractions(const ImageSettings& settings) {
  ClippingFractions fractions{};
  for (size_t i = 0; i < fractions.size(); ++i)
    fractions[i] =
        settings.ReadIntIn(kAdjustTool, kClippingValueNames[i], 0, kMaximumTenThousandths, kClippingDefault) /
        10000.0;
  return fractions;
}

void StoreClippingFractions(ImageSettings& settings, const ClippingFractions& fractions) {
  // Rounded, not truncated: 0.0029 x 10000 lies just below 29 in double precision.
  for (size_t i = 0; i < fractions.size(); ++i)
    settings.WriteInt(kAdjustTool, kClippingValueNames[i], int(std::lround(fractions[i] * 10000.0)));
}

CAutoClippingDlg::CAutoClippingDlg(ImageSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), fractions_(LoadClippingFractions(settings)) {
  setObjectName(QString::number(kTemplateId));
  setWindowTitle(QStringLiteral("Auto Correction"));
  auto* grid = new QGridLayout;
  const char* const rows[] = {"Auto Level", "Auto Contrast"};
  grid->addWidget(new QLabel(QStringLiteral("Low")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("High")), 0, 3);
  for (size_t i = 0; i < edits_.size(); ++i) {
    auto* edit = new CNumEdit;
    edit->setObjectName(QString::number(kEditIds[i]));
    auto* spin = new CNumSpinCtrl;
    spin->setObjectName(QString::number(kSpinIds[i]));
    // Two edits share a row, low then high: index 3 gives row 2, with the edit in column 3 and its
    // spin control in column 4.
    const int row = 1 + int(i / 2);
    if (i % 2 == 0) grid->addWidget(new QLabel(QString::fromLatin1(rows[i / 2])), row, 0);
    grid->addWidget(edit, row, 1 + 2 * int(i % 2));
    grid->addWidget(spin, row, 2 + 2 * int(i % 2));
    edits_[i] = edit;
    spins_[i] = spin;
  }
  auto* buttons = OkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  xlate_dialog(this, kTemplateName);

  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  for (size_t i = 0; i < edits_.size(); ++i) {
    // The buddy is set before SetPos, which shows the loaded fraction in the edit; nothing else
    // here fills it.
    spins_[i]->SetBuddy(edits_[i]);
    spins_[i]->SetRange(0.0f, float(kClippingMaximum));
    spins_[i]->SetDelta(0.0001f);
    spins_[i]->SetPos(float(fractions_[i]));
  }
  // Disabled and connected after the fields are filled, so OK waits for a change of text.
  ok->setEnabled(false);
  for (CNumEdit* edit : edits_) connect(edit, &QLineEdit::textChanged, ok, [ok] { ok->setEnabled(true); });
}

bool CAutoClippingDlg::Exchange() {
  for (size_t i = 0; i < edits_.size(); ++i) {
    double value = 0;
    // Written as a negated range test, so that a NaN, which fails both comparisons, would be
    // refused as well.
    if (!ParseDecimalNumber(edits_[i]->text(), &value) || !(value >= 0.0 && value <= kClippingMaximum)) {
      ShowMessageBox(this, xlate_qstring("ids_outofrange"), MessageIcon::Warning);
      edits_[i]->setFocus();
      edits_[i]->selectAll();
      return false;
    }
    fractions_[i] = value;
  }
  return true;
}

void CAutoClippingDlg::accept() {
  // The answer is not needed yet: a refused field keeps its earlier fraction, so what is stored
  // next is within range either way. A bad field therefore warns here and again in the second
  // call.
  Exchange();
  StoreClippingFractions(settings_, fractions_);
  if (Exchange()) QDialog::accept();
}

COptionChoiceDlg::COptionChoiceDlg(int templateId, const char* templateName, const char* caption,
                                   std::span<const Choice> choices, int value, QWidget* parent)
    : QDialog(parent), value_(value) {
  setObjectName(QString::number(templateId));
  setWindowTitle(QString::fromLatin1(caption));
  auto* layout = new QVBoxLayout(this);
  // Exclusive, yet none checked until a click when the start value has no button.
  auto* group = new QButtonGroup(this);
  for (const Choice& choice : choices) {
    auto* button = new QRadioButton(QString::fromLatin1(choice.text));
    button->setObjectName(QString::number(choice.id));
    button->setEnabled(choice.enabled);
    // setChecked does not emit clicked, so marking the start button leaves value_ alone.
    button->setChecked(choice.value == value);
    group->addButton(button);
    layout->addWidget(button);
    const int picked = choice.value;
    connect(button, &QAbstractButton::clicked, this, [this, button, picked] {
      value_ = picked;
      button->setChecked(true);
    });
  }
  layout->addWidget(OkCancelButtons(this));
  xlate_dialog(this, templateName);
}

// Looks the button up by the object name the constructor gave it, the id in decimal; null when no
// button has that name.
QAbstractButton* COptionChoiceDlg::Button(int id) const {
  return findChild<QAbstractButton*>(QString::number(id));
}

namespace {

constexpr COptionChoiceDlg::Choice kColorBits[] = {
    {1539, "24 Bits", 24}, {1540, "8 Bits", 8}, {1544, "1 Bit", 1, false}};
constexpr COptionChoiceDlg::Choice kQuantBits[] = {{1196, "24 bits", 24}, {1210, "8 bits", 8}, {1231, "1 bit", 1}};
constexpr COptionChoiceDlg::Choice kChannels[] = {{1091, "Red", 1}, {1100, "Green", 2}, {1107, "Blue", 3}};

}  // namespace

CColorBitsDlg::CColorBitsDlg(int bitCount, QWidget* parent)
    : COptionChoiceDlg(kTemplateId, "IDD_COLORBITS", "Color Bits", kColorBits, bitCount, parent) {}

// The preset is folded to an offered depth first, so a button is checked from the start: 4 and 48
// both become 24.
CClrQuantDlg::CClrQuantDlg(int bitCount, QWidget* parent)
    : COptionChoiceDlg(kTemplateId, "IDD_CLRQUANT", "Color Quantize", kQuantBits,
                       bitCount == 1 || bitCount == 8 ? bitCount : 24, parent) {}

CColorDlg::CColorDlg(QWidget* parent)
    : COptionChoiceDlg(kTemplateId, "IDD_COLORSELECT", "Select Color", kChannels, 1, parent) {}

// Controls are made in one pass and given ranges in a second. Trackbar i stays index i in
// sliders_, texts_ and values_, which Value() and the subclasses' Apply rely on. The value texts
// are left to the subclasses, since a call to the virtual Text from here would not reach an
// override.
CAdjustPreviewDlg::CAdjustPreviewDlg(int templateId, const char* templateName, const char* caption,
                                     kestrix::Dib& slot, Refresh refresh, void* view,
                                     std::span<const Trackbar> trackbars, QWidget* parent)
    : QDialog(parent), slot_(slot), refresh_(std::move(refresh)), view_(view) {
  setObjectName(QString::number(templateId));
  setWindowTitle(QString::fromLatin1(caption));
  auto* grid = new QGridLayout;
  for (const Trackbar& t : trackbars) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::number(t.id));
    auto* text = new QLabel;
    text->setObjectName(QString::number(t.textId));
    const int row = int(sliders_.size());
    grid->addWidget(slider, row, 0);
    grid->addWidget(text, row, 1);
    sliders_.push_back(slider);
    texts_.push_back(text);
  }
  auto* buttons = OkCancelButtons(this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  xlate_dialog(this, templateName);
  for (size_t i = 0; i < trackbars.size(); ++i) {
    const Trackbar& t = trackbars[i];
    QSlider* slider = sliders_[i];
    // Range and value are set before connecting: for gamma, setRange(1, 30) moves a new slider
    // from 0 to 1, and an Update at this point would call the pure virtual Apply.
    slider->setRange(t.minimum, t.maximum);
    slider->setValue(t.start);
    slider->setTickInterval(t.tick);
    slider->setTickPosition(QSlider::TicksBelow);
    values_.push_back(t.start);
    const int index = int(i);
    // Steps, page steps and groove clicks change the value with the thumb up; a drag
    // changes it with the thumb down and is taken on release.
    connect(slider, &QSlider::valueChanged, this, [this, slider, index] {
      if (!slider->isSliderDown()) Update(index);
    });
    connect(slider, &QSlider::sliderReleased, this, [this, index] { Update(index); });
  }
  ok_->setEnabled(false);
}


// Rereads all sliders but goes on only if the named one changed, so a thumb pressed and released
// in place neither enables OK nor redoes the picture. Restoring before applying keeps previews
// from adding up: brightness 20 and then 30 gives 30, not 50.
void CAdjustPreviewDlg::Update(int index) {
  const std::vector<int> before = values_;
  for (size_t i = 0; i < sliders_.size(); ++i) values_[i] = sliders_[i]->value();
  if (values_[size_t(index)] == before[size_t(index)]) return;
  ok_->setEnabled(true);
  texts_[size_t(index)]->setText(Text(values_[size_t(index)]));
  Restore();
  Apply(slot_);
  if (refresh_) refresh_(view_);
}

void CAdjustPreviewDlg::ResetTrackbars(std::span<const Trackbar> trackbars) {
  for (size_t i = 0; i < trackbars.size() && i < sliders_.size(); ++i) {
    const Trackbar& t = trackbars[i];
    // Quietly: a reset is not an update.
    const QSignalBlocker quiet(sliders_[i]);
    // A narrower range clamps the old position, for example 400 to 100 when the third slider goes
    // from HSI to HLS; unblocked, that would emit valueChanged and run Update halfway through the
    // reset.
    sliders_[i]->setRange(t.minimum, t.maximum);
    sliders_[i]->setValue(t.start);
    sliders_[i]->setTickInterval(t.tick);
    values_[i] = t.start;
    texts_[i]->setText(Text(t.start));
  }
  ok_->setEnabled(false);
}

void CAdjustPreviewDlg::Restore() {
  // The hook goes by view_ while Apply works on slot_, so both have to stand for the same picture.
  if (const auto& revert = kestrix::TheProcessingHooks().revertToCurrentUndoStep) revert(view_);
}

void CAdjustPreviewDlg::accept() {
  // Starts again from the undo step, so a previewed brightness of 20 ends as 20, not 40. Apply
  // uses the values of the last update and does not read the sliders again.
  Restore();
  Apply(slot_);
  if (refresh_) refresh_(view_);
  QDialog::accept();
}

void CAdjustPreviewDlg::reject() {
  // QDialog also comes here for the Esc key and the window's close button, so those drop the
  // preview too.
  Restore();
  if (refresh_) refresh_(view_);
  QDialog::reject();
}

namespace {

// Fields in Trackbar's order: id, text id, minimum, maximum, tick, start. A row's position is its
// index for Value().
constexpr CAdjustPreviewDlg::Trackbar kBrightnessContrast[] = {{1389, 1405, -150, 150, 10, 0},
                                                               {1223, 1407, -200, 200, 10, 0}};
// In tenths: 1 to 30 means 0.1 to 3.0, starting at 1.0. The minimum of 1 keeps the gamma above
// zero.
constexpr CAdjustPreviewDlg::Trackbar kGamma[] = {{1217, 1408, 1, 30, 1, 10}};
constexpr CAdjustPreviewDlg::Trackbar kHms[] = {
    {1313, 1414, -100, 100, 10, 0}, {1320, 1415, -100, 100, 10, 0}, {1339, 1416, -100, 100, 10, 0}};

}  // namespace

CAdjustBCDlg::CAdjustBCDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent)
    : CAdjustPreviewDlg(kTemplateId, "IDD_ADJUSTBC", "Brightness/Contrast", slot, std::move(refresh), view,
                        kBrightnessContrast, parent) {
  for (int i = 0; i < 2; ++i) ValueText(i)->setText(Text(Value(i)));
}

void CAdjustBCDlg::Apply(kestrix::Dib& picture) const {
  kestrix::DibAdjustBrightness(picture, Value(0));
  kestrix::DibAdjustContrast(picture, Value(1));
}

CAdjustGammaDlg::CAdjustGammaDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent)
    : CAdjustPreviewDlg(kTemplateId, "IDD_GAMMA", "Gamma", slot, std::move(refresh), view, kGamma, parent) {
  ValueText(0)->setText(Text(Value(0)));
}

// Divides by 10.0 because an integer division would show 15 as 1.0 and not 1.5.
QString CAdjustGammaDlg::Text(int value) const { return QString::asprintf("%.1f", value / 10.0); }

void CAdjustGammaDlg::Apply(kestrix::Dib& picture) const { kestrix::DibAdjustGamma(picture, Value(0) / 10.0); }

CAdjustHmsDlg::CAdjustHmsDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent)
    : CAdjustPreviewDlg(kTemplateId, "IDD_HMS", "Highlight/Midtone/Shadow", slot, std::move(refresh), view, kHms,
                        parent) {
  for (int i = 0; i < 3; ++i) ValueText(i)->setText(Text(Value(i)));
}

void CAdjustHmsDlg::Apply(kestrix::Dib& picture) const {
  kestrix::DibAdjustHms(picture, Value(0), Value(1), Value(2));
}

namespace {

// The row labels and trackbars of one model. The ids repeat from model to model because the
// sliders are created once, from the first entry; a switch changes ranges, ticks and positions,
// not object names.
struct ColourModel {
  const char* labels[3];
  CAdjustPreviewDlg::Trackbar trackbars[3];
};
constexpr ColourModel kColourModels[] = {
    {{"R", "G", "B"},
     {{1421, 1483, -100, 100, 10, 0}, {1423, 1487, -100, 100, 10, 0}, {1425, 1491, -100, 100, 10, 0}}},
    {{"C", "M", "Y"},
     {{1421, 1483, -100, 100, 10, 0}, {1423, 1487, -100, 100, 10, 0}, {1425, 1491, -100, 100, 10, 0}}},
    {{"H", "S", "I"},
     {{1421, 1483, -180, 180, 20, 0}, {1423, 1487, -275, 275, 20, 0}, {1425, 1491, -442, 442, 20, 0}}},
    {{"H", "L", "S"},
     {{1421, 1483, -180, 180, 20, 0}, {1423, 1487, -100, 100, 10, 0}, {1425, 1491, -100, 100, 10, 0}}},
};
// Same order as kColourModels and kModelIds; the shared index is also the model number passed to
// DibAdjustColor.
constexpr const char* kModelNames[] = {"RGB", "CMYK", "HSI", "HLS"};

}  // namespace

CAdjustColorDlg::CAdjustColorDlg(kestrix::Dib& slot, Refresh refresh, void* view, QWidget* parent)
    : CAdjustPreviewDlg(kTemplateId, "IDD_COLOR", "Color", slot, std::move(refresh), view,
                        kColourModels[0].trackbars, parent) {
  auto* models = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  for (size_t m = 0; m < kModelIds.size(); ++m) {
    auto* button = new QRadioButton(QString::fromLatin1(kModelNames[m]));
    button->setObjectName(QString::number(kModelIds[m]));
    button->setChecked(m == 0);
    group->addButton(button);
    models->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, m] { SetModel(int(m)); });
  }
  auto* labels = new QHBoxLayout;
  for (size_t i = 0; i < labels_.size(); ++i) {
    labels_[i] = new QLabel;
    labels_[i]->setObjectName(QString::number(kLabelIds[i]));
    labels->addWidget(labels_[i]);
  }
  // The cast holds because the base constructor installed a QVBoxLayout. Inserting at 0 and 1 puts
  // both new rows above the sliders.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  layout->insertLayout(0, models);
  layout->insertLayout(1, labels);
  // Needed again for the radio buttons and labels, which did not exist when the base constructor
  // made its call. SetModel comes after it, so the model's letters are the final label texts.
  xlate_dialog(this, "IDD_COLOR");
  SetModel(0);
}

void CAdjustColorDlg::SetModel(int model) {
  if (model < 0 || model >= int(std::size(kColourModels))) return;
  model_ = model;
  const ColourModel& m = kColourModels[model];
  for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(QString::fromLatin1(m.labels[i]));
  // For calls made without a click; setChecked emits no clicked signal, so this does not lead back
  // into SetModel.
  if (auto* button = findChild<QAbstractButton*>(QString::number(kModelIds[size_t(model)]))) button->setChecked(true);
  ResetTrackbars(m.trackbars);
}

void CAdjustColorDlg::Apply(kestrix::Dib& picture) const {
  // The same three numbers mean different things in each model, so model_ and the values have to
  // change together, as SetModel sees to.
  kestrix::DibAdjustColor(picture, model_, Value(0), Value(1), Value(2));
}
