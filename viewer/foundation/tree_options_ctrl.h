#pragma once
// A tree whose items are settings: group headings, check boxes, radio buttons
// and items whose value follows the label after a separator ("Buffers: 8").
// Check and radio glyphs are drawn in the item's icon area. Each item owns its
// record (freed with the item). User-interface thread only.
#include <QDate>
#include <QPointer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "colorref.h"
#include "log_font.h"
#include "tree_options_editors.h"
#include "tree_options_value_ctrls.h"

// The kinds of item.
enum TreeItemKind : int {
  kTreeItemNone = 0,
  kTreeItemGroup = 1,
  kTreeItemNumeric = 2,
  kTreeItemFile = 3,
  kTreeItemFolder = 4,
  kTreeItemColour = 5,
  kTreeItemFont = 6,
  kTreeItemCheckBox = 7,
  kTreeItemRadio = 8,
  kTreeItemEditor = 9,
};

struct TreeItemRecord {
  const char* editorClass = nullptr;     // name of the editor the item opens, or null
  const char* companionClass = nullptr;  // its spin control or browse button, or null
  int kind = kTreeItemNone;
  qint64 userValue = 0;
  COLORREF colour = 0x000000FF;
  LogFontW font;
  QDate date;
  quint32 address = 0;
  bool showSwatch = true;
  bool enabled = true;
  bool checked = false;
  bool semiChecked = false;
  QString fullText;
};

class CTreeOptionsCtrl : public QTreeWidget {
  Q_OBJECT
 public:
  static constexpr int kCodeUserChange = 0;      // a check box or radio button changed by the user
  static constexpr int kCodeEditorChange = 0x0300;

  explicit CTreeOptionsCtrl(QWidget* parent = nullptr);
  ~CTreeOptionsCtrl() override;

  bool ToggleOnIconOnly = true;
  bool FocusEditorOnOpen = false;
  // Fills the list of a combo editor as it opens (the entries are the owner's).
  std::function<void(QTreeWidgetItem* item, CTreeOptionsCombo* combo)> FillCombo;
  QString separator = QStringLiteral(": ");

  QTreeWidgetItem* InsertGroup(const QString& text, const QIcon& icon, QTreeWidgetItem* parent = nullptr);
  QTreeWidgetItem* InsertCheckBox(const QString& text, QTreeWidgetItem* parent, bool checked = false,
                                  qint64 userValue = 0);
  QTreeWidgetItem* InsertRadioButton(const QString& text, QTreeWidgetItem* parent, bool selected = false);
  // Gives the item a fresh record of kind 9 naming the editor.
  bool SetItemEditor(QTreeWidgetItem* item, const char* editorClass);
  void AddNumericEdit(QTreeWidgetItem* item, const char* spinClass);
  void AddExternalProgramEdit(QTreeWidgetItem* item);

  // The item's record; null when it has none.
  TreeItemRecord* Record(const QTreeWidgetItem* item) const;

  QString GetEditText(const QTreeWidgetItem* item) const;
  void SetEditText(QTreeWidgetItem* item, const QString& value);
  void StripItemValue(QTreeWidgetItem* item);
  void SetColourValue(QTreeWidgetItem* item, COLORREF colour);
  // Stores the font record; the value text is its face name.
  void SetFontValue(QTreeWidgetItem* item, const LogFontW& font);
  void SetIPAddressValue(QTreeWidgetItem* item, quint32 address);
  void SetDateValue(QTreeWidgetItem* item, const QDate& date);

  void DeleteAllItems();
  bool SetCheckBox(QTreeWidgetItem* item, bool checked);
  bool GetCheckBox(const QTreeWidgetItem* item, bool& checked) const;
  bool SetRadioButton(QTreeWidgetItem* item);
  bool SetRadioButtonIndex(QTreeWidgetItem* parent, int index);
  bool GetRadioButton(const QTreeWidgetItem* item, bool& selected) const;
  // False with index -1 and no item when no radio child is selected.
  bool GetRadioButtonIndex(QTreeWidgetItem* parent, int& index, QTreeWidgetItem*& item) const;
  bool SetGroupEnable(QTreeWidgetItem* parent, bool enable);
  bool SetCheckBoxEnable(QTreeWidgetItem* item, bool enable);
  bool SetRadioButtonEnable(QTreeWidgetItem* item, bool enable);
  bool GetRadioButtonEnable(const QTreeWidgetItem* item, bool& enabled) const;
  bool GetCheckBoxEnable(const QTreeWidgetItem* item, bool& enabled) const;
  QTreeWidgetItem* CopyItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent);
  QTreeWidgetItem* CopyBranch(QTreeWidgetItem* item, QTreeWidgetItem* newParent);
  bool SetCheckState(QTreeWidgetItem* item, bool checked);
  // Sets the check box to the opposite of `current`, ticking its direct
  // check-box children alike and updating its check-box parent.
  void ChangeCheckBox(QTreeWidgetItem* item, bool current);
  bool SetSemiChecked(QTreeWidgetItem* item, bool semi);
  bool GetSemiChecked(const QTreeWidgetItem* item, bool& semi) const;

  // The icon area of an item, in viewport coordinates.
  QRect IconRect(const QTreeWidgetItem* item) const;
  // The label text area of an item, in viewport coordinates.
  QRect LabelRect(const QTreeWidgetItem* item) const;

  // In-place editing of the item whose record names an editor.
  void CreateEditors(QTreeWidgetItem* item);
  void CommitEditor(QTreeWidgetItem* item);
  void DestroyEditors();
  void CommitAndCloseEditors();
  // Commits the caret item's editors, closes them and opens them again.
  void RebuildEditors();
  // Gives the focus to the first open editor (edit, date, IP address, browse button).
  void FocusFirstEditor();
  // Ends the editing unless the focus went to one of the editors or the tree.
  void OnFocusChange(QWidget* now);
  QTreeWidgetItem* EditedItem() const { return editing_; }
  CTreeOptionsEdit* OpenEdit() const { return edit_; }
  CTreeOptionsCombo* OpenCombo() const { return combo_; }
  CMultiLineEditFrameWnd* OpenMultiLine() const { return multi_; }
  CTreeOptionsSpinCtrl* OpenSpin() const { return spin_; }
  CTreeOptionsDateCtrl* OpenDate() const { return date_; }
  CTreeOptionsBrowseButton* OpenBrowseButton() const { return browse_; }
  CTreeOptionsIPAddressCtrl* OpenIPAddress() const { return ip_; }

 signals:
  // The user changed an item (code 0) or an open editor's text (0x0300).
  void optionChanged(QTreeWidgetItem* item, int code);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class TreeOptionsDelegate;
  QTreeWidgetItem* NewItem(const QString& text, QTreeWidgetItem* parent, int kind);
  // A click or space on the item: toggles it when it is an enabled check box or radio button.
  void UserToggle(QTreeWidgetItem* item);
  void Redraw(const QTreeWidgetItem* item);
  QRect SubRect(const QTreeWidgetItem* item, QStyle::SubElement element) const;
  void CreateValueEditor(QTreeWidgetItem* item, const EditorClassInfo& editor);
  void CreateCombo(QTreeWidgetItem* item);
  void CreateMultiLine(QTreeWidgetItem* item);
  // Marks the item as edited and takes its value off the label.
  struct EditingStart {
    QString value;
    QRect label, row;  // viewport coordinates, after the value was taken off
  };
  EditingStart BeginEditing(QTreeWidgetItem* item);
  // The browse button named as the record's companion, at the row's right end from the
  // row's top to the editor's bottom; null when the record names none.
  CTreeOptionsBrowseButton* AddCompanionBrowseButton(const TreeItemRecord& record, const QRect& row, int editorBottom);
  QWidget* FirstOpenEditor() const;

  QTreeWidgetItem* editing_ = nullptr;
  QPointer<CTreeOptionsCombo> combo_;
  QPointer<CMultiLineEditFrameWnd> multi_;
  QPointer<CTreeOptionsEdit> edit_;
  QPointer<CTreeOptionsSpinCtrl> spin_;
  QPointer<CTreeOptionsDateCtrl> date_;
  QPointer<CTreeOptionsBrowseButton> browse_;
  QPointer<CTreeOptionsIPAddressCtrl> ip_;
  QMetaObject::Connection focusConnection_;
};

// Dialog data exchange for the option tree. `save` reads the tree into the variable.
void DDX_TreeCheck(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* item, int& value);
void DDX_TreeRadio(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* parent, int& index);
void DDX_TreeEditInt(bool save, CTreeOptionsCtrl& tree, QTreeWidgetItem* item, int& value);
// Leading decimal digits (a sign allowed) saturated to 32 bits; 0 when there are none.
int ParseLeadingInt(const QString& text);

// The language text of `key` without mnemonics: "&Save && Close" -> "Save & Close".
QString LoadTextWithoutMnemonics(const char* key);
