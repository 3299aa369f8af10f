/*
 * Builds the colour choosing dialog and its form with a background box, and keeps one current
 * colour in step with three ways of choosing it. A slider move, a swatch click or a dye pick
 * stores the colour and its source, then calls Refresh, which works out the other controls from
 * them. Refresh sets the slider and the box itself, so a flag makes their handlers ignore the
 * signals it causes. SelectDyeColor runs the dialog modally and turns the outcome into a return
 * value.
 */
#include "colour_select_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "dialog_buttons.h"
#include "dye_list.h"
#include "xlate_qt.h"

namespace {

// One clickable swatch: the colour painted on the button and the colour a click selects. Red is in
// the low byte, so 0x0000FF is red and 0xFF0000 blue.
struct FixedSwatch {
  int id;
  HueColour shown;
  HueColour chosen;
};
// Red and magenta choose a colour a little off the one they show.
constexpr FixedSwatch kFixedSwatches[] = {
    {1174, 0x0000FF, 0x0300FF}, {1642, 0x00FF00, 0x00FF00}, {1276, 0xFF0000, 0xFF0000}, {1189, 0x00FFFF, 0x00FFFF},
    {1194, 0xFFFF00, 0xFFFF00}, {1199, 0xFF00FF, 0xEF00FF}, {1204, 0xFFFFFF, 0xFFFFFF},
};
constexpr int kSelectedSwatch = 1212, kCurrentSwatch = 1219, kDyeSwatch = 1082;
// The position of an id here is the position of its button in swatches_, which the constructor
// fills in this order.
constexpr int kSwatchIds[10] = {kSelectedSwatch, kCurrentSwatch, 1174, 1642, 1276, 1189, 1194, 1199, 1204, kDyeSwatch};

int SwatchIndex(int id) {
  for (int i = 0; i < 10; ++i)
    if (kSwatchIds[i] == id) return i;
  return -1;
}

}  // namespace

// Each component is padded to three digits: 0x1000FF gives 255 for red, 000 for green and 016 for
// blue.
QString FormatColourComponents(HueColour c) {
  return QStringLiteral("%1: %2, %3: %4, %5: %6")
      .arg(xlate_qstring("ids_red"))
      .arg(int(c & 0xFF), 3, 10, QLatin1Char('0'))
      .arg(xlate_qstring("ids_green"))
      .arg(int((c >> 8) & 0xFF), 3, 10, QLatin1Char('0'))
      .arg(xlate_qstring("ids_blue"))
      .arg(int((c >> 16) & 0xFF), 3, 10, QLatin1Char('0'));
}

namespace {

QLineEdit* ReadOnlyEdit(int id) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::number(id));
  e->setReadOnly(true);
  return e;
}

}  // namespace

// The opening colour is kept apart from the changing one, for the "Current" row and for matching
// the named dye.
CDialogSelectColor::CDialogSelectColor(HueColour colour, const QString& dyeName, int templateId, QWidget* parent)
    : QDialog(parent), colour_(colour), dyeName_(dyeName), initialColour_(colour) {
  setObjectName(QString::number(templateId));
  setWindowTitle(QStringLiteral("Select Color"));
  for (int i = 0; i < 10; ++i) {
    swatches_[size_t(i)] = new CExtraColorButton;
    swatches_[size_t(i)]->setObjectName(QString::number(kSwatchIds[i]));
    swatches_[size_t(i)]->setFixedSize(30, 30);
  }
  // These three show a state and are no choices, so they cannot be clicked.
  for (const int display : {kSelectedSwatch, kCurrentSwatch, kDyeSwatch}) Swatch(display)->setEnabled(false);
  gradient_ = new CGradient;
  gradient_->setObjectName(QStringLiteral("1117"));
  gradient_->setMinimumSize(360, 20);
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setObjectName(QStringLiteral("1263"));
  // One position for each spectrum index that SliderMoved may look up.
  slider_->setRange(0, 359);
  selectedText_ = ReadOnlyEdit(1268);
  currentText_ = ReadOnlyEdit(1271);
  dyeBox_ = new QComboBox;
  dyeBox_->setObjectName(QStringLiteral("1280"));

  auto* layout = new QVBoxLayout(this);
  topRow_ = new QWidget;
  topRow_->setLayout(new QHBoxLayout);
  topRow_->layout()->setContentsMargins(0, 0, 0, 0);
  // Stays hidden while empty; CDialogAddImage puts its box in and shows it.
  topRow_->setVisible(false);
  layout->addWidget(topRow_);
  layout->addWidget(gradient_);
  layout->addWidget(slider_);
  auto* grid = new QGridLayout;
  auto* selectedLabel = new QLabel(QStringLiteral("Selected:"));
  auto* currentLabel = new QLabel(QStringLiteral("Current:"));
  grid->addWidget(selectedLabel, 0, 0);
  grid->addWidget(Swatch(kSelectedSwatch), 0, 1);
  grid->addWidget(selectedText_, 0, 2);
  grid->addWidget(currentLabel, 1, 0);
  grid->addWidget(Swatch(kCurrentSwatch), 1, 1);
  grid->addWidget(currentText_, 1, 2);
  layout->addLayout(grid);
  auto* fixed = new QHBoxLayout;
  for (const FixedSwatch& f : kFixedSwatches) {
    CExtraColorButton* b = Swatch(f.id);
    b->SetColour(f.shown);
    fixed->addWidget(b);
    // Copied into the lambda, which runs long after this loop has ended.
    const HueColour chosen = f.chosen;
    connect(b, &QPushButton::clicked, this, [this, chosen] {
      colour_ = chosen;
      source_ = kSwatch;
      Refresh();
    });
  }
  fixed->addStretch();
  layout->addLayout(fixed);
  auto* dyeRow = new QHBoxLayout;
  dyeRow->addWidget(Swatch(kDyeSwatch));
  dyeRow->addWidget(dyeBox_, 1);
  layout->addLayout(dyeRow);
  layout->addWidget(OkCancelButtons(this));
  xlate_dialog(this, "IDD_DIALOG_SELECT_COLOR");

  // The dye list is read at every opening and never written here.
  for (const DyeEntry& e : ReadDyeList(DyeStopRule::kMinusOne).entries)
    AddDye(QString::fromStdString(e.name), e.record.colour);
  // Name and colour must both match for the named dye to be selected. Marking the source as the
  // dye list then keeps Refresh from replacing it with an earlier dye of the same colour.
  if (!dyeName_.isEmpty()) {
    for (int i = 0; i < dyeBox_->count(); ++i)
      if (dyeBox_->itemText(i).compare(dyeName_, Qt::CaseInsensitive) == 0 &&
          dyeBox_->itemData(i).toUInt() == initialColour_) {
        source_ = kDyeList;
        dyeSelection_ = i;
        break;
      }
  }
  // Connected after the list is filled, because inserting the first entry already changes the
  // box's current index and would count as a choice.
  connect(slider_, &QSlider::valueChanged, this, &CDialogSelectColor::SliderMoved);
  connect(dyeBox_, &QComboBox::currentIndexChanged, this, &CDialogSelectColor::DyeChosen);
  Refresh();
}

CExtraColorButton* CDialogSelectColor::Swatch(int id) const {
  const int i = SwatchIndex(id);
  return i < 0 ? nullptr : swatches_[size_t(i)];
}

QLineEdit* CDialogSelectColor::ColourText(int id) const {
  return id == 1268 ? selectedText_ : id == 1271 ? currentText_ : nullptr;
}

// The box sorts as the sorted combo box did: by text, ignoring case, a new entry after
// its equals.
void CDialogSelectColor::AddDye(const QString& name, HueColour colour) {
  int at = 0;
  while (at < dyeBox_->count() && dyeBox_->itemText(at).compare(name, Qt::CaseInsensitive) <= 0) ++at;
  // The colour travels with the entry as item data, so sorting cannot separate it from its name.
  dyeBox_->insertItem(at, name, QVariant(uint(colour)));
}

// Brings all controls in line with the current colour. The control the user has just used is not
// worked out again, so it stays where it was put.
void CDialogSelectColor::Refresh() {
  if (source_ != kDyeList) {
    dyeSelection_ = -1;
    for (int i = 0; i < dyeBox_->count(); ++i)
      if (dyeBox_->itemData(i).toUInt() == colour_) {
        dyeSelection_ = i;
        break;
      }
  }
  // A slider position set by hand is kept, since the search for the nearest hue could land on
  // another one.
  if (source_ != kHueSlider) sliderPosition_ = FindNearestHue(*gradient_, colour_);
  // Without a selected dye the swatch shows the bare button face.
  CExtraColorButton* dye = Swatch(kDyeSwatch);
  dye->checked = dyeSelection_ < 0;
  dye->SetColour(dyeSelection_ < 0 ? 0xC0C0C0 : HueColour(dyeBox_->itemData(dyeSelection_).toUInt()));
  Swatch(kSelectedSwatch)->SetColour(colour_);
  selectedText_->setText(FormatColourComponents(colour_));
  Swatch(kCurrentSwatch)->SetColour(initialColour_);
  currentText_->setText(FormatColourComponents(initialColour_));
  // Guards the two calls below: without it their signals would come back as new choices and
  // overwrite the colour and its source.
  refreshing_ = true;
  slider_->setValue(sliderPosition_);
  dyeBox_->setCurrentIndex(dyeSelection_);
  refreshing_ = false;
}

void CDialogSelectColor::SliderMoved(int position) {
  if (refreshing_) return;
  sliderPosition_ = position;
  // The clamp keeps the index within the slider's own range of 0 to 359.
  colour_ = HueColour(gradient_->Spectrum()[size_t(std::clamp(position, 0, 359))]);
  source_ = kHueSlider;
  Refresh();
}

void CDialogSelectColor::DyeChosen(int index) {
  // A negative index means the selection was cleared, which chooses no colour.
  if (refreshing_ || index < 0) return;
  dyeSelection_ = index;
  colour_ = HueColour(dyeBox_->itemData(index).toUInt());
  source_ = kDyeList;
  Refresh();
}

// Settles the name from the box at the moment of OK. Until then DyeName() returns the name passed
// in, and with no dye selected it becomes empty.
void CDialogSelectColor::accept() {
  dyeSelection_ = dyeBox_->currentIndex();
  dyeName_ = dyeSelection_ >= 0 ? dyeBox_->itemText(dyeSelection_) : QString();
  QDialog::accept();
}

void CDialogSelectColor::SetChoosingEnabled(bool enabled) {
  for (const FixedSwatch& f : kFixedSwatches) Swatch(f.id)->setEnabled(enabled);
  slider_->setEnabled(enabled);
  dyeBox_->setEnabled(enabled);
}

CDialogAddImage::CDialogAddImage(HueColour colour, const QString& dyeName, bool backgroundAllowed, bool background,
                                 QWidget* parent)
    : CDialogSelectColor(colour, dyeName, kTemplateId, parent),
      backgroundAllowed_(backgroundAllowed),
      background_(background) {
  box_ = new QCheckBox(QStringLiteral("Background"));
  box_->setObjectName(QStringLiteral("1059"));
  TopRow()->layout()->addWidget(box_);
  TopRow()->setVisible(true);
  // Run again because the check box did not exist when the base constructor translated the dialog.
  xlate_dialog(this, "IDD_DIALOG_SELECT_COLOR");
  box_->setChecked(background_);
  box_->setEnabled(backgroundAllowed_);
  connect(box_, &QCheckBox::toggled, this, &CDialogAddImage::BackgroundChanged);
  // The box got its state before the signal was connected, so the starting state has to be applied
  // by hand.
  BackgroundChanged();
}

// Leaves the chosen colour as it is, so unticking the box brings it back into use.
void CDialogAddImage::BackgroundChanged() {
  background_ = box_->isChecked();
  SetChoosingEnabled(!background_);
}

int64_t SelectDyeColor(QWidget* parent, HueColour initial, QString* dyeName) {
  CDialogSelectColor dialog(initial, dyeName ? *dyeName : QString(), CDialogSelectColor::kTemplateId, parent);
  if (dialog.exec() != QDialog::Accepted) return -1;
  // Reached on OK alone, so after a cancel the caller's name is unchanged.
  if (dyeName) *dyeName = dialog.DyeName().left(int(kMaxDyeNameBytes));
  return int64_t(dialog.Colour());
}
