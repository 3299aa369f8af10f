/*
 * Gives the layer commands their texts and keys, then fills an existing popup of the menu bar with
 * them. The actions come from the frame by command id, so the menu, the shortcuts and other users
 * of an id share one action. After the filling, signals from the frame, the tab groups and the
 * application keep the popup's visibility in step with the active child window.
 */
#include "layer_menu.h"

#include <QApplication>
#include <QByteArray>
#include <QMenu>
#include <QMenuBar>

#include "main_frame.h"
#include "tab_group_area.h"
#include "view/layer_commands.h"
#include "view/scope_view.h"
#include "xlate.h"

namespace kestrix {
namespace {

// Pairs a command id with the English text used when the language table has none.
struct LayerCommandText {
  int id;
  const char* text;
};
// English texts; the language table translates them by command id.
constexpr LayerCommandText kTexts[] = {
    {kCmdNewLayer, "&New..."},
    {kCmdRemoveLayer, "&Remove..."},
    {kCmdCurrentLayer, "Curren&t..."},
    {kCmdShowHideLayers, "&Show/Hide..."},
    {kCmdRenameLayer, "R&ename..."},
    {kCmdCombine, "Co&mbine"},
    {kCmdUncombine, "&Uncombine"},
    {kCmdExportMeasurements, "E&xport..."},
    {kCmdImportMeasurements, "&Import..."},
    {kCmdMergeToImage, "&Merge to Image..."},
};
// The order here is the order in the menu.
constexpr int kLayerItems[] = {kCmdNewLayer, kCmdRemoveLayer, kCmdCurrentLayer, kCmdShowHideLayers, kCmdRenameLayer};
constexpr int kArrangement[] = {kCmdCombine, kCmdUncombine};
constexpr int kFileItems[] = {kCmdExportMeasurements, kCmdImportMeasurements};

}  // namespace

void AddLayerMenu(CMainFrame* frame, Edition edition) {
  if (edition != Edition::kStandard) return;
  for (const LayerCommandText& c : kTexts) {
    QAction* action = frame->Action(c.id);
    // The table's key is the id in decimal digits.
    const char* translated = xlate_menu_text(QByteArray::number(c.id).constData());
    // A text set earlier is kept. A null or empty translation falls back to the English text.
    if (action->text().isEmpty()) action->setText(QString::fromUtf8(translated && *translated ? translated : c.text));
    frame->addAction(action);  // the keys work without the menu open
  }
  frame->Action(kCmdNewLayer)->setShortcut(QKeySequence::New);
  frame->Action(kCmdMergeToImage)->setShortcut(QKeySequence(Qt::Key_F2));

  const QList<QAction*> popups = frame->menuBar()->actions();
  // Position 6 needs at least seven entries in the menu bar. With fewer, or with an entry that has
  // no menu, only the texts and keys set above take effect.
  QMenu* menu = kLayerPopupPosition < popups.size() ? popups[kLayerPopupPosition]->menu() : nullptr;
  if (menu == nullptr) return;
  menu->setTitle(QStringLiteral("&Layer"));
  for (const int id : kLayerItems) menu->addAction(frame->Action(id));
  menu->addSeparator();
  QMenu* arrangement = menu->addMenu(QStringLiteral("&Arrangement"));
  for (const int id : kArrangement) arrangement->addAction(frame->Action(id));
  menu->addSeparator();
  for (const int id : kFileItems) menu->addAction(frame->Action(id));
  menu->addSeparator();
  menu->addAction(frame->Action(kCmdMergeToImage));
  // The popup belongs to the image windows' menu: it shows while one is active.
  QAction* popup = popups[kLayerPopupPosition];
  // Without a tab area or an active child the popup is hidden; a CScopeView at any depth below the
  // child shows it.
  const auto follow = [frame, popup] {
    const QWidget* child = frame->TabGroups() ? frame->TabGroups()->ActiveChild() : nullptr;
    popup->setVisible(child != nullptr && child->findChild<CScopeView*>() != nullptr);
  };
  // With popup as the context object, Qt drops the connection when the popup is destroyed, so
  // follow never runs on a dead pointer.
  QObject::connect(frame, &CMainFrame::CommandStatesDue, popup, follow);
  if (frame->TabGroups()) {
    // Queued, so follow asks for the active child after the signal's sender has finished its
    // change.
    QObject::connect(frame->TabGroups(), &TabGroupArea::ChildClosed, popup, follow, Qt::QueuedConnection);
    // A picture opened or chosen need not move the focus (one opened at start-up).
    QObject::connect(frame->TabGroups(), &TabGroupArea::ActiveChildChanged, popup, follow, Qt::QueuedConnection);
  }
  QObject::connect(qApp, &QApplication::focusChanged, popup, follow, Qt::QueuedConnection);
  // Sets the first state, as no signal may have come yet.
  follow();
}

}  // namespace kestrix
