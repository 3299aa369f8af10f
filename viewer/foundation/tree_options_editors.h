#pragma once
// The in-place editors of the option tree that the preferences page uses: the
// edit family (plain, change-reporting, digits-only, external program) and the
// spin controls bound to a numeric edit. Editors are made by name from a small
// registry, so the tree can test an editor's family most specific first.
#include <QComboBox>
#include <QFileInfo>
#include <functional>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "log_font.h"

class QFileDialog;
class QPlainTextEdit;

class CTreeOptionsCtrl;
class QTreeWidgetItem;

// Families, most specific first as the tree tests them.
enum class EditorFamily { Combo, Edit, Date, IPAddress, BrowseButton, Spin };

struct EditorClassInfo {
  const char* name;
  EditorFamily family;
  bool reportsChanges;  // the change-reporting edits
  bool digitsOnly;
  int spinLow, spinHigh;  // spin classes
  bool multiLine = false;  // edits: opened in a CMultiLineEditFrameWnd
};

// The registered class of that name, or null.
const EditorClassInfo* FindEditorClass(const char* name);
// Adds a class of the owner's (a name not yet taken; the name must outlive the program).
// False when the name is taken.
bool RegisterEditorClass(const EditorClassInfo& info);

// The window a multi-line value is edited in: a frameless tool window of its own (no
// parent) over the row, shown without taking the activation; it hands the focus to its
// edit (control id 101). Values use "\r\n" line ends; the edit shows plain lines.
class CMultiLineEditFrameWnd : public QWidget {
  Q_OBJECT
 public:
  CMultiLineEditFrameWnd();
  QPlainTextEdit* Edit() const { return edit_; }
  void SetValue(const QString& value);
  QString Value() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPlainTextEdit* edit_;
};

class CTreeOptionsEdit : public QLineEdit {
  Q_OBJECT
 public:
  CTreeOptionsEdit(const EditorClassInfo& info, CTreeOptionsCtrl* tree, QTreeWidgetItem* item, QWidget* parent);
  const EditorClassInfo& Info() const { return info_; }
  QTreeWidgetItem* Item() const { return item_; }
  // The larger of the label height and 20.
  static int GetEditHeight(int labelHeight) { return std::max(labelHeight, 20); }
  // A multi-line value shows its first line followed by "...".
  static QString GetDisplayText(const QString& value);
  // Starts reporting text changes (after creation, so the initial text is not one).
  void FinishCreation();
  // The file dialog (non-native, accept button "ids_ok") with `initial` preselected;
  // on OK the chosen path becomes the text.
  void BrowseForFile(const QString& initial);
  // The folder dialog with `initial` selected; on OK the folder becomes the text.
  void BrowseForFolder(const QString& initial);
  // True while a browse dialog of this edit is open.
  bool Browsing() const { return browsing_; }
  // Runs a browse dialog; tests replace it.
  static std::function<int(QFileDialog&)> runDialog;

 private:
  const EditorClassInfo& info_;
  CTreeOptionsCtrl* tree_;
  QTreeWidgetItem* item_;
  bool creating_ = true;
  bool browsing_ = false;
};

// What the external-program file dialog lists: folders and files one may run
// (Linux programs have no ".exe").
bool ListedAsExecutable(const QFileInfo& info);

// The "..." button at the end of an option row.
class CTreeOptionsBrowseButton : public QToolButton {
  Q_OBJECT
 public:
  CTreeOptionsBrowseButton(CTreeOptionsCtrl* tree, QWidget* parent);
  // The extent of four spaces and the button text.
  int GetButtonWidth() const;
  void SetColour(uint32_t colour) { colour_ = colour; }
  uint32_t Colour() const { return colour_; }
  // The full colour dialog on the button's colour; on OK the colour goes to the
  // button and the caret item, and the tree rebuilds its editors.
  void BrowseColour();
  // Runs the colour dialog: true and the chosen colour on OK. Tests replace it.
  static std::function<bool(QWidget* parent, uint32_t& colour)> runColourDialog;

  void SetLogFont(const LogFontW& font) { font_ = font; }
  const LogFontW& LogFont() const { return font_; }
  // The font dialog on the button's font; on OK the font goes to the button and the
  // caret item, and the tree rebuilds its editors.
  void BrowseFont();
  // Runs the font dialog: true and the chosen font on OK. Tests replace it.
  static std::function<bool(QWidget* parent, LogFontW& font)> runFontDialog;

 private:
  void OnClicked();
  CTreeOptionsCtrl* tree_;
  uint32_t colour_ = 0;
  LogFontW font_;
};

// The drop-down list editor. It adds no entries itself: the tree's owner fills it
// (CTreeOptionsCtrl::FillCombo). An editable one edits through a CTreeOptionsComboEdit.
class CTreeOptionsCombo : public QComboBox {
  Q_OBJECT
 public:
  CTreeOptionsCombo(CTreeOptionsCtrl* tree, QTreeWidgetItem* item, QWidget* parent);
  QTreeWidgetItem* Item() const { return item_; }
  // Height of the open list in pixels at 96 DPI.
  static constexpr int GetDropHeight() { return 100; }
  // Shows `value`: the first entry starting with it (any case) in a drop-down list,
  // the text itself in an editable combo.
  void ShowValue(const QString& value);
  void setEditable(bool editable);

 private:
  CTreeOptionsCtrl* tree_;
  QTreeWidgetItem* item_;
};

// The edit part of an editable option combo: TAB moves on to the browse button when
// there is one, else back to the tree.
class CTreeOptionsComboEdit : public QLineEdit {
  Q_OBJECT
 public:
  CTreeOptionsComboEdit(CTreeOptionsCtrl* tree, QWidget* parent);

 protected:
  bool event(QEvent* event) override;

 private:
  CTreeOptionsCtrl* tree_;
};

// A spin control bound to a numeric edit: its arrows step the edit's number within the class's range.
class CTreeOptionsSpinCtrl : public QSpinBox {
  Q_OBJECT
 public:
  CTreeOptionsSpinCtrl(const EditorClassInfo& info, QLineEdit* buddy, QWidget* parent);
  QLineEdit* Buddy() const { return buddy_; }

 private:
  QLineEdit* buddy_;
};
