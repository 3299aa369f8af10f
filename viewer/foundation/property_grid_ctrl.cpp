/*
 * Implements a two-column property grid on QTreeWidget: names on the left, values painted by the
 * properties themselves on the right. Each property owns its tree item and its children, and the
 * item carries a pointer back to the property, which is how clicks and painting find it. One row
 * at a time can be edited: EditItem has the property create its controls, LayoutInPlaceControls
 * keeps them over the cell, and EndEditItem commits or drops the input and removes them. A changed
 * value travels through NotifyChanged and PropertyValueChanged to the propertyChanged signal, held
 * back while an edit is closing.
 */
#include "property_grid_ctrl.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace {

// A spin box that takes any typed integer and keeps it within its bounds,
// instead of refusing the keystroke that crosses one.
class BoundedSpinBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // Turns a refusal into acceptance when the text is an integer. With bounds 0 to 100, a typed 250
  // is Invalid to QSpinBox but parses, so the keystroke stands and valueFromText later gives 100.
  // Text that isn't a number is still refused.
  QValidator::State validate(QString& text, int& pos) const override {
    const QValidator::State state = QSpinBox::validate(text, pos);
    bool ok = false;
    text.toLongLong(&ok);
    return state == QValidator::Invalid && ok ? QValidator::Acceptable : state;
  }
  // Clamped as a 64-bit number before the cast, so a typed 3000000000 becomes the maximum and does
  // not overflow int. Text that can't be parsed, such as an empty field, keeps the current value.
  int valueFromText(const QString& text) const override {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(v, minimum(), maximum())) : value();
  }
};

// Item data slot, used in column 0, that holds the address of the owning property; PropertyOfItem
// reads it back.
constexpr int kPropertyRole = Qt::UserRole + 1;

// Paints value cells through their property; names are painted as usual.
class ValueCellDelegate final : public QStyledItemDelegate {
 public:
  explicit ValueCellDelegate(PropertyGridCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    PropertyGridProperty* property = grid_->PropertyOfItem(grid_->itemFromIndex(index));
    if (index.column() != 1 || property == nullptr || property->IsGroup()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    property->OnDrawValue(*painter, option.rect);
    painter->restore();
  }

 private:
  PropertyGridCtrl* grid_;
};

}  // namespace

// ---- PropertyGridProperty ----

PropertyGridProperty::PropertyGridProperty(const QString& groupName, quint64 data)
    : name_(groupName), data_(data), group_(true), item_(std::make_unique<QTreeWidgetItem>()) {
  item_->setText(0, name_);
  // This property owns item_, so the stored address stays valid for as long as the item exists.
  item_->setData(0, kPropertyRole, QVariant::fromValue<quintptr>(quintptr(this)));
}

PropertyGridProperty::PropertyGridProperty(const QString& name, const QVariant& value, quint64 data)
    : name_(name), value_(value), data_(data), item_(std::make_unique<QTreeWidgetItem>()) {
  item_->setText(0, name_);
  item_->setData(0, kPropertyRole, QVariant::fromValue<quintptr>(quintptr(this)));
}

PropertyGridProperty::~PropertyGridProperty() {
  // The grid must not keep edited_ pointing at a dead row, so an open edit is dropped here.
  // OnEndEdit then leaves the control members null, and the deletes below do nothing.
  if (grid_ != nullptr && grid_->edited_ == this) grid_->EndEditItem(false);
  // Children first: deleting a tree item deletes the items below it.
  children_.clear();
  delete combo_.data();
  delete edit_.data();
  delete button_.data();
}

// Takes ownership of the child in every case: when this property is not a group, the child is
// deleted on return, and the caller must not use it again.
bool PropertyGridProperty::AddSubItem(PropertyGridProperty* child) {
  std::unique_ptr<PropertyGridProperty> owned(child);
  if (!group_ || child == nullptr) return false;
  child->parent_ = this;
  item_->addChild(child->item_.get());
  if (grid_ != nullptr) child->Attach(grid_, item_.get());
  children_.push_back(std::move(owned));
  return true;
}

PropertyGridProperty* PropertyGridProperty::GetSubItem(int index) const {
  return index >= 0 && index < GetSubItemsCount() ? children_[size_t(index)].get() : nullptr;
}

void PropertyGridProperty::RemoveAllSubItems() { children_.clear(); }

void PropertyGridProperty::SetName(const QString& name) {
  name_ = name;
  item_->setText(0, name);
}

// Ignores groups and values of a different type: an int row given a QString keeps its int. A row
// whose value is still invalid takes any type. No propertyChanged is emitted; that is left to
// NotifyChanged.
void PropertyGridProperty::SetValue(const QVariant& value) {
  if (group_) return;
  if (value_.isValid() && value.typeId() != value_.typeId()) return;
  value_ = value;
  ShowValueToAssistiveTechnology();
}

void PropertyGridProperty::ShowValueToAssistiveTechnology() {
  // The value cell is painted, not held as text: a screen reader reads this instead,
  // when it asks. Quietly: a value set does not repaint until its caller updates.
  if (group_) return;
  QTreeWidget* tree = item_->treeWidget();
  // Holds back the model's dataChanged signal. Before the row is in a tree there is no model, and
  // the blocker accepts null.
  const QSignalBlocker quiet(tree != nullptr ? tree->model() : nullptr);
  item_->setData(1, Qt::AccessibleTextRole, FormatProperty());
}

bool PropertyGridProperty::AddOption(const QString& text, bool noDuplicates) {
  if (noDuplicates && options_.contains(text)) return false;
  options_ << text;
  return true;
}

QString PropertyGridProperty::GetOption(int index) const {
  return index >= 0 && index < options_.size() ? options_[index] : QString();
}

void PropertyGridProperty::Enable(bool enable) {
  enabled_ = enable;
  item_->setDisabled(!enable);
}

// Bounds given in reverse are swapped: 10 and 0 become 0 to 10. They take effect when the next
// editor is created.
void PropertyGridProperty::EnableSpinControl(bool enable, int minimum, int maximum) {
  spin_ = enable;
  spinMin_ = std::min(minimum, maximum);
  spinMax_ = std::max(minimum, maximum);
}

void PropertyGridProperty::Expand(bool expand) { item_->setExpanded(expand); }

bool PropertyGridProperty::IsExpanded() const { return item_->isExpanded(); }

bool PropertyGridProperty::IsInPlaceEditing() const { return grid_ != nullptr && grid_->edited_ == this; }

// The row's rectangle cut to column 1 and to the visible height, in viewport coordinates, which
// are also those of the in-place controls. Empty outside a grid.
QRect PropertyGridProperty::GetValueRect() const {
  if (grid_ == nullptr) return {};
  return grid_->visualItemRect(item_.get()).intersected(
      QRect(grid_->columnViewportPosition(1), 0, grid_->columnWidth(1), grid_->viewport()->height()));
}

QRect PropertyGridProperty::GetRect() const { return grid_ != nullptr ? grid_->visualItemRect(item_.get()) : QRect(); }

bool PropertyGridProperty::IsList() const { return value_.typeId() == QMetaType::Bool || !options_.isEmpty(); }

QString PropertyGridProperty::FormatProperty() const {
  switch (value_.typeId()) {
    case QMetaType::Bool:
      if (grid_ == nullptr) return value_.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      return value_.toBool() ? grid_->TrueText() : grid_->FalseText();
    case QMetaType::Double:
      // 15 significant digits show 0.1 as "0.1", without the tail of its binary form that 17
      // digits would bring.
      return QString::number(value_.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
      return QLocale().toString(value_.toDateTime(), QLocale::ShortFormat);
    default:
      return value_.toString();
  }
}

void PropertyGridProperty::OnDrawValue(QPainter& painter, const QRect& rect) const {
  const QColor ink = !enabled_ || grid_ == nullptr ? QApplication::palette().color(QPalette::Disabled, QPalette::Text)
                                                   : grid_->TextColor();
  painter.setPen(ink);
  const QRect textRect = rect.adjusted(3, 0, -2, 0);
  painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   painter.fontMetrics().elidedText(FormatProperty(), Qt::ElideRight, textRect.width()));
}

void PropertyGridProperty::OnClickButton(const QPoint&) {
  if (combo_ != nullptr) combo_->showPopup();
}

QComboBox* PropertyGridProperty::CreateCombo(QWidget* parent) { return new QComboBox(parent); }

QWidget* PropertyGridProperty::CreateInPlaceEdit(QWidget* parent) {
  switch (value_.typeId()) {
    case QMetaType::Int:
      if (spin_) {
        auto* spin = new BoundedSpinBox(parent);
        spin->setRange(spinMin_, spinMax_);
        spin->setValue(value_.toInt());
        return spin;
      } else {
        auto* edit = new QLineEdit(FormatProperty(), parent);
        edit->setValidator(new QIntValidator(edit));
        return edit;
      }
    case QMetaType::QDateTime: {
      auto* edit = new QDateTimeEdit(value_.toDateTime(), parent);
      edit->setCalendarPopup(true);
      return edit;
    }
    default: {
      auto* edit = new QLineEdit(FormatProperty(), parent);
      edit->setReadOnly(!allowEdit_);
      return edit;
    }
  }
}

// Creates the row's controls on the grid's viewport: a combo box for lists, otherwise an editor,
// plus a button where HasButton says so. False tells EditItem that nothing was opened. The
// controls get their place afterwards, from LayoutInPlaceControls.
bool PropertyGridProperty::OnEdit() {
  if (grid_ == nullptr) return false;
  QWidget* host = grid_->viewport();
  if (IsList()) {
    combo_ = CreateCombo(host);
    if (combo_ != nullptr) {
      const QStringList texts =
          value_.typeId() == QMetaType::Bool ? QStringList{grid_->TrueText(), grid_->FalseText()} : options_;
      combo_->addItems(texts);
      // The box stays editable only if it came so from CreateCombo, allowEdit_ is set and the
      // value isn't a bool.
      combo_->setEditable(allowEdit_ && value_.typeId() != QMetaType::Bool && combo_->isEditable());
      combo_->setCurrentIndex(int(texts.indexOf(FormatProperty())));
      // activated fires for the user's choice and not for setCurrentIndex above, so opening the
      // row does not commit it.
      QObject::connect(combo_.data(), &QComboBox::activated, combo_.data(), [this](int) { OnSelectCombo(); });
    }
  } else {
    edit_ = CreateInPlaceEdit(host);
  }
  if (HasButton()) {
    button_ = new QToolButton(host);
    button_->setText(QStringLiteral("..."));
    QObject::connect(button_.data(), &QToolButton::clicked, button_.data(), [this] {
      OnClickButton(button_ != nullptr ? button_->geometry().center() : QPoint());
    });
  }
  for (QWidget* w : {static_cast<QWidget*>(combo_.data()), edit_.data(), static_cast<QWidget*>(button_.data())})
    if (w != nullptr) {
      w->installEventFilter(grid_);
      // A spin or date box holds a line edit of its own, whose events would not pass a filter on
      // the box alone.
      if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) spin->findChild<QLineEdit*>()->installEventFilter(grid_);
      w->show();
    }
  return combo_ != nullptr || edit_ != nullptr || button_ != nullptr;
}

QString PropertyGridProperty::InPlaceText() const {
  if (combo_ != nullptr) return combo_->currentText();
  if (auto* line = qobject_cast<QLineEdit*>(edit_.data())) return line->text();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit_.data())) return spin->text();
  return FormatProperty();
}

// Text that can't be parsed gives the old value back, so "abc" in an int row counts as no change.
// Types not listed, dates among them, also keep their value. A bool is true only for the grid's
// true label; other text means false.
QVariant PropertyGridProperty::ValueFromText(const QString& text) const {
  bool ok = true;
  switch (value_.typeId()) {
    case QMetaType::Bool:
      return QVariant(grid_ != nullptr && text == grid_->TrueText());
    case QMetaType::Int: {
      const int v = text.toInt(&ok);
      return ok ? QVariant(v) : value_;
    }
    case QMetaType::Double: {
      const double v = text.toDouble(&ok);
      return ok ? QVariant(v) : value_;
    }
    case QMetaType::QString:
    case QMetaType::UnknownType:
      return QVariant(text);
    default:
      return value_;
  }
}

// Reads the open control and notifies only if the result differs from the stored value. Spin and
// date boxes are read by value, because ValueFromText would hand a date back unchanged. With
// neither combo nor editor there is nothing to read.
bool PropertyGridProperty::OnUpdateValue() {
  QVariant next;
  if (auto* spin = qobject_cast<QSpinBox*>(edit_.data())) {
    // Takes over typed digits that the box has not yet turned into its value.
    spin->interpretText();
    next = QVariant(spin->value());
  } else if (auto* dt = qobject_cast<QDateTimeEdit*>(edit_.data())) {
    next = QVariant(dt->dateTime());
  } else if (combo_ != nullptr || edit_ != nullptr) {
    next = ValueFromText(InPlaceText());
  } else {
    return true;
  }
  if (next != value_) {
    value_ = next;
    NotifyChanged();
  }
  return true;
}

void PropertyGridProperty::NotifyChanged() {
  if (grid_ != nullptr) grid_->PropertyValueChanged(this);
}

void PropertyGridProperty::OnEndEdit() {
  // Later deletion: this may run inside a signal of the control itself.
  for (QWidget* w : {static_cast<QWidget*>(combo_.data()), edit_.data(), static_cast<QWidget*>(button_.data())})
    if (w != nullptr) {
      w->hide();
      w->deleteLater();
    }
  combo_ = nullptr;
  edit_ = nullptr;
  button_ = nullptr;
}

void PropertyGridProperty::OnSelectCombo() {
  if (grid_ != nullptr) grid_->EndEditItem(true);
}

void PropertyGridProperty::Attach(PropertyGridCtrl* grid, QTreeWidgetItem*) {
  grid_ = grid;
  if (group_) {
    // Spanning has no effect on an item outside a tree, so it is done here and not in the
    // constructor.
    item_->setFirstColumnSpanned(true);
    grid->PaintGroupItem(*item_);
  }
  for (auto& child : children_) child->Attach(grid, item_.get());
  OnAttached();
  ShowValueToAssistiveTechnology();
}

// ---- PropertyGridCtrl ----

PropertyGridCtrl::PropertyGridCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  header()->setStretchLastSection(true);
  setColumnWidth(0, 150);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformRowHeights(true);
  setItemDelegate(new ValueCellDelegate(this));
}

PropertyGridCtrl::~PropertyGridCtrl() {
  EndEditItem(false);
  // The properties delete their items here, before QTreeWidget's destructor clears the tree, so no
  // item is freed twice.
  properties_.clear();
}

// The grid owns the property from here on. The item joins the tree before Attach, whose column
// spanning needs a view.
void PropertyGridCtrl::AddProperty(PropertyGridProperty* property) {
  if (property == nullptr) return;
  properties_.emplace_back(property);
  addTopLevelItem(property->item_.get());
  property->Attach(this, nullptr);
}

void PropertyGridCtrl::RemoveAll() {
  EndEditItem(false);
  properties_.clear();
}

PropertyGridProperty* PropertyGridCtrl::GetProperty(int index) const {
  return index >= 0 && index < GetPropertyCount() ? properties_[size_t(index)].get() : nullptr;
}

// Depth-first search that tests a group before its children and the children before the group's
// next sibling. With equal data values the first from the top wins.
PropertyGridProperty* PropertyGridCtrl::FindIn(const std::vector<std::unique_ptr<PropertyGridProperty>>& list,
                                               quint64 data) const {
  for (const auto& p : list) {
    if (p->data_ == data) return p.get();
    if (PropertyGridProperty* found = FindIn(p->children_, data)) return found;
  }
  return nullptr;
}

PropertyGridProperty* PropertyGridCtrl::FindItemByData(quint64 data) const { return FindIn(properties_, data); }

PropertyGridProperty* PropertyGridCtrl::PropertyOfItem(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  return reinterpret_cast<PropertyGridProperty*>(item->data(0, kPropertyRole).value<quintptr>());
}

void PropertyGridCtrl::SetBooleanLabels(const QString& trueText, const QString& falseText) {
  trueText_ = trueText;
  falseText_ = falseText;
}

void PropertyGridCtrl::SetCustomColors(const QColor& background, const QColor& text) {
  SetCustomColors(background, text, groupBackground_, groupText_);
}

void PropertyGridCtrl::SetCustomColors(const QColor& background, const QColor& text, const QColor& groupBackground,
                                       const QColor& groupText) {
  background_ = background;
  text_ = text;
  groupBackground_ = groupBackground;
  groupText_ = groupText;
  // The name cells and the empty area are painted by the view from its palette; roles
  // left unset follow the application's.
  QPalette own;
  if (background.isValid()) {
    own.setColor(QPalette::Base, background);
    own.setColor(QPalette::AlternateBase, background);
  }
  if (text.isValid()) own.setColor(QPalette::Text, text);
  setPalette(own);
  ColourGroups(properties_);
  viewport()->update();
}

void PropertyGridCtrl::PaintGroupItem(QTreeWidgetItem& item) const {
  for (int column = 0; column < 2; ++column) {
    // An invalid colour gives an empty brush, which hands the cell back to the palette.
    item.setBackground(column, groupBackground_.isValid() ? QBrush(groupBackground_) : QBrush());
    item.setForeground(column, groupText_.isValid() ? QBrush(groupText_) : QBrush());
  }
}

void PropertyGridCtrl::ColourGroups(const std::vector<std::unique_ptr<PropertyGridProperty>>& list) const {
  for (const auto& p : list) {
    if (!p->group_) continue;
    PaintGroupItem(*p->item_);
    ColourGroups(p->children_);
  }
}

QColor PropertyGridCtrl::TextColor() const { return text_.isValid() ? text_ : palette().color(QPalette::Text); }

QColor PropertyGridCtrl::BackgroundColor() const {
  return background_.isValid() ? background_ : palette().color(QPalette::Base);
}

PropertyGridProperty* PropertyGridCtrl::GetCurSel() const { return PropertyOfItem(currentItem()); }

// Opens a row for editing and returns whether it is open. A row already open stays as it is;
// otherwise the edit on another row is committed first. Groups and disabled rows become current
// but are not opened.
bool PropertyGridCtrl::EditItem(PropertyGridProperty* property) {
  if (property == nullptr || property->grid_ != this) return false;
  if (edited_ == property) return true;
  EndEditItem(true);
  setCurrentItem(property->item_.get());
  if (property->group_ || !property->enabled_) return false;
  edited_ = property;
  if (!property->OnEdit()) {
    edited_ = nullptr;
    return false;
  }
  LayoutInPlaceControls();
  if (QWidget* first = property->combo_ != nullptr ? static_cast<QWidget*>(property->combo_.data())
                                                   : property->edit_.data())
    first->setFocus();
  return true;
}

// While ending_ is set, nested calls return at once and PropertyValueChanged only remembers the
// property. The flag and edited_ are reset before the listener is told, so that it finds the grid
// idle and can open or close rows itself.
void PropertyGridCtrl::EndEditItem(bool commit) {
  if (edited_ == nullptr || ending_) return;
  ending_ = true;
  PropertyGridProperty* property = edited_;
  changedWhileEnding_ = nullptr;
  if (commit) property->OnUpdateValue();
  property->OnEndEdit();
  edited_ = nullptr;
  ending_ = false;
  viewport()->update();
  // Told last: a listener may rebuild the grid and delete the property.
  if (changedWhileEnding_ != nullptr) {
    // Copied and cleared first, because the listener may start another edit, which uses the same
    // member.
    PropertyGridProperty* changed = changedWhileEnding_;
    changedWhileEnding_ = nullptr;
    OnPropertyChanged(changed);
  }
}

void PropertyGridCtrl::PropertyValueChanged(PropertyGridProperty* property) {
  if (ending_) {
    changedWhileEnding_ = property;
    return;
  }
  OnPropertyChanged(property);
}

void PropertyGridCtrl::OnPropertyChanged(PropertyGridProperty* property) {
  viewport()->update();
  emit propertyChanged(property);
}

void PropertyGridCtrl::LayoutInPlaceControls() {
  if (edited_ == nullptr) return;
  QRect cell = edited_->GetValueRect();
  if (edited_->button_ != nullptr) {
    // The button is at least as wide as the row is high, wider if half its size hint asks for
    // more. With a cell from 100 to 199 and w = 20 it covers 180 to 199, and the editor keeps 100
    // to 179.
    const int w = std::max(cell.height(), edited_->button_->sizeHint().width() / 2);
    edited_->button_->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    cell.setRight(cell.right() - w);
  }
  if (edited_->combo_ != nullptr) edited_->combo_->setGeometry(cell);
  if (edited_->edit_ != nullptr) edited_->edit_->setGeometry(cell);
}

// The base class goes first, so selecting and expanding work as usual. A click on a name, a group
// or the empty area commits the open row; a click on a value opens that row.
void PropertyGridCtrl::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  PropertyGridProperty* property = PropertyOfItem(itemAt(event->position().toPoint()));
  if (property == nullptr || property->group_ || columnAt(event->position().toPoint().x()) != 1) {
    EndEditItem(true);
    return;
  }
  EditItem(property);
}

void PropertyGridCtrl::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2) &&
      edited_ == nullptr) {
    if (EditItem(GetCurSel())) return;
  }
  QTreeWidget::keyPressEvent(event);
}

void PropertyGridCtrl::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  LayoutInPlaceControls();
}

void PropertyGridCtrl::scrollContentsBy(int dx, int dy) {
  QTreeWidget::scrollContentsBy(dx, dy);
  LayoutInPlaceControls();
}

// Watches the open row's controls. Enter commits and Escape discards; both give the focus back to
// the grid and swallow the key, which could otherwise reach a surrounding dialog and close it.
// Losing the focus commits too.
bool PropertyGridCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (edited_ != nullptr && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // With the list dropped down, Enter and Escape belong to the list.
    const bool comboOpen = edited_->combo_ != nullptr && edited_->combo_->view()->isVisible();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !comboOpen) {
      EndEditItem(true);
      setFocus();
      return true;
    }
    if (key == Qt::Key_Escape && !comboOpen) {
      EndEditItem(false);
      setFocus();
      return true;
    }
  }
  // Opening a pop-up such as the combo's list takes the focus without leaving the row.
  if (edited_ != nullptr && event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
    // Decide once the focus has landed: moving between the row's own controls
    // keeps the edit open.
    QTimer::singleShot(0, this, [this, editing = edited_] {
      // By now the edit may have ended or moved to another row, so the captured pointer is
      // compared before it is used.
      if (edited_ != editing) return;
      QWidget* focus = QApplication::focusWidget();
      for (QWidget* w = focus; w != nullptr; w = w->parentWidget())
        if (w == editing->combo_ || w == editing->edit_ || w == editing->button_) return;
      if (focus != nullptr && focus->window() != window()) return;  // a dialog or pop-up of the row
      EndEditItem(true);
    });
  }
  return QTreeWidget::eventFilter(watched, event);
}
