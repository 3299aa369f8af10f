/*
 * Lays out, paints and hit-tests the colour bar, and turns a click into a chosen colour. The
 * rectangles are computed on demand from setup_ and the constants below, and painting, hit testing
 * and sizeHint share them, so a layout change belongs in those helpers. A left-button release goes
 * to OnSendCommand, which may run the colour dialog, stores the choice, reports it and closes the
 * pop-up last.
 */
#include "color_bar_ex.h"

#include <QMouseEvent>
#include <QPainter>

#include "color_bar_listener.h"
#include "color_button.h"
#include "color_dialog_ex.h"
#include "color_popup_menu_ex.h"

namespace {
constexpr int kMargin = 4;
constexpr int kCell = 16;
constexpr int kPitch = 18;  // a cell and the room for its selection frame
constexpr int kEntryHeight = 22;
constexpr int kLabelHeight = 18;
}  // namespace

CMFCColorBarEx::CMFCColorBarEx(const ColorBarSetup& setup, CColorButton* parentButton, QWidget* parent)
    : QWidget(parent), setup_(setup), parentButton_(parentButton), selected_(setup.colour) {
  // The column count is a divisor in Rows and Cell, so it must be at least 1.
  if (setup_.columns < 1) setup_.columns = 1;
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  resize(sizeHint());
}

CMFCColorBarEx::~CMFCColorBarEx() {
  // The listener is a raw pointer the bar does not own: it must outlive the bar or be reset with
  // SetListener(nullptr) first.
  if (listener_) listener_->OnColorBarDestroyed();
}

// Rounds up: 25 colours in 10 columns give (25 + 9) / 10 = 3 rows, and no colours give 0.
int CMFCColorBarEx::Rows(size_t count) const { return int((count + size_t(setup_.columns) - 1) / size_t(setup_.columns)); }

int CMFCColorBarEx::GridTop() const { return kMargin + (setup_.automaticText.isEmpty() ? 0 : kEntryHeight + kMargin); }

// Top of the first row of document cells; their label fills the kLabelHeight pixels above it. With
// an automatic entry and 20 colours in 10 columns: 30 + 2 * 18 + 4 + 18 = 88.
int CMFCColorBarEx::DocumentTop() const {
  return GridTop() + Rows(setup_.colours.size()) * kPitch + kMargin + kLabelHeight;
}

// The added 1 centres the 16-pixel cell in its 18-pixel pitch. Index 12 in 10 columns is column 2,
// row 1, so its left edge is 4 + 36 + 1 = 41 and its top is 19 below the given one.
QRect CMFCColorBarEx::Cell(int top, int index) const {
  return QRect(kMargin + (index % setup_.columns) * kPitch + 1, top + (index / setup_.columns) * kPitch + 1, kCell,
               kCell);
}

QRect CMFCColorBarEx::CellRect(int index) const {
  if (index < 0 || size_t(index) >= setup_.colours.size()) return {};
  return Cell(GridTop(), index);
}

QRect CMFCColorBarEx::DocumentCellRect(int index) const {
  if (index < 0 || size_t(index) >= setup_.documentColours.size()) return {};
  return Cell(DocumentTop(), index);
}

QRect CMFCColorBarEx::AutomaticRect() const {
  if (setup_.automaticText.isEmpty()) return {};
  return QRect(kMargin, kMargin, setup_.columns * kPitch, kEntryHeight);
}

QRect CMFCColorBarEx::OtherRect() const {
  if (setup_.otherText.isEmpty()) return {};
  // The entry follows the last grid present: the main one, or the document colours when there are
  // some.
  int top = GridTop() + Rows(setup_.colours.size()) * kPitch + kMargin;
  if (!setup_.documentColours.empty()) top = DocumentTop() + Rows(setup_.documentColours.size()) * kPitch + kMargin;
  return QRect(kMargin, top, setup_.columns * kPitch, kEntryHeight);
}

QSize CMFCColorBarEx::sizeHint() const {
  int bottom = GridTop() + Rows(setup_.colours.size()) * kPitch;
  if (!setup_.documentColours.empty()) bottom = DocumentTop() + Rows(setup_.documentColours.size()) * kPitch;
  // QRect::bottom() is the last row inside the rectangle, hence the 1 to get the edge below it.
  if (!setup_.otherText.isEmpty()) bottom = OtherRect().bottom() + 1;
  return QSize(2 * kMargin + setup_.columns * kPitch, bottom + kMargin);
}

CMFCColorBarEx::Hit CMFCColorBarEx::HitTest(const QPoint& pos) const {
  if (AutomaticRect().contains(pos)) return {Hit::Automatic, 0};
  if (OtherRect().contains(pos)) return {Hit::Other, 0};
  // Widening each cell by a pixel on every side makes neighbouring hit areas meet, so there are no
  // dead gaps within a grid.
  for (int i = 0; i < int(setup_.colours.size()); ++i)
    if (CellRect(i).adjusted(-1, -1, 1, 1).contains(pos)) return {Hit::Cell, i};
  for (int i = 0; i < int(setup_.documentColours.size()); ++i)
    if (DocumentCellRect(i).adjusted(-1, -1, 1, 1).contains(pos)) return {Hit::Document, i};
  return {};
}

void CMFCColorBarEx::DrawCell(QPainter& p, const QRect& r, COLORREF colour, bool selected, bool hot) const {
  p.fillRect(r, ToQColor(colour));
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (selected || hot) {
    // The frame lies on the cell's border and the gap around it; the colour
    // inside stays as it is.
    p.setPen(palette().color(selected ? QPalette::Highlight : QPalette::Dark));
    // With a one-pixel pen drawRect reaches one pixel past the rectangle's width and height, so
    // this paints the 18-pixel ring around the cell and the next call the cell's own border.
    p.drawRect(r.adjusted(-1, -1, 0, 0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

// With a swatch the selection frame goes around the swatch; without one it goes around the whole
// entry.
void CMFCColorBarEx::DrawEntry(QPainter& p, const QRect& r, const QString& text, std::optional<COLORREF> swatch,
                               bool selected, bool hot) const {
  if (hot) p.fillRect(r, palette().color(QPalette::Midlight));
  QRect textRect = r.adjusted(4, 0, -4, 0);
  if (swatch) {
    const QRect s(r.left() + 3, r.top() + (r.height() - kCell) / 2, kCell, kCell);
    DrawCell(p, s, *swatch, selected, false);
    textRect.setLeft(s.right() + 6);
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text);
  if (selected && !swatch) {
    p.setPen(palette().color(QPalette::Highlight));
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

void CMFCColorBarEx::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (!setup_.automaticText.isEmpty())
    DrawEntry(p, AutomaticRect(), setup_.automaticText, setup_.automaticColour, automaticSelected_,
              hot_.kind == Hit::Automatic);
  // Colours are matched by value, so duplicates of the selected colour are all framed. While the
  // automatic entry is selected no cell is, even one of the same colour.
  for (int i = 0; i < int(setup_.colours.size()); ++i)
    DrawCell(p, CellRect(i), setup_.colours[size_t(i)], !automaticSelected_ && setup_.colours[size_t(i)] == selected_,
             hot_.kind == Hit::Cell && hot_.index == i);
  if (!setup_.documentColours.empty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(kMargin, DocumentTop() - kLabelHeight, setup_.columns * kPitch, kLabelHeight),
               Qt::AlignVCenter | Qt::AlignLeft, setup_.documentText);
    for (int i = 0; i < int(setup_.documentColours.size()); ++i)
      DrawCell(p, DocumentCellRect(i), setup_.documentColours[size_t(i)], false,
               hot_.kind == Hit::Document && hot_.index == i);
  }
  if (!setup_.otherText.isEmpty())
    DrawEntry(p, OtherRect(), setup_.otherText, std::nullopt, false, hot_.kind == Hit::Other);
}

void CMFCColorBarEx::mouseMoveEvent(QMouseEvent* event) {
  const Hit h = HitTest(event->position().toPoint());
  // Repaints only when the pointer reaches another target, not on every move within a cell.
  if (h.kind != hot_.kind || h.index != hot_.index) {
    hot_ = h;
    update();
  }
}

void CMFCColorBarEx::leaveEvent(QEvent*) {
  hot_ = {};
  update();
}

void CMFCColorBarEx::mouseReleaseEvent(QMouseEvent* event) {
  // The position at release counts, so dragging to another cell before letting go picks that one.
  if (event->button() == Qt::LeftButton) OnSendCommand(event->position().toPoint());
}

void CMFCColorBarEx::OnSendCommand(const QPoint& pos) {
  const Hit h = HitTest(pos);
  COLORREF chosen = selected_;
  switch (h.kind) {
    case Hit::None:
      return;
    case Hit::Cell:
      chosen = setup_.colours[size_t(h.index)];
      break;
    case Hit::Document:
      chosen = setup_.documentColours[size_t(h.index)];
      break;
    case Hit::Automatic:
      chosen = setup_.automaticColour;
      break;
    case Hit::Other:
      // A cancelled dialog closes the pop-up but keeps the old selection and reports nothing.
      if (!OpenColorDialog(selected_, chosen)) {
        ClosePopup();
        return;
      }
      break;
  }
  // The state is stored before the reports, so a handler that calls GetColor sees the new colour.
  // Closing the pop-up can destroy this bar, so it must stay the last step.
  selected_ = chosen;
  automaticSelected_ = h.kind == Hit::Automatic;
  update();
  emit colourChosen(selected_);
  if (listener_) listener_->OnColorChosen(selected_);
  ClosePopup();
}

bool CMFCColorBarEx::OpenColorDialog(COLORREF defaultColour, COLORREF& result) {
  // The pop-up steps aside (hidden, not closed: closing would destroy this bar)
  // while the modal dialog runs.
  if (auto* popup = qobject_cast<CMFCColorPopupMenuEx*>(window())) popup->hide();
  // A parent button takes over the whole dialog, and the listener is then not told of it.
  if (parentButton_) return parentButton_->OpenColorDialog(defaultColour, result);
  if (listener_) listener_->OnColorDialog(true);
  // The dialog's parent is the widget above the bar's own parent, as the pop-up is hidden by now.
  CMFCColorDialogEx dialog(defaultColour, parentWidget() ? parentWidget()->parentWidget() : nullptr);
  const bool ok = dialog.exec() == QDialog::Accepted;
  // On cancel the caller's result keeps its value.
  if (ok) result = dialog.GetColor();
  if (listener_) listener_->OnColorDialog(false);
  return ok;
}

void CMFCColorBarEx::ClosePopup() {
  // In a window that is not this kind of pop-up the cast gives null, and the bar stays open.
  if (auto* popup = qobject_cast<CMFCColorPopupMenuEx*>(window())) popup->close();
}
