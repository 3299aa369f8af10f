// The main frame's menus as data: one command table (id, English text, shortcut) and
// the top-level popups of the standard menu (128) and the astronomy menu (129) by
// position. Positions other subsystems fill are reserved here and stay hidden until
// they hold items, so the fixed positions (Setup at 4, Help at 12 or 10) hold.
#pragma once

#include <QKeySequence>
#include <QMenuBar>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "branding.h"
#include "settings_table.h"

namespace kestrix {

inline constexpr int kCmdExit = 57665;
inline constexpr int kCmdAbout = 57664;
inline constexpr int kCmdHelpContents = 57667;
inline constexpr int kCmdFullScreen = 30234;
inline constexpr int kFirstExtraDocumentCmd = 30700;
inline constexpr int kSeparator = 0;

struct CommandText {
  int id;
  const char* text;
  QKeySequence::StandardKey key = QKeySequence::UnknownKey;
};

struct PopupEntry {
  const char* text;                 // null: a position another subsystem fills
  std::span<const int> commands;    // kSeparator between groups
  bool standard_only = false;
};

// What a double click on a status pane runs, in order (empty: nothing).
struct PaneCommands {
  int pane;
  std::array<int, 2> commands;  // the second is 0 when there is one
};
std::span<const int> PaneDoubleClickCommands(int pane);

// The context menu of a status pane: its menu resource and commands.
struct PaneMenu {
  int pane;
  int resource;
  std::span<const int> commands;
};
const PaneMenu* FindPaneMenu(int pane);

// The English text of a command of the table, or null.
const CommandText* FindCommand(int id);

// The popups of the edition's menu, in top-level order.
std::span<const PopupEntry> MenuPopups(Edition edition);
// Top-level positions the main frame changes.
inline constexpr int kSetupPosition = 4;
// Opens the clipping fractions of Auto Level and Auto Contrast.
inline constexpr int kCmdAutoCorrection = 30904;
int HelpPosition(Edition edition);

struct MenuOptions {
  Edition edition = Edition::kStandard;
  bool help_document = false;  // a help document exists
  QString language;            // for the extra documents' names
  const std::vector<HelpDocument>* documents = nullptr;
};

// Fills `bar` with the popups and their actions (objectName = command id, so the
// language table translates them), translated at the end. `action_for` makes or
// finds the one action of a command.
void BuildMenuBar(QMenuBar* bar, const MenuOptions& options, const std::function<QAction*(int)>& action_for);

}  // namespace kestrix
