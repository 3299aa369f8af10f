/*
 * Builds the page's controls from the measurement defaults and writes them back on apply. The
 * constructor only reads the state; OnApply changes it, and it checks both typed numbers before
 * storing anything, so a refused page leaves the defaults as they were. A changed decimal count
 * then goes through RefreshValueTexts and a changed font size rebuilds the label font, while the
 * remaining values are stored whether they changed or not. The repaint of the containers comes
 * last, so that it sees the full set of new values.
 */
#include "general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "color_button.h"
#include "color_popup_menu_ex.h"
#include "layer_container.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {

namespace {

constexpr COLORREF kAutomaticLabelColour = 0x0000FF;

// A spin box that keeps whatever number the user typed, even outside its range, so
// that apply can refuse it with the range text; its arrows stay within the range.
class RangeSpinBox final : public QSpinBox {
 public:
  RangeSpinBox(QWidget* parent, int low, int high, int digits) : QSpinBox(parent), low_(low), high_(high) {
    // The base class gets only the digit limit, 0 to 99 or 0 to 999, so a typed 2 in the font size
    // edit is not raised to 4 before CheckedValue can refuse it.
    setRange(0, digits == 3 ? 999 : 99);
  }
  // With the limits 4 and 144, a step in either direction from a typed 200 lands on 144, and a
  // step up from 2 lands on 4.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, low_, high_)); }
  int low() const { return low_; }
  int high() const { return high_; }

 protected:
  StepEnabled stepEnabled() const override {
    StepEnabled e = StepNone;
    if (value() > low_) e |= StepDownEnabled;
    if (value() < high_) e |= StepUpEnabled;
    return e;
  }

 private:
  int low_, high_;
};

QSpinBox* RangeEdit(QWidget* parent, const char* control, int low, int high, int digits) {
  auto* spin = new RangeSpinBox(parent, low, high, digits);
  spin->setObjectName(QLatin1String(control));
  return spin;
}

// The typed number when it lies in the edit's range; otherwise the message is shown.
std::optional<int> CheckedValue(QWidget* page, QSpinBox* spin) {
  // The cast is unchecked: only spin boxes made by RangeEdit may be passed in.
  const auto* range = static_cast<RangeSpinBox*>(spin);
  bool ok = false;
  // Reads the text and not value(), because an emptied edit has no number in its text and must be
  // refused like one out of range.
  const int value = spin->cleanText().trimmed().toInt(&ok);
  if (ok && value >= range->low() && value <= range->high()) return value;
  ShowMessageBox(page, xlate_qformat("ids_intminmax", range->low(), range->high()), MessageIcon::Warning);
  spin->setFocus();
  spin->selectAll();
  return std::nullopt;
}

}  // namespace

void RefreshValueTexts(MeasurementState& state, int event) {
  if (state.PaneSuspended || state.astronomy) return;
  if (state.panes) {
    state.panes->RedrawAllRows();
    if (state.panes->PropertyPaneVisible()) state.panes->RefreshAfterUnitChange();
  }
  state.Raise(event);
}

void RedrawAllMeasurements(MeasurementState& state) {
  // Null containers, or containers of another class, give null here and nothing is redrawn.
  auto* services = dynamic_cast<LayerServices*>(state.containers);
  if (!services) return;
  for (CLayerContainer* container : services->containers) {
    container->modified = true;
    container->RepaintView();
  }
}

CGeneralPage::CGeneralPage(MeasurementState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setWindowTitle(xlate_qstring("ids_general"));
  const MeasureTypeDefaults& d = state.defaults;
  decimals_ = new QComboBox(this);
  decimals_->setObjectName(QStringLiteral("1143"));
  for (const char* key : {"ids_decimal0", "ids_decimal1", "ids_decimal2", "ids_decimal3", "ids_decimal4",
                          "ids_decimal5", "ids_decimal6"})
    decimals_->addItem(xlate_qstring(key));
  // The index is the number of decimals. The limit is applied before the cast, so a huge stored
  // value selects 6 and cannot turn negative.
  decimals_->setCurrentIndex(int(std::min<uint32_t>(d.Decimal, 6)));
  font_size_ = RangeEdit(this, "1039", kMinLabelFontSize, kMaxLabelFontSize, 3);
  font_size_->setValue(d.Label_FontSize);
  min_length_ = RangeEdit(this, "1041", kMinConnectionLength, kMaxConnectionLength, 2);
  // The default holds the square of the length, so a stored 16 shows as 4 and 100 as 10; OnApply
  // squares it again.
  min_length_->setValue(int(std::sqrt(double(d[TypeKey::POLY].Random_Connection))));
  auto* length_default = new QLabel(
      QStringLiteral("(%1: %2 %3)").arg(xlate_qstring("ids_default")).arg(4).arg(xlate_qstring("ids_px")), this);
  length_default->setObjectName(QStringLiteral("1141"));
  colour_ = new CColorButton(kAutomaticLabelColour, this);
  colour_->setObjectName(QStringLiteral("1071"));
  colour_->SetColor(d.Label_Color);
  const auto check = [this](const char* control, const char* text, bool on) {
    auto* box = new QCheckBox(QLatin1String(text), this);
    box->setObjectName(QLatin1String(control));
    box->setChecked(on);
    // Connected after setChecked, so that filling the page does not report a modification; the
    // connections at the end of the constructor follow the same order.
    connect(box, &QCheckBox::toggled, this, &CGeneralPage::Modified);
    return box;
  };
  with_unit_ = check("1066", "Dimensions with unit", d.DrawSize_Unit != 0);
  space_ = check("1059", "Space before the unit", d.DrawSize_Space != 0);
  auto_name_ = check("1559", "Automatic names", d.Auto_Name != 0);
  hide_moving_ = check("1067", "Hide the label while moving", d.HideMoving != 0);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("The calculation results keep:"), decimals_);
  form->addRow(QStringLiteral("Label font size:"), font_size_);
  auto* length_row = new QHBoxLayout;
  length_row->addWidget(min_length_);
  length_row->addWidget(length_default);
  form->addRow(QStringLiteral("Minimum connection length:"), length_row);
  form->addRow(QStringLiteral("Label color:"), colour_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  for (QCheckBox* box : {with_unit_, space_, auto_name_, hide_moving_}) layout->addWidget(box);
  layout->addStretch();
  xlate_dialog(this, "IDD_GENERAL");

  connect(decimals_, &QComboBox::currentIndexChanged, this, &CGeneralPage::Modified);
  connect(font_size_, &QSpinBox::textChanged, this, &CGeneralPage::Modified);
  connect(min_length_, &QSpinBox::textChanged, this, &CGeneralPage::Modified);
  connect(colour_, &CColorButton::colourChanged, this, &CGeneralPage::Modified);
}

bool CGeneralPage::OnApply() {
  const std::optional<int> font_size = CheckedValue(this, font_size_);
  if (!font_size) return false;
  // Checked before the first store below; moving it down would leave a half-applied page when the
  // length is refused.
  const std::optional<int> min_length = CheckedValue(this, min_length_);
  if (!min_length) return false;

  MeasureTypeDefaults& d = state_.defaults;
  // A combo box without a selection has index -1, which becomes 0 decimals.
  const uint32_t decimals = uint32_t(std::clamp(decimals_->currentIndex(), 0, 6));
  if (decimals != d.Decimal) {
    // Stored before the refresh, since the rows and the receivers of the event are called from
    // within it.
    d.Decimal = decimals;
    RefreshValueTexts(state_, kDecimalsChangedEvent);
  }
  if (*font_size != d.Label_FontSize) {
    d.Label_FontSize = *font_size;
    CacheScreenDpi();
    // Only the size changes; the family is carried over from the current font.
    state_.label_font = MakeLabelFont(d.Label_FontSize, ScreenDpiY, state_.label_font.family());
  }
  // The range check limits the length to 10, so the square is at most 100.
  d[TypeKey::POLY].Random_Connection = uint32_t(*min_length * *min_length);
  d.Label_Color = colour_->GetColor();
  d.Auto_Name = auto_name_->isChecked() ? 1 : 0;
  d.DrawSize_Unit = with_unit_->isChecked() ? 1 : 0;
  d.DrawSize_Space = space_->isChecked() ? 1 : 0;
  d.HideMoving = hide_moving_->isChecked() ? 1 : 0;
  // The other values of this page stay in memory here; this one is also written to the profile,
  // provided the store is open.
  if (state_.store && state_.store_open) state_.store->WriteProfileInt(kMeasureSection, "HideMoving", int(d.HideMoving));
  RedrawAllMeasurements(state_);
  return true;
}

}  // namespace kestrix
