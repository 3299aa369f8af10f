#pragma once
// The colour pop-up: a frameless pop-up window holding one CMFCColorBarEx. It
// closes on Esc, on the context-menu key, on a click outside it and after a
// choice, and deletes itself (and so its bar) when closed.
#include <QWidget>

#include "color_bar_ex.h"

class CMFCColorPopupMenuEx : public QWidget {
  Q_OBJECT
 public:
  // `button` is the colour button that owns the pop-up, or null for a stand-alone one.
  CMFCColorPopupMenuEx(CColorButton* button, const std::vector<COLORREF>& colours, COLORREF colour,
                       const QString& automaticText, const QString& otherText, const QString& documentText,
                       const std::vector<COLORREF>& documentColours, int columns, COLORREF automaticColour,
                       QWidget* parent = nullptr);

  CMFCColorBarEx* GetMenuBar() const { return bar_; }

  // Shows the pop-up with its top-left corner at `globalPos`.
  void Popup(const QPoint& globalPos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CMFCColorBarEx* bar_;
};
