/*
 * Keeps each setting's state in a record owned by its tree item and shows its value in the item
 * text after the separator. When the current item changes, the open editors are committed and
 * closed, then the record's editor class decides which in-place editor the new item opens. While
 * an item is edited its value is off the label and CommitEditor writes it back, so a commit must
 * come before DestroyEditors if the value is to be kept. Scrolling, expanding, collapsing and a
 * focus move elsewhere end the editing that way. Clicks and the space key go through UserToggle,
 * which emits optionChanged; the check and radio setters emit nothing.
 */
#include "tree_options_ctrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <limits>

#include "control_metrics.h"
#include "log_font_qt.h"
#include "mnemonic_text.h"
#include "screen_dpi.h"
#include "tree_options_editors.h"
#include "tree_options_value_ctrls.h"
#include "xlate_qt.h"

namespace {

// Stored in the records as plain pointers and looked up with FindEditorClass when the item is
// edited. A name it does not find opens no editor.
constexpr const char* kNumEditClass = "CTreeOptionsNumEdit";
constexpr const char* kExternalEditClass = "CTreeOptionsEditExternal";
constexpr const char* kBrowseButtonClass = "CTreeOptionsBrowseButton";

// An item that owns its record.
class OptionItem final : public QTreeWidgetItem {
 public:
  OptionItem() = default;
  // Never null: SetItemEditor swaps in a new record and CopyItem assigns into the existing one.
  // Record() can therefore return null only for items of another class or a null item.
  std::unique_ptr<TreeItemRecord> record = std::make_unique<TreeItemRecord>();
};

// A transparent icon so that every item has an icon area to draw glyphs in.
QIcon BlankIcon(QSize size) {
  QPixmap pixmap(size);
  // A new QPixmap starts with undefined pixels, so it has to be cleared before use.
  pixmap.fill(Qt::transparent);
  return QIcon(pixmap);
}

}  // namespace

// Draws the check and radio glyphs, the colour swatches and the grey text of
// disabled items over the tree's own painting.
class TreeOptionsDelegate final : public QStyledItemDelegate {
 public:
  explicit TreeOptionsDelegate(CTreeOptionsCtrl* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  // The base class paints the row first, with the blank icon in place, and the glyph or swatch
  // then goes on top in the icon area. Items without a record get the plain painting only.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QTreeWidgetItem* item = tree_->itemFromIndex(index);
    const TreeItemRecord* record = tree_->Record(item);
    QStyleOptionViewItem opt = option;
    // Greys the text through the copied option, so the base painting needs no knowledge of
    // records.
    if (record != nullptr && !record->enabled)
      opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Disabled, QPalette::Text));
    QStyledItemDelegate::paint(painter, opt, index);
    if (record == nullptr) return;
    QRect icon = tree_->IconRect(item);
    const QPalette& pal = opt.palette;
    if (record->kind == kTreeItemCheckBox || record->kind == kTreeItemRadio) {
      const bool box = record->kind == kTreeItemCheckBox;
      const QSize glyph = GetCheckBoxGlyphSize(tree_);
      // A glyph may be taller than the icon area, for example 20 against 16 pixels; the area then
      // grows downwards to 20 so that the glyph is not cut in height.
      if (icon.height() < glyph.height()) icon.setHeight(glyph.height());
      // A partly ticked parent has checked and semiChecked both set: it is drawn as a normal tick
      // on the button colour instead of the base colour.
      painter->fillRect(icon, pal.color(box && record->semiChecked ? QPalette::Button : QPalette::Base));
      QStyleOptionButton button;
      // The glyph is limited to the area's size and then centred, so a narrow icon area cannot
      // make it spill over the label.
      button.rect = QRect(QPoint(0, 0), glyph.boundedTo(icon.size()));
      button.rect.moveCenter(icon.center());
      button.palette = pal;
      button.state = (record->checked ? QStyle::State_On : QStyle::State_Off) |
                     (record->enabled ? QStyle::State_Enabled : QStyle::State_None);
      tree_->style()->drawPrimitive(box ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &button,
                                    painter, tree_);
    } else if (record->kind == kTreeItemColour && record->showSwatch) {
      painter->fillRect(icon, ToQColor(record->colour));
    }
  }

 private:
  CTreeOptionsCtrl* tree_;
};

CTreeOptionsCtrl::CTreeOptionsCtrl(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIconSize(QSize(16, 16));
  // A view does not take ownership of its delegate; the delegate is freed because the tree is its
  // QObject parent.
  setItemDelegate(new TreeOptionsDelegate(this));
  // The old item's editors are closed before new ones are made, since the tree tracks a single
  // edited item and one widget of each type.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
    CommitAndCloseEditors();
    if (now != nullptr) CreateEditors(now);
  });
  // Expanding or collapsing moves the rows below, while the editors were placed for the old row
  // positions.
  connect(this, &QTreeWidget::itemExpanded, this, &CTreeOptionsCtrl::CommitAndCloseEditors);
  connect(this, &QTreeWidget::itemCollapsed, this, &CTreeOptionsCtrl::CommitAndCloseEditors);
  focusConnection_ =
      connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChange(now); });
}

CTreeOptionsCtrl::~CTreeOptionsCtrl() {
  // The widget's own destruction moves the focus; by then this part is gone.
  disconnect(focusConnection_);
  // Drops the values still being edited. The multi-line frame is constructed without a parent, so
  // destroying the tree's children would not free it.
  DestroyEditors();
}

// The cast also yields null for a null item, which lets callers pass the parent of a top-level
// item without a check of their own.
TreeItemRecord* CTreeOptionsCtrl::Record(const QTreeWidgetItem* item) const {
  const auto* option = dynamic_cast<const OptionItem*>(item);
  return option != nullptr ? option->record.get() : nullptr;
}

QTreeWidgetItem* CTreeOptionsCtrl::NewItem(const QString& text, QTreeWidgetItem* parent, int kind) {
  auto* item = new OptionItem;
  item->setText(0, text);
  item->setIcon(0, BlankIcon(iconSize()));
  item->record->kind = kind;
  if (parent != nullptr)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  return item;
}

QTreeWidgetItem* CTreeOptionsCtrl::InsertGroup(const QString& text, const QIcon& icon, QTreeWidgetItem* parent) {
  QTreeWidgetItem* item = NewItem(text, parent, kTreeItemGroup);
  if (!icon.isNull()) item->setIcon(0, icon);
  return item;
}

QTreeWidgetItem* CTreeOptionsCtrl::InsertCheckBox(const QString& text, QTreeWidgetItem* parent, bool checked,
                                                  qint64 userValue) {
  QTreeWidgetItem* item = NewItem(text, parent, kTreeItemCheckBox);
  Record(item)->checked = checked;
  Record(item)->userValue = userValue;
  return item;
}

// The item is inserted unselected first, because SetRadioButton finds the group through the item's
// position among its siblings. Inserting a second selected button therefore clears the first one
// of the same run.
QTreeWidgetItem* CTreeOptionsCtrl::InsertRadioButton(const QString& text, QTreeWidgetItem* parent, bool selected) {
  QTreeWidgetItem* item = NewItem(text, parent, kTreeItemRadio);
  if (selected) SetRadioButton(item);
  return item;
}

// The whole record is replaced, so a tick, colour, date or disabled state set earlier is lost; set
// such fields after this call. The item text stays. The class name is stored as a pointer and must
// outlive the record and its copies.
bool CTreeOptionsCtrl::SetItemEditor(QTreeWidgetItem* item, const char* editorClass) {
  auto* option = dynamic_cast<OptionItem*>(item);
  if (option == nullptr) return false;
  option->record = std::make_unique<TreeItemRecord>();
  option->record->kind = kTreeItemEditor;
  option->record->editorClass = editorClass;
  return true;
}

void CTreeOptionsCtrl::AddNumericEdit(QTreeWidgetItem* item, const char* spinClass) {
  if (!SetItemEditor(item, kNumEditClass)) return;
  Record(item)->companionClass = spinClass;
  // Has to follow SetItemEditor, which sets the kind to kTreeItemEditor.
  Record(item)->kind = kTreeItemNumeric;
  Record(item)->userValue = 0;
}

void CTreeOptionsCtrl::AddExternalProgramEdit(QTreeWidgetItem* item) {
  if (!SetItemEditor(item, kExternalEditClass)) return;
  Record(item)->companionClass = kBrowseButtonClass;
  Record(item)->kind = kTreeItemFile;
}

// Splits at the first separator: in "Buffers: 8" it is found at 7 and is 2 long, so the value
// starts at 9 and is "8". A label must not contain the separator itself, or the value would begin
// too early. Without a separator the result is empty.
QString CTreeOptionsCtrl::GetEditText(const QTreeWidgetItem* item) const {
  const QString text = item->text(0);
  const qsizetype at = text.indexOf(separator);
  return at < 0 ? QString() : text.mid(at + separator.size());
}

// Replaces everything after the first separator; an item that has none, such as one whose value
// was stripped for editing, gets the separator appended along with the value.
void CTreeOptionsCtrl::SetEditText(QTreeWidgetItem* item, const QString& value) {
  const QString text = item->text(0);
  const qsizetype at = text.indexOf(separator);
  item->setText(0, (at < 0 ? text : text.left(at)) + separator + value);
}

void CTreeOptionsCtrl::StripItemValue(QTreeWidgetItem* item) {
  const QString text = item->text(0);
  const qsizetype at = text.indexOf(separator);
  if (at >= 0) item->setText(0, text.left(at));
}

// The record keeps the colour itself and the text shows it as red, green, blue in hexadecimal: the
// record's default 0x000000FF is red and becomes "&FF0000".
void CTreeOptionsCtrl::SetColourValue(QTreeWidgetItem* item, COLORREF colour) {
  if (TreeItemRecord* r = Record(item)) r->colour = colour;
  const QColor c = ToQColor(colour);
  SetEditText(item, QString::asprintf("&%02x%02x%02x", c.red(), c.green(), c.blue()).toUpper());
}

void CTreeOptionsCtrl::SetFontValue(QTreeWidgetItem* item, const LogFontW& font) {
  if (TreeItemRecord* r = Record(item)) r->font = font;
  SetEditText(item, LogFontFaceName(font));
}

void CTreeOptionsCtrl::SetIPAddressValue(QTreeWidgetItem* item, quint32 address) {
  if (TreeItemRecord* r = Record(item)) r->address = address;
  SetEditText(item, CTreeOptionsIPAddressCtrl::FormatAddress(address));
}

void CTreeOptionsCtrl::SetDateValue(QTreeWidgetItem* item, const QDate& date) {
  if (TreeItemRecord* r = Record(item)) r->date = date;
  SetEditText(item, CTreeOptionsDateCtrl::FormatDate(date));
}

void CTreeOptionsCtrl::DeleteAllItems() {
  DestroyEditors();  // their items go too: nothing to commit
  // Clearing changes the current item. With signals blocked, the constructor's handler does not
  // run and cannot open editors on items that are about to go.
  const QSignalBlocker block(this);
  clear();
}

void CTreeOptionsCtrl::Redraw(const QTreeWidgetItem* item) { viewport()->update(visualItemRect(item)); }

// ChangeCheckBox takes the state to move away from, hence the negation. Children and the parent
// box follow; SetCheckState changes this one item alone.
bool CTreeOptionsCtrl::SetCheckBox(QTreeWidgetItem* item, bool checked) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemCheckBox) return false;
  ChangeCheckBox(item, !checked);
  return true;
}

bool CTreeOptionsCtrl::GetCheckBox(const QTreeWidgetItem* item, bool& checked) const {
  const TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemCheckBox) return false;
  checked = r->checked;
  return true;
}

// Works one level down and one level up: grandchildren and the grandparent keep their state.
void CTreeOptionsCtrl::ChangeCheckBox(QTreeWidgetItem* item, bool current) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr) return;
  // Painting is held back until the item, its children and its parent agree with each other.
  setUpdatesEnabled(false);
  r->checked = !current;
  Redraw(item);
  for (int i = 0; i < item->childCount(); ++i)
    if (TreeItemRecord* child = Record(item->child(i)); child != nullptr && child->kind == kTreeItemCheckBox) {
      child->checked = !current;
      Redraw(item->child(i));
    }
  QTreeWidgetItem* parent = item->parent();
  // Recomputes the parent from all its check-box children, ignoring other kinds. With 2 of 3
  // ticked, allCleared and allTicked are both false, so the parent becomes checked and
  // semiChecked; with 3 of 3 it is checked only, with none it is neither.
  if (TreeItemRecord* p = Record(parent); p != nullptr && p->kind == kTreeItemCheckBox) {
    bool allCleared = true, allTicked = true;
    for (int i = 0; i < parent->childCount(); ++i)
      if (const TreeItemRecord* child = Record(parent->child(i)); child != nullptr && child->kind == kTreeItemCheckBox) {
        allCleared = allCleared && !child->checked;
        allTicked = allTicked && child->checked;
      }
    if (allCleared || parent->childCount() == 0) {
      p->checked = false;
      p->semiChecked = false;
    } else {
      p->checked = true;
      p->semiChecked = !allTicked;
    }
    Redraw(parent);
  }
  setUpdatesEnabled(true);
}

// Sets just this box: no children, no parent and no change to its semiChecked mark.
bool CTreeOptionsCtrl::SetCheckState(QTreeWidgetItem* item, bool checked) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemCheckBox) return false;
  r->checked = checked;
  Redraw(item);
  return true;
}

bool CTreeOptionsCtrl::SetSemiChecked(QTreeWidgetItem* item, bool semi) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemCheckBox) return false;
  r->semiChecked = semi;
  Redraw(item);
  return true;
}

bool CTreeOptionsCtrl::GetSemiChecked(const QTreeWidgetItem* item, bool& semi) const {
  const TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemCheckBox) return false;
  semi = r->semiChecked;
  return true;
}

// The siblings of a radio group: the children of the parent (or the top level).
static QTreeWidgetItem* SiblingAt(CTreeOptionsCtrl* tree, QTreeWidgetItem* parent, int i) {
  return parent != nullptr ? parent->child(i) : tree->topLevelItem(i);
}
static int SiblingCount(const CTreeOptionsCtrl* tree, const QTreeWidgetItem* parent) {
  return parent != nullptr ? parent->childCount() : tree->topLevelItemCount();
}

bool CTreeOptionsCtrl::SetRadioButton(QTreeWidgetItem* item) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemRadio) return false;
  // The item's own run of radio siblings, bounded by other items on both sides,
  // so that a second radio group under the same parent keeps its choice.
  QTreeWidgetItem* parent = item->parent();
  auto isRadio = [this, parent](int i) {
    const TreeItemRecord* s = Record(SiblingAt(this, parent, i));
    return s != nullptr && s->kind == kTreeItemRadio;
  };
  const int at = parent != nullptr ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  // Walks back to the start of the run, then forward to its end. With radio, radio, check box,
  // radio, radio and the item at 4, first becomes 3 and only children 3 and 4 are touched.
  int first = at;
  while (first > 0 && isRadio(first - 1)) --first;
  for (int i = first; i < SiblingCount(this, parent) && isRadio(i); ++i) {
    QTreeWidgetItem* sibling = SiblingAt(this, parent, i);
    Record(sibling)->checked = sibling == item;
    Redraw(sibling);
  }
  return true;
}

// The index counts children from the first one, and the walk gives up at the first child that is
// not a radio button. An index that is negative or past the end returns false and leaves the
// present choice alone.
bool CTreeOptionsCtrl::SetRadioButtonIndex(QTreeWidgetItem* parent, int index) {
  for (int i = 0; i < SiblingCount(this, parent); ++i) {
    QTreeWidgetItem* child = SiblingAt(this, parent, i);
    const TreeItemRecord* c = Record(child);
    if (c == nullptr || c->kind != kTreeItemRadio) return false;
    if (i == index) return SetRadioButton(child);
  }
  return false;
}

bool CTreeOptionsCtrl::GetRadioButton(const QTreeWidgetItem* item, bool& selected) const {
  const TreeItemRecord* r = Record(item);
  if (r == nullptr || r->kind != kTreeItemRadio) return false;
  selected = r->checked;
  return true;
}

// Returns the first selected button it meets, with its index counted inside its own run of radio
// buttons. For radio, radio, check box, radio, radio with only the last one selected, index is 1
// and item is the child at 4.
bool CTreeOptionsCtrl::GetRadioButtonIndex(QTreeWidgetItem* parent, int& index, QTreeWidgetItem*& item) const {
  index = -1;
  item = nullptr;
  int count = 0;
  for (int i = 0; i < SiblingCount(this, parent); ++i) {
    // The cast only satisfies SiblingAt's signature; nothing is changed through it.
    QTreeWidgetItem* child = SiblingAt(const_cast<CTreeOptionsCtrl*>(this), parent, i);
    const TreeItemRecord* c = Record(child);
    if (c == nullptr || c->kind != kTreeItemRadio) {
      count = 0;  // a new radio group starts after a non-radio item
      continue;
    }
    if (c->checked) {
      index = count;
      item = child;
      return true;
    }
    ++count;
  }
  return false;
}

// Reaches the direct children of every kind, but not their children or the parent itself. A null
// parent is refused here rather than taken as the top level.
bool CTreeOptionsCtrl::SetGroupEnable(QTreeWidgetItem* parent, bool enable) {
  if (parent == nullptr) return false;
  for (int i = 0; i < parent->childCount(); ++i)
    if (TreeItemRecord* c = Record(parent->child(i))) {
      c->enabled = enable;
      Redraw(parent->child(i));
    }
  return true;
}

static bool SetEnableOfKind(CTreeOptionsCtrl* tree, QTreeWidgetItem* item, bool enable, int kind) {
  TreeItemRecord* r = tree->Record(item);
  if (r == nullptr || r->kind != kind) return false;
  r->enabled = enable;
  // Repaints the whole viewport, because Redraw is private to the class and this is a free
  // function.
  tree->viewport()->update();
  return true;
}
static bool GetEnableOfKind(const CTreeOptionsCtrl* tree, const QTreeWidgetItem* item, bool& enabled, int kind) {
  const TreeItemRecord* r = tree->Record(item);
  if (r == nullptr || r->kind != kind) return false;
  enabled = r->enabled;
  return true;
}

bool CTreeOptionsCtrl::SetCheckBoxEnable(QTreeWidgetItem* item, bool enable) {
  return SetEnableOfKind(this, item, enable, kTreeItemCheckBox);
}
bool CTreeOptionsCtrl::SetRadioButtonEnable(QTreeWidgetItem* item, bool enable) {
  return SetEnableOfKind(this, item, enable, kTreeItemRadio);
}
bool CTreeOptionsCtrl::GetRadioButtonEnable(const QTreeWidgetItem* item, bool& enabled) const {
  return GetEnableOfKind(this, item, enabled, kTreeItemRadio);
}
bool CTreeOptionsCtrl::GetCheckBoxEnable(const QTreeWidgetItem* item, bool& enabled) const {
  return GetEnableOfKind(this, item, enabled, kTreeItemCheckBox);
}

// The editor and companion names are copied as pointers, so original and copy share the same
// strings.
QTreeWidgetItem* CTreeOptionsCtrl::CopyItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent) {
  auto* copy = new OptionItem;
  copy->setText(0, item->text(0));
  copy->setIcon(0, item->icon(0));
  copy->setFlags(item->flags());
  copy->setExpanded(false);
  if (const TreeItemRecord* r = Record(item)) *copy->record = *r;  // a deep copy: the record holds values only
  if (newParent != nullptr)
    newParent->addChild(copy);
  else
    addTopLevelItem(copy);
  // The expanded state is held by the view, so it can take effect only after the copy has been
  // added to the tree.
  copy->setExpanded(item->isExpanded());
  return copy;
}

// Copies an item before its children, which keeps their order. newParent must lie outside the
// branch: otherwise the copies would join the children still being walked and the recursion would
// not end.
QTreeWidgetItem* CTreeOptionsCtrl::CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* newParent) {
  QTreeWidgetItem* copy = CopyItem(item, newParent);
  for (int i = 0; i < item->childCount(); ++i) CopyBranch(item->child(i), copy);
  return copy;
}

QRect CTreeOptionsCtrl::IconRect(const QTreeWidgetItem* item) const {
  return SubRect(item, QStyle::SE_ItemViewItemDecoration);
}

QRect CTreeOptionsCtrl::LabelRect(const QTreeWidgetItem* item) const {
  QRect text = SubRect(item, QStyle::SE_ItemViewItemText);
  if (text.isEmpty()) return text;
  // Cuts the text area down to the label itself so that an editor can start right beside it. With
  // an area of 300 pixels and a text of 60, the width is 64; a longer text keeps the area's width.
  text.setWidth(std::min(text.width(), fontMetrics().horizontalAdvance(item->text(0)) + 4));
  return text;
}

// Asks the style where it puts the icon or text, using an option filled in for this item. An item
// without a valid index gives an empty rectangle.
QRect CTreeOptionsCtrl::SubRect(const QTreeWidgetItem* item, QStyle::SubElement element) const {
  const QModelIndex index = indexFromItem(item);
  if (!index.isValid()) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  itemDelegate()->sizeHint(option, index);  // nothing cached; keeps the option complete
  // The style reserves room for an icon and a text only when these flags are set; without them the
  // parts would be laid out differently from the painted row.
  option.features |= QStyleOptionViewItem::HasDecoration;
  option.decorationSize = iconSize();
  option.icon = item->icon(0);
  option.text = item->text(0);
  option.features |= QStyleOptionViewItem::HasDisplay;
  return style()->subElementRect(element, &option, this);
}

// Chooses by the family of the record's editor class. An item without a record or with an unknown
// editor class opens nothing and is not marked as edited.
void CTreeOptionsCtrl::CreateEditors(QTreeWidgetItem* item) {
  const TreeItemRecord* record = Record(item);
  const EditorClassInfo* editor = record != nullptr ? FindEditorClass(record->editorClass) : nullptr;
  if (editor == nullptr) return;
  if (editor->family == EditorFamily::Date || editor->family == EditorFamily::IPAddress) {
    CreateValueEditor(item, *editor);
    return;
  }
  if (editor->family == EditorFamily::BrowseButton &&
      (record->kind == kTreeItemColour || record->kind == kTreeItemFont)) {
    // A colour or font item: the button alone, at the row's right end beside the label.
    editing_ = item;
    // No text is kept: CommitEditor rebuilds the value from the button's colour or font.
    StripItemValue(item);
    const QRect label = LabelRect(item);
    const QRect row = visualItemRect(item);
    auto* browse = new CTreeOptionsBrowseButton(this, viewport());
    browse->SetColour(record->colour);
    browse->SetLogFont(record->font);
    const int w = browse->GetButtonWidth();
    // QRect::right() is the last pixel inside, hence the + 1: with a right edge of 299 and a width
    // of 20 the button covers 280 to 299.
    browse->setGeometry(row.right() - w + 1, label.top(), w, label.height());
    browse_ = browse;
    browse->show();
    return;
  }
  if (editor->family == EditorFamily::Combo) {
    CreateCombo(item);
    return;
  }
  if (editor->family != EditorFamily::Edit) return;
  if (editor->multiLine) {
    CreateMultiLine(item);
    return;
  }
  const auto [value, label, row] = BeginEditing(item);
  auto* edit = new CTreeOptionsEdit(*editor, this, item, viewport());
  edit->setText(value);
  const int left = label.right() + 2;
  // The edit takes the space from 2 pixels past the label to the row's end, but at least 20
  // pixels, so it stays usable beside a long label.
  const QRect area(left, label.top(), std::max(20, row.right() - left), CTreeOptionsEdit::GetEditHeight(label.height()));
  edit->setGeometry(area);
  edit->setFont(font());
  edit_ = edit;
  // The companion takes its width from the edit's right end. With an area from 102 to 299 and a
  // spin control 20 wide, the control covers 280 to 299 and the edit shrinks to 102 to 279.
  if (const EditorClassInfo* companion = FindEditorClass(record->companionClass);
      companion != nullptr && companion->family == EditorFamily::Spin) {
    auto* spin = new CTreeOptionsSpinCtrl(*companion, edit, viewport());
    const int w = spin->sizeHint().height();
    spin->setGeometry(area.right() - w + 1, area.top(), w, area.height());
    edit->setGeometry(area.adjusted(0, 0, -w, 0));
    spin_ = spin;
    spin->show();
  } else if (CTreeOptionsBrowseButton* browse = AddCompanionBrowseButton(*record, row, area.bottom())) {
    edit->setGeometry(area.adjusted(0, 0, -browse->width(), 0));
  }
  edit->show();
  edit->FinishCreation();
  // Handed over once the selection change is through (the WM_USER + 1 of the original).
  if (FocusEditorOnOpen) QMetaObject::invokeMethod(this, &CTreeOptionsCtrl::FocusFirstEditor, Qt::QueuedConnection);
}

// Callers reduce their editor by the button's width, so they must test for null first.
CTreeOptionsBrowseButton* CTreeOptionsCtrl::AddCompanionBrowseButton(const TreeItemRecord& record, const QRect& row,
                                                                     int editorBottom) {
  const EditorClassInfo* companion = FindEditorClass(record.companionClass);
  if (companion == nullptr || companion->family != EditorFamily::BrowseButton) return nullptr;
  auto* browse = new CTreeOptionsBrowseButton(this, viewport());
  const int w = browse->GetButtonWidth();
  browse->setGeometry(row.right() - w + 1, row.top(), w, editorBottom - row.top() + 1);
  browse_ = browse;
  browse->show();
  return browse;
}

// The order matters: the value is read before it is stripped, and the rectangles are measured
// after stripping and scrolling, since both change where the label ends or lies in the viewport.
CTreeOptionsCtrl::EditingStart CTreeOptionsCtrl::BeginEditing(QTreeWidgetItem* item) {
  editing_ = item;
  EditingStart start{GetEditText(item), {}, {}};
  StripItemValue(item);
  scrollToItem(item);
  start.label = LabelRect(item);
  start.row = visualItemRect(item);
  return start;
}

void CTreeOptionsCtrl::CreateMultiLine(QTreeWidgetItem* item) {
  const auto [value, label, row] = BeginEditing(item);
  const int left = label.right() + 2;
  // Made before the editor's area is worked out, because its width decides where the editor ends.
  CTreeOptionsBrowseButton* browse = AddCompanionBrowseButton(*Record(item), row, label.bottom());
  const int right = row.right() - (browse != nullptr ? browse->width() : 0);
  const QRect area(left, label.top(), std::max(20, right - left + 1), CTreeOptionsEdit::GetEditHeight(label.height()));
  auto* frame = new CMultiLineEditFrameWnd();
  // Starts from the record's full text; the label holds only the display form that CommitEditor
  // derives from it.
  frame->SetValue(Record(item)->fullText);
  frame->setFont(font());
  // The frame is a window of its own, so it needs screen coordinates, unlike the other editors,
  // which are children of the viewport.
  frame->setGeometry(QRect(viewport()->mapToGlobal(area.topLeft()), area.size()));
  multi_ = frame;
  frame->show();
  if (FocusEditorOnOpen) QMetaObject::invokeMethod(this, &CTreeOptionsCtrl::FocusFirstEditor, Qt::QueuedConnection);
}

void CTreeOptionsCtrl::CreateCombo(QTreeWidgetItem* item) {
  const auto [value, label, row] = BeginEditing(item);
  auto* combo = new CTreeOptionsCombo(this, item, viewport());
  combo->setFont(font());
  // The list is filled before ShowValue is called, so the entries are there when the value is
  // shown.
  if (FillCombo) FillCombo(item, combo);
  combo->ShowValue(value);
  // sizeHintForRow gives -1 for an empty list; the lower limit of 1 keeps the division below
  // valid. A scaled drop height of 200 with rows of 20 gives 10 visible entries.
  const int rowHeight = std::max(1, combo->view()->sizeHintForRow(0));
  combo->setMaxVisibleItems(std::max(1, ScaleY(CTreeOptionsCombo::GetDropHeight()) / rowHeight));
  const int left = label.right() + 2;
  const int height = combo->sizeHint().height();
  CTreeOptionsBrowseButton* browse = AddCompanionBrowseButton(*Record(item), row, label.top() + height - 1);
  const int right = row.right() - (browse != nullptr ? browse->width() : 0);
  combo->setGeometry(left, label.top(), std::max(20, right - left + 1), height);
  combo_ = combo;
  combo->show();
  if (FocusEditorOnOpen) QMetaObject::invokeMethod(this, &CTreeOptionsCtrl::FocusFirstEditor, Qt::QueuedConnection);
}

// Loads the date or address from the record, not from the label text. An item without a valid date
// starts at today's.
void CTreeOptionsCtrl::CreateValueEditor(QTreeWidgetItem* item, const EditorClassInfo& editor) {
  const TreeItemRecord* record = Record(item);
  const auto [value, label, row] = BeginEditing(item);
  const int left = label.right() + 2;
  const QRect area(left, label.top(), std::max(60, row.right() - left), std::max(row.height(), 20));
  if (editor.family == EditorFamily::Date) {
    auto* date = new CTreeOptionsDateCtrl(viewport());
    date->setDate(record->date.isValid() ? record->date : QDate::currentDate());
    date->setGeometry(area);
    date_ = date;
    date->show();
  } else {
    auto* ip = new CTreeOptionsIPAddressCtrl(viewport());
    ip->SetAddress(record->address);
    ip->setGeometry(area);
    ip_ = ip;
    ip->show();
  }
}

// Does nothing unless the item is the one being edited. The value was taken off the label when
// editing began, so each kind of editor has to write a text back here, even when its content is
// not accepted.
void CTreeOptionsCtrl::CommitEditor(QTreeWidgetItem* item) {
  if (item == nullptr || item != editing_) return;
  if (combo_ != nullptr) SetEditText(item, combo_->currentText());
  if (multi_ != nullptr) {
    Record(item)->fullText = multi_->Value();
    SetEditText(item, CTreeOptionsEdit::GetDisplayText(Record(item)->fullText));
  }
  if (edit_ != nullptr) SetEditText(item, edit_->text());
  // The button supplies the value only when it stands alone; next to an edit, the edit's text
  // counts.
  if (browse_ != nullptr && edit_ == nullptr && Record(item)->kind == kTreeItemColour)
    SetColourValue(item, browse_->Colour());
  if (browse_ != nullptr && edit_ == nullptr && Record(item)->kind == kTreeItemFont)
    SetFontValue(item, browse_->LogFont());
  if (date_ != nullptr) SetDateValue(item, date_->date().isValid() ? date_->date() : Record(item)->date);
  if (ip_ != nullptr) {
    quint32 address = 0;
    // Any result other than 4 is treated as an incomplete address: the record stays unchanged and
    // its old address returns to the label.
    if (ip_->GetAddress(address) == 4)
      SetIPAddressValue(item, address);
    else
      SetEditText(item, CTreeOptionsIPAddressCtrl::FormatAddress(Record(item)->address));  // left as it was
  }
}

// Discards whatever the editors hold, so call CommitEditor first to keep it.
void CTreeOptionsCtrl::DestroyEditors() {
  if (multi_ != nullptr) multi_->close();
  for (QWidget* w : {static_cast<QWidget*>(combo_.data()), static_cast<QWidget*>(multi_.data()),
                     static_cast<QWidget*>(edit_.data()), static_cast<QWidget*>(spin_.data()),
                     static_cast<QWidget*>(date_.data()),
                     static_cast<QWidget*>(ip_.data()), static_cast<QWidget*>(browse_.data())})
    if (w != nullptr) {
      w->hide();
      // Deletion is deferred because this can run from a focus change or key event of the very
      // editor being closed.
      w->deleteLater();
    }
  // The widgets still exist until the event loop deletes them, so the pointers are cleared by
  // hand. CreateEditors may then open a new set at once.
  combo_ = nullptr;
  multi_ = nullptr;
  edit_ = nullptr;
  spin_ = nullptr;
  date_ = nullptr;
  ip_ = nullptr;
  browse_ = nullptr;
  editing_ = nullptr;
}

void CTreeOptionsCtrl::CommitAndCloseEditors() {
  if (editing_ == nullptr) return;
  CommitEditor(editing_);
  DestroyEditors();
}

void CTreeOptionsCtrl::RebuildEditors() {
  // Kept in a local because DestroyEditors resets editing_ before the editors are opened again.
  QTreeWidgetItem* item = editing_;
  if (item == nullptr) return;
  CommitEditor(item);
  DestroyEditors();
  CreateEditors(item);
}

void CTreeOptionsCtrl::OnFocusChange(QWidget* now) {
  // A null widget means that the application lost the focus, for instance to another program; the
  // editing goes on.
  if (editing_ == nullptr || now == nullptr) return;
  if (edit_ != nullptr && edit_->Browsing()) return;  // its dialog has the focus
  for (QWidget* w = now; w != nullptr; w = w->parentWidget())
    if (w == combo_ || w == multi_ || w == edit_ || w == spin_ || w == browse_) return;  // the combo's list too
  if ((date_ != nullptr && date_->IsOwnWindow(now)) || (ip_ != nullptr && ip_->IsOwnWindow(now))) return;
  // The tree itself may take the focus without ending the editing, so its keys can be used while
  // an editor is open.
  if (now == this || now == viewport()) return;
  CommitAndCloseEditors();
}

void CTreeOptionsCtrl::wheelEvent(QWheelEvent* event) {
  CommitAndCloseEditors();
  QTreeWidget::wheelEvent(event);
}

// Editors are placed once from the row's position, and the multi-line frame at screen coordinates
// would not move with the rows. They are closed before the rows shift.
void CTreeOptionsCtrl::scrollContentsBy(int dx, int dy) {
  CommitAndCloseEditors();
  QTreeWidget::scrollContentsBy(dx, dy);
}

void CTreeOptionsCtrl::UserToggle(QTreeWidgetItem* item) {
  TreeItemRecord* r = Record(item);
  if (r == nullptr || !r->enabled) return;
  if (r->kind == kTreeItemCheckBox) {
    ChangeCheckBox(item, r->checked);
  } else if (r->kind == kTreeItemRadio) {
    // A selected radio button cannot be cleared by the user, and choosing it again sends no
    // signal.
    if (r->checked) return;
    SetRadioButton(item);
  } else {
    return;
  }
  emit optionChanged(item, kCodeUserChange);
}

void CTreeOptionsCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (QTreeWidgetItem* item = itemAt(at); item != nullptr && event->button() == Qt::LeftButton) {
    // Without ToggleOnIconOnly anywhere on the row counts, the label included.
    const bool counted = ToggleOnIconOnly ? IconRect(item).contains(at) : visualItemRect(item).contains(at);
    if (counted) UserToggle(item);
  }
  // The base class still gets every press: it handles selection and the current item, which in
  // turn opens the editors.
  QTreeWidget::mousePressEvent(event);
}

// The order of the list decides which editor gets the focus. The browse button is last, so it is
// chosen only when it has no visible editor beside it.
QWidget* CTreeOptionsCtrl::FirstOpenEditor() const {
  for (QWidget* w : {static_cast<QWidget*>(combo_.data()), static_cast<QWidget*>(multi_.data()),
                     static_cast<QWidget*>(edit_.data()), static_cast<QWidget*>(date_.data()),
                     static_cast<QWidget*>(ip_.data()), static_cast<QWidget*>(browse_.data())})
    if (w != nullptr && w->isVisible()) return w;
  return nullptr;
}

// Also called through the event queue, by which time the editors may have been closed; it then
// does nothing.
void CTreeOptionsCtrl::FocusFirstEditor() {
  if (QWidget* editor = FirstOpenEditor()) editor->setFocus();
}

void CTreeOptionsCtrl::keyPressEvent(QKeyEvent* event) {
  // Right enters the editor only when the current item has one open; otherwise it keeps its usual
  // meaning in the tree.
  if (event->key() == Qt::Key_Right && editing_ != nullptr && editing_ == currentItem() && FirstOpenEditor() != nullptr) {
    FocusFirstEditor();
    return;
  }
  // Plain space ends here even on an item that cannot be toggled; with a modifier it goes to the
  // base class.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && currentItem() != nullptr) {
    UserToggle(currentItem());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

int ParseLeadingInt(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  bool negative = false;
  // Accepts a single sign and steps past it; a sign without digits gives 0.
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) negative = text[i++] == QLatin1Char('-');
  qint64 value = 0;
  // One above the largest int, so that "-2147483648" is reached exactly while the same digits
  // without a sign are clamped to 2147483647. Capping at every digit also keeps value * 10 far
  // within 64 bits, however long the text is.
  constexpr qint64 kLimit = qint64(std::numeric_limits<int>::max()) + 1;
  for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
    value = std::min(kLimit, value * 10 + (text[i].unicode() - '0'));
  value = negative ? -value : value;
  return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// On save, value keeps its old content when the item is not a check box. Loading goes through
// SetCheckBox and overwrites the check-box children, so load a parent before its children.
void DDX_TreeCheck(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* item, int& value) {
  if (save) {
    bool checked = false;
    if (tree.GetCheckBox(item, checked)) value = checked ? 1 : 0;
  } else {
    tree.SetCheckBox(item, value != 0);
  }
}

// Saving gives -1 when nothing is selected; loading -1 changes nothing, so it does not clear an
// existing choice.
void DDX_TreeRadio(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* parent, int& index) {
  if (save) {
    QTreeWidgetItem* item = nullptr;
    tree.GetRadioButtonIndex(parent, index, item);
  } else {
    tree.SetRadioButtonIndex(parent, index);
  }
}

// Reads the label, not an open editor. Commit the editors before saving: an item being edited has
// no value on its label and would read as 0.
void DDX_TreeEditInt(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* item, int& value) {
  if (save)
    value = ParseLeadingInt(tree.GetEditText(item));
  else
    tree.SetEditText(item, QString::number(value));
}

QString LoadTextWithoutMnemonics(const char* key) { return TextWithoutMnemonics(xlate_qstring(key)); }
