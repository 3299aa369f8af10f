#pragma once
// The program's toolbars. Tooltips come from the command tooltip map
// (ViewerGlobals::ToolbarTooltips) that LoadToolBarWithTexts fills, else from the
// button's text. A locked toolbar (one embedded in a pane or dialog) keeps out of
// the main window's saved state and toolbar list, and its command updates go to
// its owner.
#include <QPointer>
#include <QToolBar>
#include <span>

class QMainWindow;

// One entry of a tooltip text table: a command id and its text key. Tables end
// with an entry whose command id is 0.
struct TooltipTextEntry {
  unsigned commandId;
  const char* key;
};

// The command id an action carries in its objectName (0 when none).
unsigned CommandIdOf(const class QAction* action);

// "&Open...\tCtrl+O" -> "Open": mnemonics, the shortcut part and "..." removed.
QString ButtonTextForTooltip(const QString& text);

class CMFCToolBarEx : public QToolBar {
  Q_OBJECT
 public:
  explicit CMFCToolBarEx(const QString& title, QWidget* parent = nullptr);

  // Registers the table's texts (the first registration of a command wins), sets
  // the locked flag when asked and adds the buttons (null: a separator).
  bool LoadToolBarWithTexts(std::span<class QAction* const> buttons, bool locked, const TooltipTextEntry* table);

  bool IsLocked() const { return locked_; }
  void SetLocked(bool locked);

  // The tooltip of a button: its command's registered text; else, on a locked
  // toolbar or for a button without text, the action's own tooltip; else the
  // button text without mnemonic, shortcut and "...".
  QString ButtonTooltip(const class QAction* action) const;

  // Where command updates go: the owner, else the parent.
  void SetOwner(QObject* owner) { owner_ = owner; }
  QObject* CommandUpdateTarget() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void actionEvent(QActionEvent* event) override;

 private:
  // Edits inside the toolbar take the theme's text and background colours.
  void ThemeEdits();

  bool locked_ = false;
  QPointer<QObject> owner_;
};

// The main window's toolbar and dock layout, without its locked toolbars: they
// are neither written nor restored.
QByteArray SaveBarState(QMainWindow* window);
bool RestoreBarState(QMainWindow* window, const QByteArray& state);
