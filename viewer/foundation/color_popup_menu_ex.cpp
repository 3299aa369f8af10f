/*
 * Wraps a colour bar in a pop-up window and decides when that window closes. The constructor hands
 * all settings to the bar, and Popup then sizes, places and shows the window and gives the bar the
 * focus. Keys that the bar does not accept travel up to keyPressEvent here.
 */
#include "color_popup_menu_ex.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

CMFCColorPopupMenuEx::CMFCColorPopupMenuEx(CColorButton* button, const std::vector<COLORREF>& colours,
                                           COLORREF colour, const QString& automaticText, const QString& otherText,
                                           const QString& documentText, const std::vector<COLORREF>& documentColours,
                                           int columns, COLORREF automaticColour, QWidget* parent)
    : QWidget(parent, Qt::Popup) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A click outside that closes the pop-up goes no further: a click on the
  // button that opened it must not open it again.
  setAttribute(Qt::WA_NoMouseReplay);
  const ColorBarSetup setup{colours,   colour, automaticText, otherText, documentText, documentColours,
                            columns, automaticColour};
  // The bar is a child of the pop-up and is deleted with it.
  bar_ = new CMFCColorBarEx(setup, button, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(bar_);
  setFocusProxy(bar_);
}

void CMFCColorPopupMenuEx::Popup(const QPoint& globalPos) {
  // The size is settled before showing, so the window appears at once in the size its layout asks
  // for.
  adjustSize();
  move(globalPos);
  show();
  bar_->setFocus();
}

void CMFCColorPopupMenuEx::keyPressEvent(QKeyEvent* event) {
  // With Alt held, any key closes the pop-up.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Menu || (event->modifiers() & Qt::AltModifier)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CMFCColorPopupMenuEx::contextMenuEvent(QContextMenuEvent*) { close(); }
