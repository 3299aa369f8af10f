/*
 * Shows a colour as a swatch on a push button and lets the user change it through a pop-up. A
 * click reaches OnShowColorPopup, which closes an open pop-up or builds a new one, whose bar
 * reports a choice to SetColor. SetColor stores the colour, repaints and emits colourChanged, but
 * does nothing when the colour stays the same.
 */
#include "color_button.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "color_dialog_ex.h"
#include "color_palette.h"
#include "color_popup_menu_ex.h"
#include "xlate_qt.h"

CColorButton::CColorButton(COLORREF automaticColour, QWidget* parent)
    : QPushButton(parent), colour_(automaticColour), automaticColour_(automaticColour) {
  connect(this, &QPushButton::clicked, this, &CColorButton::OnShowColorPopup);
}

void CColorButton::SetColor(COLORREF colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
  emit colourChanged(colour);
}

void CColorButton::OnShowColorPopup() {
  if (popup_) {
    popup_->close();
    // Closing only schedules the deletion, so the QPointer would stay set until the event loop
    // runs it; cleared here, the next click opens a new pop-up.
    popup_ = nullptr;
    return;
  }
  // The palette is stored, so Colours() returns its 40 entries from then on.
  if (colours_.empty()) colours_.assign(kDefaultColourPalette.begin(), kDefaultColourPalette.end());
  auto* popup = new CMFCColorPopupMenuEx(this, colours_, colour_, xlate_qstring("ids_default"),
                                         xlate_qstring("ids_colorbuttonother"), QString(), {}, columns_,
                                         automaticColour_, this);
  connect(popup->GetMenuBar(), &CMFCColorBarEx::colourChosen, this, &CColorButton::SetColor);
  popup_ = popup;
  popup->Popup(mapToGlobal(rect().bottomLeft()));
}

bool CColorButton::OpenColorDialog(COLORREF defaultColour, COLORREF& result) {
  CMFCColorDialogEx dialog(defaultColour, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  result = dialog.GetColor();
  return true;
}

QSize CColorButton::sizeHint() const { return QSize(48, QPushButton::sizeHint().height()); }

void CColorButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  const int arrow = 10;
  // Taking 14 pixels off the right leaves room for the 10-pixel arrow.
  QRect swatch = content.adjusted(2, 2, -arrow - 4, -2);
  p.fillRect(swatch, ToQColor(colour_));
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom, hence the
  // shrinking.
  p.drawRect(swatch.adjusted(0, 0, -1, -1));
  QStyleOption arrowOption;
  arrowOption.initFrom(this);
  arrowOption.rect = QRect(content.right() - arrow, content.center().y() - arrow / 2, arrow, arrow);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, &p, this);
}
