/*
 * Turns constant tables of command ids into the main frame's menu bar and answers lookups on the
 * same data for command texts, status-pane double clicks and pane context menus. BuildMenuBar
 * walks the edition's popup table, gets each action through the caller's `action_for`, appends the
 * extra documents to Setup and translates the whole bar. Only then does it swap Help for About,
 * when there is no help document. The tables are constant, so what changes at run time lives in
 * the actions and menus alone.
 */
#include "main_frame_menus.h"

#include <QMenu>

#include "xlate_qt.h"

namespace kestrix {
namespace {

// FindCommand searches from the top, so the order of rows is free, but of two rows with one id
// only the first would be found. `&&` shows as a plain ampersand; a single `&` marks the mnemonic.
constexpr CommandText kCommands[] = {
    {kCmdExit, "E&xit", QKeySequence::Quit},
    {kCmdFullScreen, "&Full Screen"},
    {30235, "&Camera"},
    {30987, "&Folders"},
    {30988, "&Undo/Redo"},
    {31451, "&Histogram"},
    {31671, "Segmentation && &Count"},
    {30859, "&Layer"},
    {30989, "&Measurement"},
    {30860, "&Measurement Sheet"},
    {kCmdHelpContents, "&Help Contents", QKeySequence::HelpContents},
    // Status-pane commands and their context menus; the views and dialogs act on them.
    {31190, "&File Properties..."}, {31098, "Cop&y Full Path"},
    {31099, "&Browse Containing Folder"}, {31100, "&Open Containing Folder"},
    {30780, "&Actual Size"}, {31384, "10%"}, {31385, "20%"}, {31176, "25%"}, {31177, "50%"},
    {31178, "75%"}, {31179, "100%"}, {31180, "150%"}, {31181, "200%"}, {31182, "300%"},
    {31183, "400%"}, {31185, "Fit to W&idth"}, {31186, "Fit to &Height"},
    {31187, "Fit to &Window"}, {30233, "&Angle Unit..."}, {30903, "&Image Size..."},
    {30866, "&Resolution..."}, {30881, "Magni&fication..."}, {31055, "&Diagnose"},
    {31050, "Rotate to &zero"}, {31052, "Move to &zero"}, {31049, "&Rotate to..."}, {31051, "&Move to..."},
    {kCmdAbout, "&About"},
    {kCmdAutoCorrection, "&Auto Correction..."},
    {57603, "&Save", QKeySequence::Save}, {57604, "Save &As...", QKeySequence::SaveAs}, {30248, "&Quick Save..."},
};

// Both editions use this list. Exit stays last: the recent-file items go in between the saves and
// it.
constexpr int kFileStandard[] = {57603, 57604, 30248, kSeparator, kCmdExit};
constexpr int kViewStandard[] = {30235, 30987, 30988, 31451, 31671, 30859, 30989, 30860, kSeparator, kCmdFullScreen};
// The standard list without its count, layer and measurement commands.
constexpr int kViewAstronomy[] = {30235, 30987, 30988, 31451, kSeparator, kCmdFullScreen};
constexpr int kHelp[] = {kCmdHelpContents, kSeparator, kCmdAbout};

// The index of a row is its top-level position, so a `{nullptr, {}}` row cannot be dropped:
// without the one at 1, Setup would slide from 4 to 3.
constexpr PopupEntry kMenu128[] = {
    {"&File", kFileStandard}, {nullptr, {}}, {"&View", kViewStandard}, {nullptr, {}},
    {"&Setup", {}},           {nullptr, {}}, {nullptr, {}},           {nullptr, {}},
    {nullptr, {}},            {nullptr, {}}, {nullptr, {}},           {nullptr, {}},
    {"&Help", kHelp},
};
// View sits at 1 here and not at 2, but Setup is at 4 in both tables, so one kSetupPosition serves
// both.
constexpr PopupEntry kMenu129[] = {
    {"&File", kFileStandard}, {"&View", kViewAstronomy}, {nullptr, {}}, {nullptr, {}},
    {"&Setup", {}},           {nullptr, {}},             {nullptr, {}}, {nullptr, {}},
    {nullptr, {}},            {nullptr, {}},             {"&Help", kHelp},
};
// Catches a row added or lost, not two rows exchanged.
static_assert(std::size(kMenu128) == 13 && std::size(kMenu129) == 11);

// A row with one command leaves the second element zero, which the lookup reads as the end. 31261
// has two: 31050 runs first, then 31052.
constexpr PaneCommands kPaneCommands[] = {
    {149, {31190}}, {152, {30780}}, {31259, {31175}}, {154, {30903}}, {158, {30866}},
    {31262, {30881}}, {173, {31055}}, {31261, {31050, 31052}}, {140, {140}},
};

constexpr int kFileMenu[] = {31190, 31098, 31099, 31100};
constexpr int kZoomMenu[] = {31384, 31385, 31176, 31177, 31178, 31179, 31180,
                             31181, 31182, 31183, 31185, 31186, 31187};
// The length-unit and grid popups of this menu are filled by their owners.
constexpr int kScaleMenu[] = {30233};
constexpr PaneMenu kPaneMenus[] = {{149, 346, kFileMenu}, {152, 345, kZoomMenu}, {31259, 221, kScaleMenu}};

// "&About..." -> "&About": the Help entry that stands for About reads as a plain word.
QString WithoutTrailingStops(QString text) {
  while (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

}  // namespace

const CommandText* FindCommand(int id) {
  for (const CommandText& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// Any edition other than the standard one gets menu 129.
std::span<const PopupEntry> MenuPopups(Edition edition) {
  return edition == Edition::kStandard ? std::span<const PopupEntry>(kMenu128) : std::span<const PopupEntry>(kMenu129);
}

std::span<const int> PaneDoubleClickCommands(int pane) {
  for (const PaneCommands& p : kPaneCommands)
    if (p.pane == pane) return {p.commands.data(), size_t(p.commands[1] ? 2 : 1)};
  return {};
}

const PaneMenu* FindPaneMenu(int pane) {
  for (const PaneMenu& m : kPaneMenus)
    if (m.pane == pane) return &m;
  return nullptr;
}

// Help is the last row of both tables: 13 - 1 = 12 and 11 - 1 = 10.
int HelpPosition(Edition edition) { return int(MenuPopups(edition).size()) - 1; }

// The bar must come in empty, because Help is found again by its position on it.
void BuildMenuBar(QMenuBar* bar, const MenuOptions& o, const std::function<QAction*(int)>& action_for) {
  const std::span<const PopupEntry> popups = MenuPopups(o.edition);
  for (size_t position = 0; position < popups.size(); ++position) {
    const PopupEntry& p = popups[position];
    auto* menu = new QMenu(p.text ? QString::fromUtf8(p.text) : QString(), bar);
    for (const int id : p.commands) {
      if (id == kSeparator) menu->addSeparator();
      else if (id != kCmdHelpContents || o.help_document) menu->addAction(action_for(id));
    }
    if (int(position) == kSetupPosition && o.edition == Edition::kStandard && o.documents &&
        !o.documents->empty()) {
      menu->addSeparator();
      for (size_t i = 0; i < o.documents->size(); ++i) {
        const LanguageTexts& titles = (*o.documents)[i].titles;
        QString name = TextForLanguage(titles, o.language);
        // Falls back to English; a document with neither name gets an empty text.
        if (name.isEmpty()) name = TextForLanguage(titles, QStringLiteral("en"));
        // The id carries the index: document 2 is command 30702.
        QAction* a = action_for(kFirstExtraDocumentCmd + int(i));
        a->setText(name);
        menu->addAction(a);
      }
    }
    // An empty popup is added too, only hidden, so that the positions after it hold.
    bar->addMenu(menu)->setVisible(!menu->isEmpty());
  }
  // Must precede the swap below, so that the stops are cut from the translated About text.
  xlate_menu(bar);
  if (!o.help_document) {
    // Without a help document the Help popup gives way to a plain About entry.
    QAction* help = bar->actions().at(HelpPosition(o.edition));
    const QString about = WithoutTrailingStops(action_for(kCmdAbout)->text());
    QAction* entry = action_for(kCmdAbout);
    bar->insertAction(help, entry);
    // About went in before Help and so takes its position. The popup leaves the bar's actions but
    // remains its child object.
    bar->removeAction(help);
    entry->setText(about);
  }
}

}  // namespace kestrix
