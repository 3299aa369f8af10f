#pragma once
// A button showing a colour; clicking it opens a colour pop-up in ten columns
// with the automatic entry ("ids_default") and an other-colours entry
// ("ids_colorbuttonother") that runs the colour dialog. Clicking it again while
// the pop-up is open closes the pop-up.
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "color_popup_menu_ex.h"
#include "colorref.h"

class CColorButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CColorButton(COLORREF automaticColour, QWidget* parent = nullptr);

  COLORREF GetColor() const { return colour_; }
  void SetColor(COLORREF colour);
  COLORREF GetAutomaticColor() const { return automaticColour_; }
  // Empty: the default palette is used when the pop-up opens.
  void SetColours(const std::vector<COLORREF>& colours) { colours_ = colours; }
  const std::vector<COLORREF>& Colours() const { return colours_; }
  int Columns() const { return columns_; }

  CMFCColorPopupMenuEx* Popup() const { return popup_.data(); }

  // Runs the colour dialog; true and the colour on OK.
  bool OpenColorDialog(COLORREF defaultColour, COLORREF& result);

  QSize sizeHint() const override;

 signals:
  void colourChanged(COLORREF colour);

 protected:
  virtual void OnShowColorPopup();
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<COLORREF> colours_;
  COLORREF colour_;
  COLORREF automaticColour_;
  int columns_ = 10;
  QPointer<CMFCColorPopupMenuEx> popup_;
};
