/*
 * Builds the two pages of the customisation dialog and edits the shortcuts of the actions in the
 * shortcut table. Choosing a category refills that page's command list, and on the keyboard page
 * choosing a command then reloads its current keys. Each command row carries its id as item data,
 * which the drag payload and all the key operations read back. Changes go straight to the shared
 * QAction objects, so they take effect at once and closing the dialog does not undo them.
 */
#include "toolbar_customize_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

#include "message_box_sink.h"
#include "toolbar_ex.h"
#include "viewer_globals.h"
#include "xlate_qt.h"

namespace kestrix {

// Each source is used only if it gives a non-empty text, otherwise the next is tried. Action and
// menu texts go through ButtonTextForTooltip, while tooltips are returned as they are. A null
// action gives an empty name.
QString CommandDisplayName(const QAction* action) {
  if (!action) return {};
  if (QString text = ButtonTextForTooltip(action->text()); !text.isEmpty()) return text;
  const unsigned id = CommandIdOf(action);
  const auto& tooltips = Globals().ToolbarTooltips;
  if (const auto it = tooltips.find(id); it != tooltips.end() && !it->second.isEmpty()) return it->second;
  if (!action->toolTip().isEmpty()) return action->toolTip();
  // An id of 0 skips the menu lookup, and a null result from it becomes an empty string.
  const char* menu_text = id ? xlate_menu_text(std::to_string(id).c_str()) : nullptr;
  return menu_text ? ButtonTextForTooltip(QString::fromUtf8(menu_text)) : QString();
}

namespace {

// A command list whose items can be dragged onto the toolbar.
class CommandList : public QListWidget {
 public:
  CommandList() { setDragEnabled(true); }

 protected:
  // Only the first item is carried, as decimal text: command 57601 travels as the bytes "57601".
  // The caller owns the returned object; null means there is nothing to drag.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(kCommandMimeType, QByteArray::number(items.front()->data(Qt::UserRole).toInt()));
    return data;
  }
};

// A key with no text in the language table shows the fallback instead of a blank control.
QString Text(const char* key, const QString& fallback) {
  const QString text = xlate_qstring(key);
  return text.isEmpty() ? fallback : text;
}

// The language key doubles as the object name, so a label can be found whatever language its text
// is in.
QLabel* Label(const char* key, const char* english) {
  auto* label = new QLabel(Text(key, QString::fromUtf8(english)));
  label->setObjectName(QString::fromUtf8(key));
  return label;
}

QPushButton* Button(const char* key, const char* english) {
  auto* button = new QPushButton(Text(key, QString::fromUtf8(english)));
  button->setObjectName(QString::fromUtf8(key));
  return button;
}

}  // namespace

// The table is held by value but its QAction pointers are shared with the caller, so the actions
// must outlive the dialog.
CMFCToolBarsCustomizeDialogEx::CMFCToolBarsCustomizeDialogEx(std::vector<CommandCategory> categories,
                                                             ShortcutTable shortcuts, QWidget* parent)
    : QDialog(parent), categories_(std::move(categories)), shortcuts_(std::move(shortcuts)), pages_(new QTabWidget) {
  setWindowTitle(Text("ids_customize", QStringLiteral("Customize")));
  // Closing deletes the dialog, so it must be created with new, and pointers to it are not valid
  // after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Must come before the pages are made, since both copy the category names into their own lists.
  if (!categories_.empty()) categories_.front().name = Text("ids_tcallcmd", categories_.front().name);
  pages_->addTab(MakeCommandsPage(), Text("ids_tctitle", QStringLiteral("Commands")));
  pages_->addTab(MakeKeyboardPage(), Text("ids_tckey", QStringLiteral("Keyboard")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setText(Text("ids_close", QStringLiteral("Close")));
  // Close has the reject role in a button box, so its click arrives as `rejected`.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
}

QWidget* CMFCToolBarsCustomizeDialogEx::MakeCommandsPage() {
  auto* page = new QWidget;
  command_categories_ = new QListWidget;
  command_list_ = new CommandList;
  for (const CommandCategory& c : categories_) command_categories_->addItem(c.name);
  connect(command_categories_, &QListWidget::currentRowChanged, this,
          [this](int row) { FillCommands(command_list_, row); });
  auto* grid = new QGridLayout(page);
  grid->addWidget(Label("ids_tccat", "Cate&gories:"), 0, 0);
  grid->addWidget(Label("ids_tccmd", "Comman&ds:"), 0, 1);
  grid->addWidget(command_categories_, 1, 0);
  grid->addWidget(command_list_, 1, 1);
  // Selected only after the connection above is made, because that signal is what fills the
  // command list for the first time.
  command_categories_->setCurrentRow(0);
  return page;
}

// The lists work as a chain: a category row fills the commands, and a command row refreshes the
// keys. The widgets these handlers use must exist before the first row is selected at the end.
QWidget* CMFCToolBarsCustomizeDialogEx::MakeKeyboardPage() {
  auto* page = new QWidget;
  key_categories_ = new QListWidget;
  key_commands_ = new QListWidget;
  new_key_ = new QKeySequenceEdit;
  assigned_to_ = new QLabel;
  assigned_to_->setObjectName(QStringLiteral("16527"));
  current_keys_ = new QListWidget;
  for (const CommandCategory& c : categories_) key_categories_->addItem(c.name);
  QPushButton* assign = Button("ids_kass", "&Assign");
  QPushButton* remove = Button("ids_krem", "&Remove");
  QPushButton* reset = Button("ids_kres", "Re&set All");
  connect(key_categories_, &QListWidget::currentRowChanged, this, [this](int row) { FillCommands(key_commands_, row); });
  connect(key_commands_, &QListWidget::currentRowChanged, this, [this] { RefreshKeys(); });
  // Typing in the editor and calling SetNewKey directly end in the same method, which therefore
  // must not set an unchanged sequence again.
  connect(new_key_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& k) { SetNewKey(k); });
  connect(assign, &QPushButton::clicked, this, &CMFCToolBarsCustomizeDialogEx::Assign);
  connect(remove, &QPushButton::clicked, this, &CMFCToolBarsCustomizeDialogEx::RemoveCurrentKey);
  connect(reset, &QPushButton::clicked, this, &CMFCToolBarsCustomizeDialogEx::ResetAll);
  auto* grid = new QGridLayout(page);
  grid->addWidget(Label("ids_kcate", "&Category:"), 0, 0);
  grid->addWidget(key_categories_, 1, 0);
  grid->addWidget(Label("ids_kcmd", "C&ommands:"), 2, 0);
  grid->addWidget(key_commands_, 3, 0, 5, 1);
  grid->addWidget(Label("ids_knew", "Press &New Shortcut Key:"), 0, 1);
  grid->addWidget(new_key_, 1, 1);
  grid->addWidget(Label("ids_kato", "Assigned to:"), 2, 1);
  grid->addWidget(assigned_to_, 3, 1);
  grid->addWidget(assign, 4, 1);
  grid->addWidget(Label("ids_kcur", "C&urrent Keys:"), 5, 1);
  grid->addWidget(current_keys_, 6, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(remove);
  row->addWidget(reset);
  // Adding the row to the page's grid also makes the page the parent of its two buttons.
  grid->addLayout(row, 7, 1);
  key_categories_->setCurrentRow(0);
  return page;
}

// A row of -1, sent when no category is current, leaves the list empty.
void CMFCToolBarsCustomizeDialogEx::FillCommands(QListWidget* list, int category) {
  list->clear();
  if (category < 0 || category >= int(categories_.size())) return;
  for (int id : categories_[size_t(category)].commands) {
    const auto it = shortcuts_.actions.find(id);
    // A command without an action is still listed, by its number, but has no keys to show or
    // change.
    const QString text = it == shortcuts_.actions.end() ? QString::number(id) : CommandDisplayName(it->second);
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, id);
  }
}

// The category has to be set first, because changing it rebuilds the list that `row` refers to.
void CMFCToolBarsCustomizeDialogEx::SelectCommand(int category, int row) {
  key_categories_->setCurrentRow(category);
  key_commands_->setCurrentRow(row);
}

// Returns 0 when no command is chosen; callers then find no action under that id and do nothing,
// so 0 must not be used as a command id.
int CMFCToolBarsCustomizeDialogEx::SelectedCommand() const {
  const QListWidgetItem* item = key_commands_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

void CMFCToolBarsCustomizeDialogEx::SetNewKey(const QKeySequence& key) {
  // This check ends the round trip through keySequenceChanged, which calls this method again.
  if (new_key_->keySequence() != key) new_key_->setKeySequence(key);
  QString owner;
  // The search runs to the end, so if several actions hold the key, the one with the highest id is
  // shown. An empty key has no owner.
  for (const auto& [id, action] : shortcuts_.actions) {
    if (!key.isEmpty() && action->shortcuts().contains(key)) owner = CommandDisplayName(action);
  }
  assigned_to_->setText(owner.isEmpty() ? Text("ids_unass", QStringLiteral("[Unassigned]")) : owner);
}

QString CMFCToolBarsCustomizeDialogEx::AssignedTo() const { return assigned_to_->text(); }

QStringList CMFCToolBarsCustomizeDialogEx::CurrentKeys() const {
  QStringList keys;
  for (int i = 0; i < current_keys_->count(); ++i) keys << current_keys_->item(i)->text();
  return keys;
}

void CMFCToolBarsCustomizeDialogEx::RefreshKeys() {
  current_keys_->clear();
  const auto it = shortcuts_.actions.find(SelectedCommand());
  if (it == shortcuts_.actions.end()) return;
  // RemoveCurrentKey parses this text back into a key, so both places must use the same portable
  // format.
  for (const QKeySequence& key : it->second->shortcuts()) current_keys_->addItem(key.toString(QKeySequence::PortableText));
}

// Does nothing without a typed key or a command that has an action.
void CMFCToolBarsCustomizeDialogEx::Assign() {
  const QKeySequence key = new_key_->keySequence();
  const auto it = shortcuts_.actions.find(SelectedCommand());
  if (key.isEmpty() || it == shortcuts_.actions.end()) return;
  // A key belongs to one command: it leaves the one that had it.
  for (const auto& [id, action] : shortcuts_.actions) {
    // The loop also covers the chosen command, so assigning a key it already has moves it to the
    // end instead of doubling it: F8, F9 with F8 assigned again becomes F9, F8.
    QList<QKeySequence> keys = action->shortcuts();
    if (keys.removeAll(key)) action->setShortcuts(keys);
  }
  // Read only after the loop above, which may have just changed this action's list.
  QList<QKeySequence> keys = it->second->shortcuts();
  keys << key;
  it->second->setShortcuts(keys);
  RefreshKeys();
  // The key is unchanged, but its owner is not; this updates the "Assigned to" text.
  SetNewKey(key);
}

// Needs both a chosen command and a chosen row in the list of current keys.
void CMFCToolBarsCustomizeDialogEx::RemoveCurrentKey() {
  const auto it = shortcuts_.actions.find(SelectedCommand());
  const QListWidgetItem* item = current_keys_->currentItem();
  if (it == shortcuts_.actions.end() || !item) return;
  QList<QKeySequence> keys = it->second->shortcuts();
  keys.removeAll(QKeySequence::fromString(item->text(), QKeySequence::PortableText));
  it->second->setShortcuts(keys);
  RefreshKeys();
}

void CMFCToolBarsCustomizeDialogEx::ResetAll() {
  if (!AskYesNoBox(this, xlate_qstring("ids_kreset"), MessageIcon::Question)) return;
  for (const auto& [id, action] : shortcuts_.actions) {
    const auto loaded = shortcuts_.loaded.find(id);
    // A command with no loaded shortcut ends up with none, so keys assigned since then are
    // dropped. One with a loaded shortcut gets that single key back, whatever it had gathered.
    action->setShortcuts(loaded == shortcuts_.loaded.end() ? QList<QKeySequence>{} : QList<QKeySequence>{loaded->second});
  }
  // Sent after every action has its final shortcuts, so a receiver that reads them sees the
  // finished state.
  emit KeyboardReset();
  const int category = key_categories_->currentRow();
  // Saved before the refill, which clears the list and with it the current row.
  const int row = key_commands_->currentRow();
  FillCommands(key_commands_, category);
  key_commands_->setCurrentRow(row);
  RefreshKeys();
}

}  // namespace kestrix
