#pragma once
// The in-place editors of the option tree that the preferences page uses: the
// edit family (plain, change-reporting, digits-only, external program) and the
// spin controls bound to a numeric edit. Editors are made by name from a small
// registry, so the tree can test an editor's family most specific first.
#include <QLineEdit>
#include <QSpinBox>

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
};

// The registered class of that name, or null.
const EditorClassInfo* FindEditorClass(const char* name);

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

 private:
  const EditorClassInfo& info_;
  CTreeOptionsCtrl* tree_;
  QTreeWidgetItem* item_;
  bool creating_ = true;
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
