/*
 * Sets up Qt's colour dialog and swaps its English texts for those of the current language. The
 * constructor forces Qt's own widgets, sets the colour and then calls OnInitDialog, which finds
 * the texts to replace through the two tables. GetColor gives the result as a COLORREF.
 */
#include "color_dialog_ex.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <array>
#include <cstring>

#include "xlate_qt.h"

namespace {

// Qt 6's labels; a test lists the dialog's labels so that an upgrade that
// changes them is noticed.
constexpr std::array<EnglishTextKey, 6> kValueLabels = {{
    {"Hu&e:", "ids_colorhue"},
    {"&Sat:", "ids_colorsaturation"},
    {"&Val:", "ids_colorluminence"},
    {"&Red:", "ids_colorred"},
    {"&Green:", "ids_colorgreen"},
    {"Bl&ue:", "ids_colorblue"},
}};

constexpr std::array<EnglishTextKey, 3> kFrameTexts = {{
    {"&Pick Screen Color", "ids_colorselect"},
    {"&Basic colors", "ids_colorstandard"},
    {"&Custom colors", "ids_custom"},
}};

// A missing button or an empty translation leaves Qt's text as it is.
void SetIfTranslated(QAbstractButton* button, const char* key) {
  const QString text = xlate_qstring(key);
  if (button && !text.isEmpty()) button->setText(text);
}

}  // namespace

std::span<const EnglishTextKey> CMFCColorDialogEx::ValueLabelTable() { return kValueLabels; }
std::span<const EnglishTextKey> CMFCColorDialogEx::FrameTextTable() { return kFrameTexts; }

CMFCColorDialogEx::CMFCColorDialogEx(COLORREF colour, QWidget* parent) : QColorDialog(parent) {
  setOption(QColorDialog::DontUseNativeDialog);
  setCurrentColor(ToQColor(colour));
  // Must follow setOption, since the labels and buttons to translate exist only in Qt's own
  // dialog. Called from a constructor, this runs this class's version even if a derived class
  // overrides it.
  OnInitDialog();
}

void CMFCColorDialogEx::OnInitDialog() {
  if (parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft) setLayoutDirection(Qt::RightToLeft);
  TranslateTextsByTable(this, kValueLabels);
  if (std::strcmp(xlate_current(), "en") == 0) return;
  const QString caption = xlate_qstring("ids_color");
  if (!caption.isEmpty()) setWindowTitle(caption);
  if (auto* box = findChild<QDialogButtonBox*>()) {
    SetIfTranslated(box->button(QDialogButtonBox::Ok), "ids_ok");
    SetIfTranslated(box->button(QDialogButtonBox::Cancel), "ids_cancel");
  }
  TranslateTextsByTable(this, kFrameTexts);
}

COLORREF CMFCColorDialogEx::GetColor() const {
  // selectedColor() is invalid until the dialog has been accepted; before that the colour
  // currently shown is returned.
  const QColor chosen = selectedColor().isValid() ? selectedColor() : currentColor();
  return ToColorRef(chosen);
}
