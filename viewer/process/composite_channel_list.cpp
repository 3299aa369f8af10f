/*
 * Draws the composite's channel rows and turns clicks and drags on them into calls on the list's
 * owner. The list stores no channel data: the delegate, the texts, the click test and the drag
 * each ask the owner for the row's channel when they need it, so a redraw is enough to show a
 * change. CheckGlyphRect serves both the painting and the click test, which keeps the drawn box
 * and its clickable area the same. SetUpColumns has to run before the rows are shown, because the
 * check box is centred by column 0's width.
 */
#include "composite_channel_list.h"

#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "foundation/control_metrics.h"
#include "foundation/screen_dpi.h"
#include "browse/drag_data.h"
#include "xlate_qt.h"

namespace kestrix::composite {

namespace {

// The lowest byte is red and the third is blue: 0x102030 gives red 48, green 32, blue 16.
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

QString DyeOf(const CompositeChannel& c, const DyeNameMap& dyes) {
  if (!c.dyeName.empty()) return QString::fromStdString(c.dyeName);
  const auto it = dyes.find(c.colour);
  return it != dyes.end() ? QString::fromStdString(it->second) : QString();
}

// Parented to the list, which therefore deletes it. It keeps no state of its own beyond the two
// pointers, so both the owner and the list must outlive any painting.
class ChannelRowDelegate : public QStyledItemDelegate {
 public:
  ChannelRowDelegate(IChannelListOwner* owner, CCompositeChannelList* list)
      : QStyledItemDelegate(list), owner_(owner), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // One height for all rows, whatever their text; setUniformRowHeights in the list's constructor
    // relies on it.
    return {QStyledItemDelegate::sizeHint(option, index).width(), GetOwnerDrawItemHeight(list_)};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const CompositeChannel* c = owner_->ChannelOfRow(index.row());
    // A row without a channel is left unpainted, as nothing below could be filled in.
    if (!c) return;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    // The base class's paint is not called, so the background and the selection have to be drawn
    // here, before the contents.
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    // The inset applies to the text and the swatch. The check box takes the full option.rect
    // instead, because CheckGlyphRect makes its own inset.
    const QRect cell = option.rect.adjusted(ScaleX(3), 0, -ScaleX(3), 0);
    const auto text = [&](const QString& s, Qt::Alignment align) {
      painter->drawText(cell, align | Qt::AlignVCenter | Qt::TextSingleLine,
                        option.fontMetrics.elidedText(s, Qt::ElideRight, cell.width()));
    };
    switch (index.column()) {
      case 0: {
        QStyleOptionButton box;
        box.rect = CheckGlyphRect(option.rect, list_->columnWidth(0), list_->CheckGlyph());
        box.state = QStyle::State_Enabled | (c->enabled ? QStyle::State_On : QStyle::State_Off);
        list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list_);
        break;
      }
      case 1:
        if (const QString word = list_->ColourText(index.row()); !word.isEmpty()) {
          text(word, Qt::AlignHCenter);
        } else {
          // The swatch is as high as a line of text and centred in the row: text 14 high in a row
          // of 20 gives a bar starting 3 pixels down. With a very small font, or one as high as
          // the row, the swatch fills the cell's whole height.
          const int h = option.fontMetrics.height();
          QRect swatch = cell;
          if (h > ScaleY(7) && h < option.rect.height())
            swatch = QRect(cell.left(), cell.top() + (cell.height() - h) / 2, cell.width(), h);
          painter->fillRect(swatch, FromColorRef(c->colour));
        }
        break;
      case 2:
        text(list_->StateText(index.row()), Qt::AlignLeft);
        break;
      default:
        break;
    }
  }

 private:
  IChannelListOwner* owner_;
  CCompositeChannelList* list_;
};

}  // namespace

// Builds the tip from left to right and returns early once nothing more applies. The colour always
// comes first; the dye follows if one is known; the camera settings come last and only for a live
// exposure.
QString ChannelTipText(const CompositeChannel& c, bool liveExposure, const DyeNameMap& dyes,
                       const std::function<QString(uint32_t)>& exposureText) {
  const QString dye = DyeOf(c, dyes);
  QString tip = QStringLiteral("%1: %2, %3, %4")
                    .arg(xlate_qstring("ids_color"))
                    .arg(c.colour & 0xFF)
                    .arg(c.colour >> 8 & 0xFF)
                    .arg(c.colour >> 16 & 0xFF);
  if (!dye.isEmpty()) tip += QStringLiteral("; %1: %2").arg(xlate_qstring("ids_dye"), dye);
  if (!liveExposure) return tip;
  // Without usable settings the tip is worth showing only for its dye; a bare colour in this mode
  // gives an empty string, hence no tip.
  if (!c.HasExposure()) return dye.isEmpty() ? QString() : tip;
  // Under automatic exposure the time and gain are left out, even if the channel holds values for
  // them.
  if (c.autoExposure != 0) return tip + QStringLiteral("; ") + xlate_qstring("ids_autoe");
  const QString time = exposureText ? exposureText(c.exposureTime) : QString::number(c.exposureTime);
  // The arguments go into the literal before it is joined to the tip, so a percent sign in a dye's
  // name is not taken for a placeholder. The first call fills %1 to %3 in one pass and leaves %4
  // for the gain.
  return tip + QStringLiteral("; %1: %2; %3: %4")
                   .arg(xlate_qstring("ids_expti"), time, xlate_qstring("ids_gain"))
                   .arg(c.gain);
}

// Width and height are handled separately, so a glyph too large in one direction is cut to the
// cell there and still centred in the other. At a scale of 1, row (0, 20, 40, 20) with column
// width 40 and a 13 by 13 glyph gives left 3 + 12 = 15 and top 20 + 3 = 23.
QRect CheckGlyphRect(const QRect& row, int column0Width, QSize glyph) {
  QRect area(row.left() + ScaleX(3), row.top(), column0Width - ScaleX(3), row.height());
  if (glyph.width() < area.width()) area = QRect(area.left() + (area.width() - glyph.width()) / 2, area.top(),
                                                 glyph.width(), area.height());
  if (glyph.height() < area.height())
    area = QRect(area.left(), area.top() + (area.height() - glyph.height()) / 2, area.width(), glyph.height());
  return area;
}

CCompositeChannelList::CCompositeChannelList(IChannelListOwner* owner, IListCtrlEx* tips, QWidget* parent)
    : CListCtrlEx(tips, parent), owner_(owner) {
  setObjectName(QString::number(kId));
  setItemDelegate(new ChannelRowDelegate(owner, this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Lets the view take one row's height for all of them, which holds as long as the delegate's
  // sizeHint does not depend on the row.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  // The last column would otherwise be stretched by the header, overriding the width that
  // SetUpColumns computes.
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
}

// Reads the owner's mode and the viewport's current width, so it must run again when either
// differs; the dialog calls it at each opening.
void CCompositeChannelList::SetUpColumns() {
  const QString titles[] = {xlate_qstring("ids_en"), xlate_qstring("ids_dye"),
                            xlate_qstring(owner_->LiveMode() ? "ids_imag" : "ids_name")};
  setHeaderLabels({titles[0], titles[1], titles[2]});
  headerItem()->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
  const QFontMetrics& metrics = fontMetrics();
  const int pad = ScaleX(16), least = ScaleX(24);
  const int first = std::max(least, metrics.horizontalAdvance(titles[0]) + pad);
  // Column 1 must also hold the background's word, which can be wider than the column's title.
  const int second = std::max({least, metrics.horizontalAdvance(titles[1]) + pad,
                               metrics.horizontalAdvance(xlate_qstring("ids_background")) + pad});
  // Column 2 takes what is left: a viewport of 346 with columns of 40 and 90 leaves 346 - 40 - 90
  // - 4 = 212. If the first two already overrun the viewport, a fixed width is used and the list
  // scrolls.
  const int rest = viewport()->width() - first - second - ScaleX(4);
  setColumnWidth(0, first);
  setColumnWidth(1, second);
  setColumnWidth(2, rest < 0 ? ScaleX(128) : rest);
}

QSize CCompositeChannelList::CheckGlyph() const {
  // An empty size means not fetched yet; glyph_ is mutable so that the const painting path can
  // fill it.
  if (glyph_.isEmpty()) glyph_ = GetCheckBoxGlyphSize(this);
  return glyph_;
}

QString CCompositeChannelList::ColourText(int row) const {
  const CompositeChannel* c = owner_->ChannelOfRow(row);
  return c && c->background ? xlate_qstring("ids_background") : QString();
}

// In live mode a captured row reads as the word for yes, the first waiting row as a star and later
// waiting rows as nothing. Rows waiting, captured, waiting thus show a star, yes and an empty
// text.
QString CCompositeChannelList::StateText(int row) const {
  const CompositeChannel* c = owner_->ChannelOfRow(row);
  if (!c) return {};
  if (!owner_->LiveMode()) return QString::fromStdString(c->name);
  if (!c->awaitingCapture) return xlate_qstring("ids_yes");
  // Only the first channel awaiting capture is the live one.
  for (int before = 0; before < row; ++before)
    if (const CompositeChannel* b = owner_->ChannelOfRow(before); b && b->awaitingCapture) return {};
  return QStringLiteral("*");
}

// The caller takes over the returned object. Null covers image mode, a missing channel, one still
// waiting and one without a picture, so a non-null result proves that the row's channel has an
// image.
QMimeData* CCompositeChannelList::DragData(int row) const {
  const CompositeChannel* c = owner_->ChannelOfRow(row);
  if (!owner_->LiveMode() || !c || c->awaitingCapture || !c->HasImage()) return nullptr;
  return PictureDragData(*c->image);
}

void CCompositeChannelList::mouseReleaseEvent(QMouseEvent* event) {
  // The base class finishes its own handling of the release first, since the toggle below may
  // change and redraw the rows.
  CListCtrlEx::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  if (!index.isValid() || index.column() != 0 || !owner_->ChannelOfRow(index.row())) return;
  // All these rectangles and the event's position are in viewport coordinates, so they compare
  // directly.
  if (CheckGlyphRect(visualRect(index), columnWidth(0), CheckGlyph()).contains(at))
    owner_->ToggleChannelEnabled(index.row());
}

void CCompositeChannelList::startDrag(Qt::DropActions) {
  const QModelIndex index = currentIndex();
  QMimeData* data = index.isValid() ? DragData(index.row()) : nullptr;
  // Also guards the line below, which dereferences the row's channel and its image without further
  // checks.
  if (!data) return;
  RunCopyDrag(this, data, PictureDragPixmap(*owner_->ChannelOfRow(index.row())->image), runDrag);
}

}  // namespace kestrix::composite
