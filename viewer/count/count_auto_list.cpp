/*
 * Shows the counting classes of a view as a table and edits them in place. The model holds little
 * more than a row count, and the delegate looks up the class with the row's index in the dialog's
 * list on each paint, so that list and the row count must be kept in step. Mouse presses enter
 * through the list control, which toggles a class, hands name clicks to the shared table or opens
 * the colour pop-up; the pop-up answers later through the listener calls. The naming row, kept in
 * the shared table, links these steps: both a rename and a chosen colour go to the class at that
 * row. Changed values are written first, then a request is posted to the dialog.
 */
#include "count_auto_list.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "color_popup_menu_ex.h"
#include "control_metrics.h"
#include "count_auto_dialog.h"
#include "count_class.h"
#include "count_palette.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr uint32_t kAutomaticClassColour = 0x0000FF;
constexpr uint32_t kAutomaticLabelColour = 0x00FF00;
// The pop-up's automatic entry as the receiver may see it.
constexpr COLORREF kAutomaticEntry = COLORREF(-1);

// The lowest byte is red, the next green, the third blue: 0x0000FF gives (255, 0, 0) and 0x00FF00
// gives (0, 255, 0).
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

}  // namespace

// ---- Rows ------------------------------------------------------------------------------

QVariant CountClassRows::data(const QModelIndex& index, int role) const {
  if ((role != Qt::AccessibleTextRole && role != Qt::CheckStateRole) || !cellData_ || !index.isValid()) return {};
  return cellData_(index.row(), index.column(), role);
}

QVariant CountClassRows::headerData(int section, Qt::Orientation orientation, int role) const {
  // A column past the end of the titles yields an empty value, so the header may be asked before
  // the titles are set.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= titles_.size()) return {};
  return titles_[section];
}

void CountClassRows::SetTitles(const QStringList& titles) {
  titles_ = titles;
  emit headerDataChanged(Qt::Horizontal, 0, 3);
}

void CountClassRows::InsertRow(int row) {
  // The count must change between the begin and end calls, because attached views update their own
  // row bookkeeping from that pair.
  beginInsertRows({}, row, row);
  ++rows_;
  endInsertRows();
}

void CountClassRows::RemoveRow(int row) {
  if (row < 0 || row >= rows_) return;
  beginRemoveRows({}, row, row);
  --rows_;
  endRemoveRows();
}

void CountClassRows::Reset(int rows) {
  // A reset makes attached views drop their selection and current index, unlike the single-row
  // calls above.
  beginResetModel();
  rows_ = rows;
  endResetModel();
}

// ---- Drawing ---------------------------------------------------------------------------

CountClassDelegate::CountClassDelegate(CCountAutoDlg* dialog, CCountAutoListCtrl* list)
    : QStyledItemDelegate(list), dialog_(dialog), list_(list) {}

void CountClassDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Measured once and then kept; the member is mutable because painting is const.
  if (glyph_.isEmpty()) glyph_ = GetCheckBoxGlyphSize(list_);
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& palette = option.palette;
  painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
  const CountClassList& classes = dialog_->Classes();
  // A row without a class gets its background only, which covers a moment when the row count runs
  // ahead of the class list.
  if (index.row() < 0 || size_t(index.row()) >= classes.size()) return;
  const CountClass& c = classes[size_t(index.row())];
  switch (index.column()) {
    case kColumnEnable: {
      QRect glyph = option.rect;
      PlaceCheckBoxRect(glyph, glyph_);
      QStyleOptionButton box;
      box.rect = glyph;
      box.state = QStyle::State_Enabled | (c.param.enable != 0 ? QStyle::State_On : QStyle::State_Off);
      if (selected) box.state |= QStyle::State_Selected | QStyle::State_HasFocus;
      list_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, list_);
      break;
    }
    case kColumnName: {
      const QRect text = option.rect.adjusted(ScaleX(3), 0, -ScaleX(3), 0);
      painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
      painter->setFont(option.font);
      const QString shown = option.fontMetrics.elidedText(c.name, Qt::ElideRight, text.width());
      painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
      break;
    }
    case kColumnColor:
    case kColumnLabelColor: {
      const QRect cell = option.rect.adjusted(ScaleX(3), ScaleY(2), -ScaleX(3), -ScaleY(2));
      painter->fillRect(cell, FromColorRef(index.column() == kColumnColor ? c.color : c.extra.labelColor));
      break;
    }
    default: break;
  }
}

// ---- The shared table ------------------------------------------------------------------

CountClassTable::CountClassTable(QWidget* parent, int columns)
    : QTableView(parent), rows_(new CountClassRows(this, columns)) {
  setModel(rows_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  // Dragging a column divider ends the name edit with its text taken.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
    // The editor's geometry is set only when it opens, so it would no longer cover its cell after
    // a resize.
    if (edit_) EndNameEdit(true);
  });
}

CountClassTable::~CountClassTable() {
  if (popup_) {
    // The listener is detached before closing, so the closing pop-up cannot call back into a table
    // that is being destroyed.
    popup_->GetMenuBar()->SetListener(nullptr);
    popup_->close();
  }
}

QRect CountClassTable::CheckBoxRect(int row) const {
  QRect cell = visualRect(rows_->index(row, 0));
  PlaceCheckBoxRect(cell, GetCheckBoxGlyphSize(this));
  return cell;
}

void CountClassTable::RedrawRow(int row) {
  for (int column = 0; column < rows_->columnCount(); ++column) update(rows_->index(row, column));
}

bool CountClassTable::NameCellPressed(int row) {
  if (row != current_) {
    // The edit must end before the naming row moves, since the commit renames the class at
    // current_. With row 2 being edited, a click on row 5 first gives the text to class 2 and then
    // makes 5 the naming row.
    EndNameEdit(true);
    current_ = row;
    return false;
  }
  if (edit_) {
    EndNameEdit(false);
    return false;
  }
  OpenNameEdit(row);
  return true;
}

void CountClassTable::OpenNameEdit(int row) {
  QString name;
  if (!ClassName(row, name)) return;
  edit_ = new QLineEdit(viewport());
  edit_->setObjectName(QString::number(kNameEditId));
  edit_->setFrame(false);
  edit_->setFont(font());
  edit_->setText(name);
  edit_->setGeometry(visualRect(rows_->index(row, kColumnName)));
  edit_->installEventFilter(this);
  edit_->show();
  edit_->setFocus();
}

bool CountClassTable::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_.data()) return QTableView::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      // Return and Enter take the text, Escape drops it. Returning true stops the key here, so it
      // does not go on to the editor.
      EndNameEdit(key != Qt::Key_Escape);
      setFocus();
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // Focus kept inside the list (its header, its scroll bars) leaves the edit open.
    QWidget* next = QApplication::focusWidget();
    // No focus widget at all, as when the application loses focus, also ends the edit with its
    // text taken.
    if (!next || !isAncestorOf(next)) EndNameEdit(true);
  }
  return QTableView::eventFilter(watched, event);
}

void CountClassTable::EndNameEdit(bool commit) {
  QLineEdit* edit = edit_.data();
  // Cleared before anything else, so a nested call, for instance from a focus change while the
  // editor is hidden, finds null and returns.
  edit_ = nullptr;
  if (!edit) return;
  edit->removeEventFilter(this);
  if (commit) {
    const QString name = edit->text().trimmed();
    QString old;
    // The text is compared after trimming: " Cells " over the old name "Cells" counts as unchanged
    // and posts no request.
    if (!name.isEmpty() && ClassName(current_, old) && name != old) {
      Rename(current_, name);
      RedrawRow(current_);
    }
  }
  edit->hide();
  // Deletion is deferred because this can run inside the editor's own key or focus event.
  edit->deleteLater();
}

void CountClassTable::ShowColorPopup(const QRect& cell, uint32_t colour, uint32_t automaticColour) {
  // A second request while the pop-up is open only closes it, even if it came from a different
  // cell.
  if (popup_) {
    popup_->close();
    popup_ = nullptr;
    return;
  }
  if (palette_.empty()) palette_.assign(kCountPalette.begin(), kCountPalette.end());
  const QPoint below = viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
  auto* popup = new CMFCColorPopupMenuEx(nullptr, palette_, colour, xlate_qstring("ids_default"),
                                         xlate_qstring("ids_colorbuttonother"), QString(), {}, 5, automaticColour,
                                         this);
  popup->GetMenuBar()->SetListener(this);
  popup_ = popup;
  popup->adjustSize();
  // Kept on the screen that holds the cell.
  QPoint at = below;
  if (const QScreen* screen = QGuiApplication::screenAt(below)) {
    const QRect area = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one when the pop-up is
    // wider than the screen, as std::clamp requires. With an area from 0 to 1919 and a width of
    // 200, x = 1800 becomes 1719.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    // Without room below, the pop-up goes above the cell. For a cell with top 1000 and height 20,
    // below.y() is 1020; a pop-up 150 high on an area ending at 1079 moves to 1020 - 20 - 150 =
    // 850, so it ends where the cell starts.
    if (at.y() + popup->height() > area.bottom()) at.setY(std::max(area.top(), below.y() - cell.height() - popup->height()));
  }
  popup->Popup(at);
}

void CountClassTable::OnColorBarDestroyed() { popup_ = nullptr; }

void CountClassTable::OnColorDialog(bool open) {
  PopupCleanupView* view = UpdatesView();
  if (open)
    view->SetPopupCleanup(false);
  else
    ReenableViewUpdates(&view);
}

// ---- The automatic counting's list -----------------------------------------------------

CCountAutoListCtrl::CCountAutoListCtrl(CCountAutoDlg* dialog) : CountClassTable(dialog, 4), dialog_(dialog) {
  setItemDelegate(new CountClassDelegate(dialog, this));
}

CountClass* CCountAutoListCtrl::ClassAt(int row) const {
  CountClassList& classes = dialog_->Classes();
  // The negative test comes before the cast, which would turn -1 into a huge index. The result
  // points into the dialog's own list, so writing through it changes the class itself.
  return row >= 0 && size_t(row) < classes.size() ? &classes[size_t(row)] : nullptr;
}

bool CCountAutoListCtrl::ClassName(int row, QString& name) const {
  const CountClass* c = ClassAt(row);
  if (c) name = c->name;
  return c != nullptr;
}

void CCountAutoListCtrl::Rename(int row, const QString& name) {
  // No null test here: EndNameEdit calls this only after ClassName has found a class at the same
  // row.
  ClassAt(row)->name = name;
  dialog_->PostResegment(kResegmentRename);
}

PopupCleanupView* CCountAutoListCtrl::UpdatesView() { return dialog_->UpdatesFlag(); }

void CCountAutoListCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const QModelIndex index = indexAt(p);
  const int row = index.row();
  CountClass* c = index.isValid() ? ClassAt(row) : nullptr;
  // Empty space, a row without a class and the other mouse buttons get the table's standard
  // handling.
  if (!c || event->button() != Qt::LeftButton) {
    QTableView::mousePressEvent(event);
    return;
  }
  bool toggled = false, handled = false;
  switch (index.column()) {
    case kColumnEnable:
      // A click in the cell but beside the glyph only selects the row.
      if (CheckBoxRect(row).contains(p)) {
        c->param.enable = c->param.enable != 0 ? 0 : 1;
        dialog_->PostResegment();
        toggled = true;
      }
      break;
    // True only when an editor was just opened; the base handler is then skipped.
    case kColumnName: handled = NameCellPressed(row); break;
    case kColumnColor:
    case kColumnLabelColor: {
      // OnColorChosen finds its class through the naming row and its field through colorColumn_,
      // so both are set before the pop-up opens. As a side effect, the next click on this row's
      // name opens the editor at once.
      SetNamingRow(row);
      colorColumn_ = index.column();
      const bool label = colorColumn_ == kColumnLabelColor;
      ShowColorPopup(visualRect(index), label ? c->extra.labelColor : c->color,
                     label ? kAutomaticLabelColour : kAutomaticClassColour);
      handled = true;
      break;
    }
    default: break;
  }
  selectRow(row);
  if (toggled) viewport()->update();
  if (!handled) QTableView::mousePressEvent(event);
}

void CCountAutoListCtrl::OnColorChosen(COLORREF colour) {
  // The choice arrives after the click has been handled, so the row is looked up again and may no
  // longer hold a class.
  CountClass* c = ClassAt(CurrentRow());
  if (!c) return;
  const bool label = colorColumn_ == kColumnLabelColor;
  // The automatic entry is a marker, not a colour, and is replaced by the default of the column
  // clicked before it is stored.
  const uint32_t chosen = colour == kAutomaticEntry ? (label ? kAutomaticLabelColour : kAutomaticClassColour) : colour;
  uint32_t& target = label ? c->extra.labelColor : c->color;
  // Choosing the colour already set causes neither a redraw nor a new run.
  if (chosen == target) return;
  target = chosen;
  RedrawRow(CurrentRow());
  dialog_->PostResegment();
}

}  // namespace kestrix
