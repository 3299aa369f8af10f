/*
 * Reads and sets shortcuts and toolbar buttons by searching the object tree below the frame, with
 * no table of its own. CommandActions builds the id map afresh on every call, and the shortcut
 * functions work from it. Applying compares two layouts, so `loaded` has to be read before
 * anything is changed.
 */
#include "frame_bar_state.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>
#include <algorithm>
#include <map>

#include "main_toolbar.h"

namespace kestrix {
namespace {

// The command actions by id (the first found for an id).
std::map<int, QAction*> CommandActions(const QWidget* frame) {
  std::map<int, QAction*> actions;
  for (QAction* action : frame->findChildren<QAction*>()) {
    bool ok = false;
    const int id = action->objectName().toInt(&ok);
    // Unnamed actions and names that are not positive numbers are skipped.
    if (ok && id > 0) actions.emplace(id, action);
  }
  return actions;
}

}  // namespace

BarLayout FrameBarLayout(const QWidget* frame) {
  BarLayout layout;
  if (const auto* toolbar = frame->findChild<const MainToolbar*>()) layout.buttons = toolbar->ButtonIds();
  for (const auto& [id, action] : CommandActions(frame)) {
    // A command absent from the layout therefore has no keys.
    if (action->shortcuts().isEmpty()) continue;
    layout.shortcuts.emplace_back(id, QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText).toStdString());
  }
  return layout;
}

bool FrameHasCommand(const QWidget* frame, int id) { return CommandActions(frame).count(id) > 0; }

void ApplyFrameShortcuts(QWidget* frame, const BarLayout& loaded, const BarLayout& wanted) {
  const auto actions = CommandActions(frame);
  std::map<int, QList<QKeySequence>> keys;
  // Empty lists first, then `wanted` over them: with 30835 loaded on F8 and only 30844 wanted on
  // F8, 30835 is cleared and 30844 set. A command in neither layout is left alone.
  for (const auto& [id, text] : loaded.shortcuts) keys[id] = {};
  for (const auto& [id, text] : wanted.shortcuts)
    keys[id] = QKeySequence::listFromString(QString::fromStdString(text), QKeySequence::PortableText);
  for (const auto& [id, list] : keys) {
    if (const auto it = actions.find(id); it != actions.end()) it->second->setShortcuts(list);
  }
}

void ApplyFrameBarLayout(QWidget* frame, const BarLayout& loaded, const BarLayout& wanted) {
  ApplyFrameShortcuts(frame, loaded, wanted);
  // Compared with the loaded order, not with what the toolbar shows at this moment.
  if (wanted.buttons == loaded.buttons) return;
  if (auto* toolbar = frame->findChild<MainToolbar*>()) toolbar->ApplyButtonIds(wanted.buttons);
}

}  // namespace kestrix
