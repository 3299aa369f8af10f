#pragma once
// The colour bar of a colour pop-up: an automatic entry, a grid of colour cells,
// optional document colours and an other-colours entry that opens the colour
// dialog. Without a parent colour button and with a listener set ("listener
// mode") it reports to the listener and closes its pop-up when used; a colour
// button's bar reports to the button only.
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "colorref.h"

class CColorButton;
class IColorBarListener;

struct ColorBarSetup {
  std::vector<COLORREF> colours;
  COLORREF colour = 0;
  QString automaticText;  // no automatic entry when empty
  QString otherText;      // no other-colours entry when empty
  QString documentText;
  std::vector<COLORREF> documentColours;
  int columns = 10;
  COLORREF automaticColour = 0;
};

class CMFCColorBarEx : public QWidget {
  Q_OBJECT
 public:
  CMFCColorBarEx(const ColorBarSetup& setup, CColorButton* parentButton, QWidget* parent);
  ~CMFCColorBarEx() override;

  void SetListener(IColorBarListener* listener) { listener_ = listener; }
  IColorBarListener* Listener() const { return listener_; }
  bool InListenerMode() const { return listener_ != nullptr && parentButton_ == nullptr; }

  COLORREF GetColor() const { return selected_; }
  const std::vector<COLORREF>& Colours() const { return setup_.colours; }
  int Columns() const { return setup_.columns; }
  const QString& AutomaticText() const { return setup_.automaticText; }
  const QString& OtherText() const { return setup_.otherText; }
  COLORREF AutomaticColour() const { return setup_.automaticColour; }

  // Geometry, in the bar's coordinates; empty rectangles for absent entries.
  QRect CellRect(int index) const;
  QRect DocumentCellRect(int index) const;
  QRect AutomaticRect() const;
  QRect OtherRect() const;

  // Runs the colour dialog from the bar (see the class comment); true and the
  // chosen colour on OK.
  virtual bool OpenColorDialog(COLORREF defaultColour, COLORREF& result);

  QSize sizeHint() const override;

 signals:
  // A colour was chosen; the pop-up closes after it.
  void colourChosen(COLORREF colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // A cell or entry was clicked: selects and reports it.
  virtual void OnSendCommand(const QPoint& pos);

 private:
  struct Hit {
    enum Kind { None, Cell, Document, Automatic, Other } kind = None;
    int index = -1;
  };
  Hit HitTest(const QPoint& pos) const;
  int GridTop() const;
  int DocumentTop() const;
  QRect Cell(int top, int index) const;
  int Rows(size_t count) const;
  void DrawCell(QPainter& p, const QRect& r, COLORREF colour, bool selected, bool hot) const;
  void DrawEntry(QPainter& p, const QRect& r, const QString& text, std::optional<COLORREF> swatch,
                 bool selected, bool hot) const;
  void ClosePopup();

  ColorBarSetup setup_;
  CColorButton* parentButton_;
  IColorBarListener* listener_ = nullptr;
  COLORREF selected_;
  bool automaticSelected_ = false;
  Hit hot_;
};
