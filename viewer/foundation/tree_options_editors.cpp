/*
 * Looks editor classes up by name and implements the widgets that edit an option row in place. An
 * edit, browse button or combo keeps a pointer to its tree and calls back into it: the button asks
 * which item and editor are open, then starts a file, folder, colour or font dialog. Edits hold a
 * reference to their class record, so a record must stay at its address while editors use it.
 * Dialogs run through static function objects, which keeps the code around them the same whoever
 * shows the dialog. Edits stay silent until FinishCreation is called.
 */
#include "tree_options_editors.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSortFilterProxyModel>
#include <array>
#include <cstring>
#include <deque>

#include "tree_options_ctrl.h"
#include "color_dialog_ex.h"
#include "log_font_qt.h"
#include "screen_dpi.h"
#include "xlate_qt.h"

namespace {

// After name and family the columns are reportsChanges, digitsOnly, spinLow and spinHigh;
// multiLine is left out and so is false. Both bounds are inclusive: the recent-files spin runs
// from 0 to 8, the frontend spin from 2 to 1024. The array size has to match the number of rows.
constexpr std::array<EditorClassInfo, 12> kEditorClasses = {{
    {"CTreeOptionsCombo", EditorFamily::Combo, false, false, 0, 0},
    {"CTreeOptionsBrowseButton", EditorFamily::BrowseButton, false, false, 0, 0},
    {"CTreeOptionsDateCtrl", EditorFamily::Date, false, false, 0, 0},
    {"CTreeOptionsIPAddressCtrl", EditorFamily::IPAddress, false, false, 0, 0},
    {"CTreeOptionsEdit", EditorFamily::Edit, false, false, 0, 0},
    {"CTreeOptionsEditEx", EditorFamily::Edit, true, false, 0, 0},
    {"CTreeOptionsNumEdit", EditorFamily::Edit, true, true, 0, 0},
    {"CTreeOptionsEditExternal", EditorFamily::Edit, true, false, 0, 0},
    {"CTreeOptionsSpinCtrl", EditorFamily::Spin, false, false, 0, 100},
    {"CTreeOptionsSpinCtrlRecentFiles", EditorFamily::Spin, false, false, 0, 8},
    {"CTreeOptionsSpinCtrlFrontend", EditorFamily::Spin, false, false, 2, 1024},
    {"CTreeOptionsSpinCtrlBackend", EditorFamily::Spin, false, false, 2, 1024},
}};

}  // namespace

// Classes the owners added; a deque keeps the records where FindEditorClass found them.
std::deque<EditorClassInfo>& OwnerClasses() {
  // Built on the first call, so a class may be registered even while other static objects are
  // still being set up.
  static std::deque<EditorClassInfo> classes;
  return classes;
}

// Compares the text of the names, not the pointers, and searches the built-in table before the
// owners' classes. The returned pointer refers to the stored record itself.
const EditorClassInfo* FindEditorClass(const char* name) {
  if (name == nullptr) return nullptr;
  for (const EditorClassInfo& info : kEditorClasses)
    if (std::strcmp(info.name, name) == 0) return &info;
  for (const EditorClassInfo& info : OwnerClasses())
    if (std::strcmp(info.name, name) == 0) return &info;
  return nullptr;
}

// Copies the record but not the characters of its name. As built-in names count as taken too, an
// owner cannot replace one of them.
bool RegisterEditorClass(const EditorClassInfo& info) {
  if (info.name == nullptr || FindEditorClass(info.name) != nullptr) return false;
  OwnerClasses().push_back(info);
  return true;
}

CMultiLineEditFrameWnd::CMultiLineEditFrameWnd()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), edit_(new QPlainTextEdit(this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  edit_->setObjectName(QStringLiteral("101"));
  edit_->setFrameShape(QFrame::NoFrame);
  // Focus given to the frame lands in the text edit, which is what OnClicked relies on when it
  // calls setFocus on the frame.
  setFocusProxy(edit_);
}

// Together with Value this makes a round trip: "a\r\nb" is shown as "a\nb" and read back as
// "a\r\nb".
void CMultiLineEditFrameWnd::SetValue(const QString& value) {
  QString lines = value;
  edit_->setPlainText(lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString CMultiLineEditFrameWnd::Value() const {
  return edit_->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

void CMultiLineEditFrameWnd::resizeEvent(QResizeEvent* event) {
  // There is no layout, so the edit is fitted to the frame by hand at each resize.
  edit_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

CTreeOptionsEdit::CTreeOptionsEdit(const EditorClassInfo& info, CTreeOptionsCtrl* tree, QTreeWidgetItem* item,
                                   QWidget* parent)
    : QLineEdit(parent), info_(info), tree_(tree), item_(item) {
  setObjectName(QStringLiteral("101"));
  // The pattern accepts an empty text, so the number can be cleared while typing. The validator
  // filters what the user types, not what setText puts in.
  if (info.digitsOnly)
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

// Connects once at most: creating_ is cleared first, so a second call returns without a second
// connection and without double notifications.
void CTreeOptionsEdit::FinishCreation() {
  if (!creating_) return;
  creating_ = false;
  if (info_.reportsChanges)
    connect(this, &QLineEdit::textChanged, this,
            [this] { emit tree_->optionChanged(item_, CTreeOptionsCtrl::kCodeEditorChange); });
}

// Keeps folders and executable files of the dialog's file-system model.
class ExecutableFilter final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Looks at column 0 of the source row, where the model keeps the file. A source that is not a
  // file-system model passes unfiltered.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (files == nullptr) return true;
    return ListedAsExecutable(files->fileInfo(files->index(row, 0, parent)));
  }
};

// Folders pass whatever their permissions, since the user has to walk through them to reach a
// program.
bool ListedAsExecutable(const QFileInfo& info) { return info.isDir() || (info.isFile() && info.isExecutable()); }

std::function<int(QFileDialog&)> CTreeOptionsEdit::runDialog = [](QFileDialog& d) { return d.exec(); };

void CTreeOptionsEdit::BrowseForFile(const QString& initial) {
  QFileDialog dialog(tree_, QString());
  // Qt's own dialog is needed here, as a native one would not take the proxy model set below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, xlate_qstring("ids_ok"));
  // The class name decides, not a flag in the record. Both name filters match everything, so for
  // external programs the proxy model does the real selection.
  const bool executables = std::strcmp(info_.name, "CTreeOptionsEditExternal") == 0;
  if (executables) {
    dialog.setNameFilter(QStringLiteral("Executable Files (*)"));
    dialog.setProxyModel(new ExecutableFilter(&dialog));
  } else {
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
  }
  const QFileInfo start(initial);
  if (!initial.isEmpty()) {
    // The path is split into folder and name: "/usr/bin/gimp" opens /usr/bin with gimp selected.
    // An empty path leaves the dialog's default folder.
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
  // The dialog takes the focus while it runs. The flag is up for just that time, so that
  // Browsing() can tell this loss of focus from the user leaving the row.
  browsing_ = true;
  const int result = runDialog(dialog);
  browsing_ = false;
  // Setting the text emits textChanged if it differs, so a reporting edit announces a browsed path
  // like a typed one. Cancelling leaves the text as it was.
  if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) setText(dialog.selectedFiles().first());
}

void CTreeOptionsEdit::BrowseForFolder(const QString& initial) {
  QFileDialog dialog(tree_, QString());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!initial.isEmpty()) dialog.setDirectory(initial);
  browsing_ = true;
  const int result = runDialog(dialog);
  browsing_ = false;
  if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) setText(dialog.selectedFiles().first());
}

CTreeOptionsBrowseButton::CTreeOptionsBrowseButton(CTreeOptionsCtrl* tree, QWidget* parent)
    : QToolButton(parent), tree_(tree) {
  setObjectName(QStringLiteral("103"));
  setText(QStringLiteral("..."));
  connect(this, &QToolButton::clicked, this, &CTreeOptionsBrowseButton::OnClicked);
}

int CTreeOptionsBrowseButton::GetButtonWidth() const {
  return fontMetrics().horizontalAdvance(QStringLiteral("    ") + text());
}

std::function<bool(QWidget*, uint32_t&)> CTreeOptionsBrowseButton::runColourDialog = [](QWidget* parent,
                                                                                          uint32_t& colour) {
  CMFCColorDialogEx dialog(colour, parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  colour = ToColorRef(dialog.selectedColor());
  return true;
};

// The order of the tests matters. A multi-line frame is handled first and just gets the focus; an
// open edit then handles files and folders and returns; colour and font are reached when the
// button stands alone.
void CTreeOptionsBrowseButton::OnClicked() {
  QTreeWidgetItem* item = tree_->EditedItem();
  CTreeOptionsEdit* edit = tree_->OpenEdit();
  const TreeItemRecord* record = tree_->Record(item);
  if (record == nullptr) return;
  if (CMultiLineEditFrameWnd* multi = tree_->OpenMultiLine()) {
    multi->setFocus();
    return;
  }
  if (edit != nullptr) {
    if (record->kind == kTreeItemFile) edit->BrowseForFile(edit->text());
    if (record->kind == kTreeItemFolder) edit->BrowseForFolder(edit->text());
    return;
  }
  if (record->kind == kTreeItemColour) BrowseColour();
  if (record->kind == kTreeItemFont) BrowseFont();
}

void CTreeOptionsBrowseButton::BrowseColour() {
  // The dialog works on a copy, so a cancelled run leaves colour_ unchanged even if the function
  // wrote to its argument.
  uint32_t colour = colour_;
  if (!runColourDialog(tree_, colour)) return;
  colour_ = colour;
  if (QTreeWidgetItem* item = tree_->EditedItem()) tree_->Record(item)->colour = colour;
  // Rebuilt once this click has been handled: the button itself goes.
  QMetaObject::invokeMethod(tree_, &CTreeOptionsCtrl::RebuildEditors, Qt::QueuedConnection);
}

std::function<bool(QWidget*, LogFontW&)> CTreeOptionsBrowseButton::runFontDialog = [](QWidget* parent,
                                                                                      LogFontW& font) {
  QFontDialog dialog(FontFromLogFont(font), parent);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  font = LogFontFromFont(dialog.selectedFont(), ScreenDpiY, font);
  return true;
};

void CTreeOptionsBrowseButton::BrowseFont() {
  LogFontW font = font_;
  if (!runFontDialog(tree_, font)) return;
  font_ = font;
  // SetFontValue updates the row's text as well as its record, whereas the colour path above
  // writes to the record alone.
  if (QTreeWidgetItem* item = tree_->EditedItem()) tree_->SetFontValue(item, font);
  QMetaObject::invokeMethod(tree_, &CTreeOptionsCtrl::RebuildEditors, Qt::QueuedConnection);
}

CTreeOptionsCombo::CTreeOptionsCombo(CTreeOptionsCtrl* tree, QTreeWidgetItem* item, QWidget* parent)
    : QComboBox(parent), tree_(tree), item_(item) {
  setObjectName(QStringLiteral("100"));
}

// Hides the base function, which is not virtual: a call through a QComboBox pointer would leave a
// plain line edit without the TAB handling. The combo takes ownership of the new edit.
void CTreeOptionsCombo::setEditable(bool editable) {
  QComboBox::setEditable(editable);
  if (editable) setLineEdit(new CTreeOptionsComboEdit(tree_, this));
}

void CTreeOptionsCombo::ShowValue(const QString& value) {
  if (isEditable()) {
    setEditText(value);
    return;
  }
  // Every entry starts with an empty text, so an empty value is kept from picking the first one.
  // With no match the current entry stays; "gr" finds "GRBG".
  const int index = value.isEmpty() ? -1 : findText(value, Qt::MatchStartsWith);
  if (index >= 0) setCurrentIndex(index);
}

CTreeOptionsComboEdit::CTreeOptionsComboEdit(CTreeOptionsCtrl* tree, QWidget* parent)
    : QLineEdit(parent), tree_(tree) {}

// TAB is caught here because QWidget's event handling uses it to move the focus before
// keyPressEvent would see it. Shift+TAB arrives as another key and takes the normal path.
bool CTreeOptionsComboEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    if (QWidget* browse = tree_->OpenBrowseButton())
      browse->setFocus(Qt::TabFocusReason);
    else
      tree_->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QLineEdit::event(event);
}

QString CTreeOptionsEdit::GetDisplayText(const QString& value) {
  // The cut is made at the first carriage return, so "\r\nx" gives just "..." and a text with bare
  // "\n" is returned whole.
  const qsizetype cr = value.indexOf(QLatin1Char('\r'));
  return cr < 0 ? value : value.left(cr) + QStringLiteral("...");
}

CTreeOptionsSpinCtrl::CTreeOptionsSpinCtrl(const EditorClassInfo& info, QLineEdit* buddy, QWidget* parent)
    : QSpinBox(parent), buddy_(buddy) {
  setObjectName(QStringLiteral("102"));
  setRange(info.spinLow, info.spinHigh);
  // Text that is no number counts as 0 and is then clamped, giving 2 for a range of 2 to 1024.
  // This runs before the connections below, so opening the spin does not rewrite the edit.
  setValue(std::clamp(buddy->text().toInt(), info.spinLow, info.spinHigh));
  // Only the arrows show; the buddy edit shows the number.
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  lineEdit()->setVisible(false);
  // setText does not emit textEdited, so a step of the arrows does not come back through the
  // second connection.
  connect(this, &QSpinBox::valueChanged, buddy, [buddy](int v) { buddy->setText(QString::number(v)); });
  connect(buddy, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Without the block, typing could be overwritten. With a range from 2, the "1" of "16" is
    // raised to 2 in the spin, and the signal would put "2" into the edit before the 6 is typed.
    const QSignalBlocker block(this);
    setValue(text.toInt());
  });
}
