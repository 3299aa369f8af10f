/*
 * Combo boxes that paint their own face and list rows. The base class has the style draw the
 * frame, then hands the clipped edit field to the virtual DrawFace. List rows go through a
 * RowDelegate, which takes their height from the combo box and forwards painting to a callback set
 * in the derived constructor. The check list keeps its marks in the items' user data and toggles
 * them from an event filter on the list's viewport, while the sample pickers pass colours and a
 * row index to a drawing function.
 */
#include "owner_draw_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>

#include "control_metrics.h"
#include "line_samples.h"
#include "property_grid_ctrl.h"
#include "screen_dpi.h"

namespace {

// Rows of the list drawn by the combo box that owns them.
class RowDelegate final : public QStyledItemDelegate {
 public:
  using Paint = std::function<void(QPainter&, const QStyleOptionViewItem&, const QModelIndex&)>;
  RowDelegate(OwnerDrawComboBox* combo, Paint paint) : QStyledItemDelegate(combo), combo_(combo), paint_(paint) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The callback may change pen, clip or brush; saving and restoring keeps that from reaching
    // the next row.
    painter->save();
    paint_(*painter, option, index);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->ItemHeight());
  }

 private:
  OwnerDrawComboBox* combo_;
  Paint paint_;
};

}  // namespace

void SetDropDownHeight(QComboBox* combo, int rowHeight) {
  // At 96 DPI the height is 400, so rows of 18 pixels give 400 / 18 = 22 visible rows. The inner
  // max prevents a division by zero, the outer one keeps a row visible when a single row is higher
  // than the list.
  const int height = MulDiv(kDropDownHeight96, ScreenDpiY, 96);
  combo->setMaxVisibleItems(std::max(1, height / std::max(1, rowHeight)));
}

OwnerDrawComboBox::OwnerDrawComboBox(QWidget* parent) : QComboBox(parent) {}

int OwnerDrawComboBox::ItemHeight() const { return GetOwnerDrawItemHeight(this); }

void OwnerDrawComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The content comes from DrawFace alone, so the style gets neither text nor icon to draw.
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.save();
  // Keeps a DrawFace override from painting over the frame or the arrow.
  painter.setClipRect(field);
  DrawFace(painter, field);
  painter.restore();
}

void OwnerDrawComboBox::DrawFace(QPainter& painter, const QRect& rect) {
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(currentText(), Qt::ElideRight, rect.width()));
}

// ---- CCheckComboBox ----

CCheckComboBox::CCheckComboBox(QWidget* parent) : OwnerDrawComboBox(parent) {
  setEditable(false);
  setItemDelegate(new RowDelegate(this, [this](QPainter& p, const QStyleOptionViewItem& o, const QModelIndex& i) {
    DrawItem(p, o.rect, i.row(), o.state & QStyle::State_Selected, o.state & QStyle::State_HasFocus);
  }));
  // Mouse events of an item view arrive at its viewport, not at the view. The filter installed
  // last runs first, so this one sees a click before the popup's own handling can close the list.
  view()->viewport()->installEventFilter(this);
}

// Emits no signal: selectionChanged and selectionEndedOk come only from a click in eventFilter, so
// code can set marks without setting off their handlers. Both the face and the open list are
// repainted.
void CCheckComboBox::SetCheck(int index, bool checked) {
  setItemData(index, checked ? 1 : 0, Qt::UserRole);
  update();
  view()->viewport()->update();
}

// A row that was never marked has no user data; the invalid variant converts to 0 and reads as
// unchecked.
bool CCheckComboBox::GetCheck(int index) const { return itemData(index, Qt::UserRole).toInt() != 0; }

void CCheckComboBox::SetDisplayText(const QString& text) {
  // The face text is not derived from the marks, so whoever changes a mark also passes the new
  // text here.
  displayText_ = text;
  update();
}

void CCheckComboBox::DrawFace(QPainter& painter, const QRect& rect) {
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(displayText_, Qt::ElideRight, rect.width()));
}

void CCheckComboBox::showPopup() {
  // The base call makes a row current in the view, so the clearing has to come after it.
  QComboBox::showPopup();
  // The list marks rows; it has no current row of its own.
  view()->selectionModel()->clearCurrentIndex();
  view()->selectionModel()->clearSelection();
}

void CCheckComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) {
  if (index < 0) return;
  if (glyph_.isEmpty()) glyph_ = GetCheckBoxGlyphSize(this);
  const QPalette& pal = QApplication::palette();
  painter.fillRect(rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
  // The glyph keeps 4 pixels (at 96 DPI) from the left edge, less in a narrow row.
  const int gap = std::min(MulDiv(4, ScreenDpiX, 96), std::max(0, (rect.width() - glyph_.width()) / 2));
  QRect glyph(rect.left() + gap, rect.top(), glyph_.width(), glyph_.height());
  // A row no higher than the glyph keeps it at the top edge, so the offset is never negative.
  if (rect.height() > glyph_.height()) glyph.moveTop(rect.top() + (rect.height() - glyph_.height()) / 2);
  QStyleOptionButton box;
  box.rect = glyph;
  box.state = QStyle::State_Enabled | (GetCheck(index) ? QStyle::State_On : QStyle::State_Off);
  box.palette = pal;
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
  // QRect::right is the last pixel inside, hence the + 1. At 96 DPI a 13-pixel glyph in a row from
  // 0 to 99 has a gap of 4 and covers 4 to 16; the text starts at 21 and is 99 - 16 - 4 = 79 wide,
  // ending at 99.
  const QRect text(glyph.right() + 1 + gap, rect.top(), std::max(0, rect.right() - glyph.right() - gap), rect.height());
  painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(itemText(index), Qt::ElideRight, text.width()));
  if (selected && focused) {
    QStyleOptionFocusRect focus;
    focus.rect = rect;
    focus.palette = pal;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

bool CCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonRelease:
      // Qt reports the second press of a double click as this type, so a quick double click
      // toggles the row once.
      case QEvent::MouseButtonDblClick:
        return true;  // the list stays open
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return true;
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        // A click below the last row hits no item; it is swallowed and changes nothing.
        if (!index.isValid()) return true;
        // The mark changes before the signals go out, so a handler that calls GetCheck sees the
        // new state.
        SetCheck(index.row(), !GetCheck(index.row()));
        emit selectionChanged(index.row());
        emit selectionEndedOk();
        return true;
      }
      default:
        break;
    }
  }
  return OwnerDrawComboBox::eventFilter(watched, event);
}

// ---- Samples ----

SampleComboBox::SampleComboBox(PropertyGridCtrl* grid, SampleFn sample, QWidget* parent)
    : OwnerDrawComboBox(parent), grid_(grid), sample_(std::move(sample)) {
  setItemDelegate(new RowDelegate(this, [this](QPainter& p, const QStyleOptionViewItem& o, const QModelIndex& i) {
    DrawItem(p, o.rect, i.row(), o.state & QStyle::State_Selected);
  }));
}

void SampleComboBox::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected) const {
  const QPalette& pal = QApplication::palette();
  // Without a grid the colours come from the application's palette; a selected row ignores the
  // grid's colours altogether.
  const QColor ink = selected ? QColor(Qt::white) : grid_ != nullptr ? grid_->TextColor() : pal.color(QPalette::Text);
  const QColor back = selected ? pal.color(QPalette::Highlight)
                               : grid_ != nullptr ? grid_->BackgroundColor() : pal.color(QPalette::Base);
  sample_(painter, rect, ToColorRef(ink), ToColorRef(back), index);
}

void SampleComboBox::DrawFace(QPainter& painter, const QRect& rect) {
  // With no current row the face stays blank. It is never drawn as selected, so it keeps the
  // normal colours even with the focus.
  if (currentIndex() >= 0) DrawItem(painter, rect, currentIndex(), false);
}

CComboBoxLineStyle::CComboBoxLineStyle(PropertyGridCtrl* grid, QWidget* parent)
    : SampleComboBox(grid, DrawLineStyleSample, parent) {}

CComboBoxLineArrow::CComboBoxLineArrow(PropertyGridCtrl* grid, int mode, QWidget* parent)
    : SampleComboBox(
          grid,
          [mode](QPainter& p, const QRect& r, COLORREF ink, COLORREF back, int index) {
            // The lambda captures the parameter and not mode_, which is initialised only after the
            // base class that receives the lambda. In mode 1 row 0 draws type 1; in other modes it
            // draws type 0.
            DrawLineArrowSample(p, r, ink, back, mode == 1 ? index + 1 : index);
          },
          parent),
      mode_(mode) {}
