// The modeless toolbar customisation dialog: a Commands page (categories and their
// commands; a command dragged onto the main toolbar becomes a button there) and a
// Keyboard page (shortcut assignment). Texts come from the language table.
#pragma once
#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kestrix {

// The MIME type a dragged command carries (its id as decimal text).
inline constexpr char kCommandMimeType[] = "application/x-kestrix-command";

// A category of commands: its name and commands (ids, in order).
struct CommandCategory {
  QString name;
  std::vector<int> commands;
};

// Every command's action (by id) and the shortcuts the program loaded with.
struct ShortcutTable {
  std::map<int, QAction*> actions;
  std::map<int, QKeySequence> loaded;
};

// The name a command is listed by (the customise pages, "Add or Remove Buttons"): its
// text without mnemonic, shortcut and "...". Commands that only the toolbar offers have
// no text; they are named by their toolbar tooltip, else their own tooltip, else their
// text in the language table's menus.
QString CommandDisplayName(const QAction* action);

class CMFCToolBarsCustomizeDialogEx : public QDialog {
  Q_OBJECT
 public:
  // The first category is "all commands"; it is named by "ids_tcallcmd" when that text
  // exists.
  CMFCToolBarsCustomizeDialogEx(std::vector<CommandCategory> categories, ShortcutTable shortcuts,
                                QWidget* parent = nullptr);

  QTabWidget* pages() const { return pages_; }
  // Keyboard page: the command chosen, the typed key and what it is assigned to.
  void SelectCommand(int category, int row);
  void SetNewKey(const QKeySequence& key);
  QString AssignedTo() const;
  QStringList CurrentKeys() const;
  void Assign();
  void RemoveCurrentKey();
  // Asks "ids_kreset"; Yes restores every loaded shortcut.
  void ResetAll();

 signals:
  // The shortcuts were all reset (the frame refreshes what shows them).
  void KeyboardReset();

 private:
  QWidget* MakeCommandsPage();
  QWidget* MakeKeyboardPage();
  void FillCommands(QListWidget* list, int category);
  int SelectedCommand() const;
  void RefreshKeys();

  std::vector<CommandCategory> categories_;
  ShortcutTable shortcuts_;
  QTabWidget* pages_;
  QListWidget* command_categories_ = nullptr;
  QListWidget* command_list_ = nullptr;
  QListWidget* key_categories_ = nullptr;
  QListWidget* key_commands_ = nullptr;
  QKeySequenceEdit* new_key_ = nullptr;
  QLabel* assigned_to_ = nullptr;
  QListWidget* current_keys_ = nullptr;
};

}  // namespace kestrix
