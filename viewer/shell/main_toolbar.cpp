/*
 * Builds the main viewer's toolbar for one of two editions and turns what the user does on it into
 * commands, settings and signals. Reset lays out a row of plain command actions from a number
 * table, then swaps some of them for combo boxes and drop-down buttons; every later rebuild goes
 * through it. Combos and drop-downs are kept in maps by command number, and a lookup counts a
 * combo only while its action is still on the bar. List contents and current choices come from the
 * toolbar sources and are read afresh at each fill, while target and image type are also written
 * to the profile. A customising flag, held while the customise dialog exists, switches the bar
 * between running commands and accepting dropped ones.
 */
#include "main_toolbar.h"

#include <QActionEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidgetAction>
#include <algorithm>
#include <memory>
#include <utility>

#include "bar_state.h"
#include "message_box_sink.h"
#include "profile_store.h"
#include "toolbar_customize_dialog.h"
#include "screen_dpi.h"
#include "toolbar_combo_box.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Command number to tooltip key. The key is looked up by number, so the order of rows does not
// matter; the row with a null key must be patched by MainToolbarTooltips before the table is used.
constexpr TooltipTextEntry kTooltips[] = {
    {30864, "ids_toolbarselect"}, {31661, "ids_parallel"},  {30927, "ids_circle"},      {30932, "ids_arc"},
    {30933, "ids_annulus"},       {30771, "ids_browse"},    {30774, "ids_toolbarrectselect"},
    {30775, "ids_toolbartrack"},  {30944, "ids_vertical"},  {30947, "ids_twocircles"},  {30849, "ids_angle"},
    {1261, "ids_curve"},          {30854, "ids_rect"},      {30856, "ids_ellipse"},     {30857, "ids_polygon"},
    {30858, "ids_text"},          {31002, "ids_calibrate"}, {30248, "ids_quicksave"},   {30980, "ids_zoom"},
    {31075, "ids_beilv"},         {30232, "ids_unit"},      {31017, "ids_line"},        {31475, "ids_line3p"},
    {31078, "ids_edf"},           {30261, "ids_hdr"},       {31399, "ids_toolbargray"}, {30244, "ids_stitch"},
    {31441, "ids_toolbarcrosshair"}, {31447, "ids_circle"}, {31450, "ids_toolbarcirclehole"},
    {57601, "ids_open"},          {57603, "ids_save"},      {31402, "ids_toolbar_st4"}, {31446, "ids_sernext"},
    {31448, "ids_serprev"},       {31452, "ids_batchrecord"}, {31107, "ids_preferences"},
    {30844, nullptr},  // edition-dependent, filled in below
    {31453, "ids_histogram"},     {31456, "ids_target"},    {31457, "ids_toolbargoto"},
    {31458, "ids_toolbarcenter"}, {31439, "ids_scalebar"},  {31474, "ids_arrow"},       {31476, "ids_thumbnail"},
    {31022, "ids_imagetype"},     {31478, "ids_external"},  {31516, "ids_report"},      {31597, "ids_pause"},
    {31620, "ids_custommo"},
};
// Adding or dropping a row stops the build until this count is changed with it.
static_assert(std::size(kTooltips) == 50);

// Left to right order of the default bar, with 0 for a separator. A number that also belongs to a
// combo or a drop-down marks the place where Reset puts that widget: take the number out here and
// the widget is not built at all.
constexpr int kStandardButtons[] = {
    57601, 57603, 30248, 0,     30980, 0,     30864, 30774, 30775, 0,     31017, 31475, 31661, 30944,
    30927, 30933, 30947, 30932, 30849, 1261,  30854, 30856, 30857, 31620, 30858, 31474, 31439, 0,
    31002, 31075, 30232, 0,     31078, 30261, 30244, 31399, 0,     30844, 31107, 31516,
};
constexpr int kAstronomyButtons[] = {
    57601, 57603, 0,     30980, 0,     30844, 31452, 31597, 0,     31456, 31022, 31457, 0,
    31441, 31447, 31450, 31458, 0,     31446, 31448, 31453, 31476, 31478, 31402,
};

constexpr char kCustomizeItemText[] = "&Customize Toolbar...";

// Items of the drop-down menus. Each pair is the number of the command that the item runs and its
// English text, which xlate_menu gets to translate after the menu is filled.
constexpr DropDownItem kCircleItems[] = {{30928, "&Center+Radius"}, {30930, "&2 Points"}, {30931, "&3 Points"}};
constexpr DropDownItem kAnnulusItems[] = {{31589, "&Center+Radius"}, {31590, "&3 Points"}};
constexpr DropDownItem kTwoCirclesItems[] = {{31434, "&Center+Radius"}, {31433, "&3 Points"}};
constexpr DropDownItem kVerticalItems[] = {{30924, "&4 Points"}, {30934, "&3 Points"}, {31669, "&Arbitrary"}};
constexpr DropDownItem kAngleItems[] = {{30851, "&3 Points"}, {30850, "&4 Points"}};
constexpr DropDownItem kEllipseItems[] = {{31621, "&2 Points"}, {31626, "&3 Points"}, {31622, "&5 Points"}};
constexpr DropDownItem kRectItems[] = {{31624, "&2 Points"}, {31623, "&3 Points"}};
constexpr DropDownItem kParallelItems[] = {
    {31642, "&3 Points"}, {30925, "&4 Points"}, {30936, "&8 Points"}, {31660, "&Arbitrary"}};
constexpr DropDownItem kPolygonItems[] = {{31191, "&Multipoint Connection"}, {31192, "&Random Connection"}};
constexpr DropDownItem kCurveItems[] = {{31442, "&Random Connection"}, {31443, "&Multipoint Connection"}};
constexpr DropDownItem kGoToItems[] = {{30502, "Open Recor&d Folder"}, {30501, "Open &Image Folder"}};

// 31620's items are the user measurement types, listed each time its menu opens.
constexpr DropDownButton kMeasurementDropDowns[] = {
    {30927, 196, kCircleItems, "ids_circle"},      {30933, 1640, kAnnulusItems, "ids_annulus"},
    {30947, 383, kTwoCirclesItems, "ids_twocircles"}, {30944, 197, kVerticalItems, "ids_vertical"},
    {30849, 475, kAngleItems, "ids_angle"},        {31620, 201, {}, "ids_custommo"},
    {30856, 1688, kEllipseItems, "ids_ellipse"},   {30854, 1692, kRectItems, "ids_rect"},
    {31661, 1709, kParallelItems, "ids_parallel"}, {30857, 1712, kPolygonItems, "ids_polygon"},
    {1261, 1534, kCurveItems, "ids_curve"},
};
constexpr DropDownButton kGoTo{kCmdGoTo, 506, kGoToItems, "ids_toolbargoto"};

// Entries whose number another command shares: the language table's menu text for it
// is the other one's (31589 is also manual counting's "Export to Image").
constexpr int kEntriesNamedForAnotherCommand[] = {31589};

// Toolbar context menus: standard (416) and astronomy (370), ending with a separator
// and "Customize Toolbar...".
constexpr int kStandardBarMenu[] = {30235, 30987, 30988, 30859, 30989, 30860, 31671, 31451, 0, kCmdCustomizeToolbar};
constexpr int kAstronomyBarMenu[] = {30235, 30987, 30988, 31451, 0, kCmdCustomizeToolbar};

// The order matters: FillZoomCombo gives these rows the data values -1, -2 and -3 and stores their
// texts at the same positions in fit_texts_, which ParseZoomText receives.
constexpr const char* kFitKeys[] = {"ids_zoom0", "ids_zoom1", "ids_zoom2"};
// Unscaled width; the callers pass it through Scaled before adding it to a combo's width.
constexpr int kMenuArrowWidth = 9;

// A drop-down button whose clicks do nothing while the toolbar is customised.
class MenuButtonNoCustomize : public QToolButton {
 public:
  MenuButtonNoCustomize(const MainToolbar* bar, QWidget* parent) : QToolButton(parent), bar_(bar) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The flag is read at each press, so the same button works normally again once customising
    // ends. Accepting the event keeps it from travelling on to the toolbar beneath.
    if (bar_->customising()) {
      event->accept();
      return;
    }
    QToolButton::mousePressEvent(event);
  }

 private:
  const MainToolbar* bar_;
};

// Finds the first action on the bar with this command number, or null. Besides finding
// placeholders, it serves as the test for whether a button is still on the bar or has been removed
// by the user.
QAction* FindAction(const QToolBar* bar, int id) {
  for (QAction* action : bar->actions()) {
    if (int(CommandIdOf(action)) == id) return action;
  }
  return nullptr;
}

}  // namespace

std::vector<TooltipTextEntry> MainToolbarTooltips(Edition edition) {
  std::vector<TooltipTextEntry> table(std::begin(kTooltips), std::end(kTooltips));
  for (TooltipTextEntry& e : table) {
    // The same button has a different tooltip in each edition, so the key is set in this copy and
    // the constant table stays shared.
    if (e.commandId == 30844) e.key = edition == Edition::kAstronomy ? "ids_autocapture" : "ids_tl";
  }
  // LoadToolBarWithTexts gets a bare pointer without a length, so this zero row marks the end of
  // the table.
  table.push_back({0, nullptr});
  return table;
}

// Gives the command numbers of a bar's context menu, with 0 for a separator. For the astronomy
// edition the base list has 6 entries: the main toolbar adds a separator and the reset command to
// make 8, and kOther loses the last two, the separator and the customise command, leaving 4. Other
// kinds of bar get the 6 unchanged.
std::vector<int> ToolbarContextMenuItems(Edition edition, ClickedBar clicked) {
  std::vector<int> items;
  if (edition == Edition::kAstronomy)
    items.assign(std::begin(kAstronomyBarMenu), std::end(kAstronomyBarMenu));
  else
    items.assign(std::begin(kStandardBarMenu), std::end(kStandardBarMenu));
  if (clicked == ClickedBar::kMainToolbar) {
    items.push_back(0);
    items.push_back(kCmdResetToolbar);
  } else if (clicked == ClickedBar::kOther && items.size() > 2) {
    // Relies on both constant lists ending with a separator followed by the customise command; new
    // entries must go before that pair.
    items.resize(items.size() - 2);
  }
  return items;
}

// The span points into a constant array, so callers may keep it for as long as they like.
std::span<const int> MainToolbarButtons(Edition edition) {
  if (edition == Edition::kAstronomy) return kAstronomyButtons;
  return kStandardButtons;
}

std::span<const DropDownButton> MeasurementDropDowns() { return kMeasurementDropDowns; }
const DropDownButton& GoToDropDown() { return kGoTo; }

// The bar starts empty: nothing is placed on it until Reset is called with the edition's resource
// number. The profile and the sources are held by reference and must outlive the bar.
MainToolbar::MainToolbar(Edition edition, ProfileStore& profile, ToolbarSources& sources,
                         std::function<QAction*(int)> action_for, QWidget* parent)
    : CMFCToolBarEx(xlate_qstring("ids_toolbar"), parent),
      edition_(edition),
      profile_(profile),
      sources_(sources),
      action_for_(std::move(action_for)),
      text_width_([](const QString& text) { return QFontMetrics(QApplication::font()).horizontalAdvance(text); }) {
  setObjectName(QStringLiteral("59392"));
  // No menu holds the two commands this toolbar serves, so none names them: they take
  // the texts of their context-menu items.
  const std::pair<int, QString> own[] = {{kCmdCustomizeToolbar, QString::fromUtf8(kCustomizeItemText)},
                                         {kCmdResetToolbar, xlate_qstring("ids_toolbarreset")}};
  for (const auto& [id, text] : own) {
    // A text that the command already has is left alone.
    if (QAction* action = action_for_(id); action && action->text().isEmpty()) action->setText(text);
  }
}

int MainToolbar::Scaled(int logical) const { return ScaleX(logical); }

// Returns the scaled minimum or the widest text plus extra, whichever is larger. The minimum is
// scaled here but extra is added as it comes, so callers scale it themselves. With a scale of 1, a
// minimum of 80 and an extra of 24, a text 90 wide gives 114, while one 50 wide gives 74 and the
// minimum of 80 wins.
int MainToolbar::FitWidth(int minimum, const QStringList& texts, int extra) const {
  int width = Scaled(minimum);
  for (const QString& text : texts) width = std::max(width, text_width_(text) + extra);
  return width;
}

// Puts the bar back to its default layout. A resource number that belongs to the other edition
// returns false and leaves the bar untouched.
bool MainToolbar::Reset(int resource) {
  const int own = edition_ == Edition::kAstronomy ? kAstronomyToolbarResource : kStandardToolbarResource;
  if (resource != own) return false;
  // Both maps point at widgets that the loop below deletes, so they are emptied first.
  combos_.clear();
  drop_downs_.clear();
  // The list is returned by value, so removing actions inside the loop does not disturb the walk.
  for (QAction* action : actions()) {
    removeAction(action);
    // Combos and drop-down buttons (and their menus) go with the actions holding them.
    if (qobject_cast<QWidgetAction*>(action) && action->parent() == this) delete action;
  }
  std::vector<QAction*> buttons;
  // A 0 in the table becomes a null entry, which stands for a separator in the list handed to the
  // loader.
  for (int id : MainToolbarButtons(edition_)) buttons.push_back(id ? action_for_(id) : nullptr);
  const std::vector<TooltipTextEntry> table = MainToolbarTooltips(edition_);
  LoadToolBarWithTexts(buttons, false, table.data());

  // From here on the loaded buttons act as placeholders: AddCombo and AddDropDown look them up by
  // number, so this must come after the load. A missing placeholder gives null, which the fill
  // methods and the checks below pass over.
  FillZoomCombo(AddCombo(kCmdZoomCombo, true, "ids_zoom", kCmdZoomCombo));
  if (edition_ == Edition::kAstronomy) {
    FillTargetCombo(AddCombo(kCmdTargetCombo, false, "ids_target", kCmdTargetCombo));
    FillImageTypeCombo(AddCombo(kCmdImageTypeCombo, false, "ids_imagetype", kCmdImageTypeCombo));
    AddDropDown(kGoTo, kCmdGoTo);
  } else {
    // FillUnitCombo finds its combo through the map that AddCombo has just written, so it is
    // called only after a successful add.
    if (AddCombo(kCmdUnitCombo, false, "ids_unit", kCmdUnitCombo)) FillUnitCombo(true);
    if (AddCombo(kCmdCalibrationCombo, false, "ids_beilv", kCmdCalibrationCombo)) FillCalibrationCombo(true);
    for (const DropDownButton& d : kMeasurementDropDowns) {
      QToolButton* button = AddDropDown(d, d.button);
      if (button == nullptr) continue;
      // This menu holds user types from the sources instead of a fixed item list, so its items are
      // checked against a number range before they run.
      if (d.button == 31620) {
        ConnectCustomMeasurementMenu(*button->menu());
      } else {
        ConnectToolMenu(*button);
      }
    }
  }
  return true;
}

void MainToolbar::ConnectCustomMeasurementMenu(QMenu& menu) {
  // The user types change while the program runs: the list is made again each time
  // the menu opens.
  sources_.FillCustomMeasurementMenu(menu);
  connect(&menu, &QMenu::aboutToShow, this, [this, m = &menu] { sources_.FillCustomMeasurementMenu(*m); });
  // An item is the frame's command: the active view runs it.
  connect(&menu, &QMenu::triggered, this, [this](QAction* item) {
    bool numeric = false;
    const int id = item->objectName().toInt(&numeric);
    // Items whose object name is not a number, or whose number lies outside the custom measurement
    // range (both ends included), do nothing when chosen.
    if (!numeric || id < kFirstCustomMeasurementCmd || id > kLastCustomMeasurementCmd) return;
    if (QAction* command = action_for_(id)) command->trigger();
  });
}

void MainToolbar::actionEvent(QActionEvent* event) {
  // The base class has to run first: it creates the widget for the new action, and widgetForAction
  // would find none before that.
  CMFCToolBarEx::actionEvent(event);
  if (event->type() != QEvent::ActionAdded) return;
  // Most tool buttons show an icon alone: their tooltip names them to assistive
  // technology too, which otherwise reads a row of nameless buttons.
  QAction* action = event->action();
  if (QWidget* button = widgetForAction(action); button != nullptr && action->text().isEmpty()) {
    button->setAccessibleName(ButtonTooltip(action));
  }
}

// Expects a button whose menu is already set, as AddDropDown leaves it.
void MainToolbar::ConnectToolMenu(QToolButton& button) {
  QMenu& menu = *button.menu();
  // An item is its tool's command, as a button of its own would be: the command runs
  // in the active view, and the item shows the command's state.
  connect(&menu, &QMenu::aboutToShow, this, [this, m = &menu] {
    for (QAction* item : m->actions()) {
      const QAction* command = action_for_(int(CommandIdOf(item)));
      if (command == nullptr) continue;
      // The state is copied anew at every opening. This also undoes the toggle that a click makes
      // on a checkable item itself, so the item shows the command's state and not its own.
      item->setEnabled(command->isEnabled());
      item->setCheckable(command->isCheckable());
      item->setChecked(command->isChecked());
    }
  });
  connect(&menu, &QMenu::triggered, this, [this](QAction* item) {
    const int id = int(CommandIdOf(item));
    if (QAction* command = id != 0 ? action_for_(id) : nullptr) command->trigger();
  });
  // The group button itself names no tool: a click on it opens its menu. Queued: the
  // menu's own loop must not run inside the button's release.
  connect(&button, &QToolButton::clicked, &button, [b = &button] { QTimer::singleShot(0, b, [b] { b->showMenu(); }); });
}

// Swaps the plain button numbered at for a combo and records it under id. Returns null, with the
// bar unchanged, when no such button is on the bar.
QComboBox* MainToolbar::AddCombo(int id, bool editable, const char* text_key, int at) {
  QAction* placeholder = FindAction(this, at);
  if (!placeholder) return nullptr;
  auto* combo = new CMFCToolBarComboBoxButtonTooltip(unsigned(id));
  combo->setEditable(editable);
  // Text typed into an editable combo must not become a new row; the zoom combo's list stays as
  // filled.
  combo->setInsertPolicy(QComboBox::NoInsert);
  auto* holder = new QWidgetAction(this);
  // The holder carries the command number as its object name, so that it can be found by number
  // just as the plain button was.
  holder->setObjectName(QString::number(id));
  holder->setText(xlate_qstring(text_key));
  holder->setIcon(placeholder->icon());
  // The holder takes ownership of the combo, and so deleting the holder in Reset deletes the combo
  // too.
  holder->setDefaultWidget(combo);
  // The placeholder marks the position, so the holder goes in before the placeholder is taken out.
  insertAction(placeholder, holder);
  removeAction(placeholder);
  combos_[id] = combo;
  return combo;
}

// Swaps the plain button numbered at for a button with a menu, in the same way as AddCombo. The
// placeholder leaves the bar but lives on as the button's default action, which supplies its text,
// icon and enabled state.
QToolButton* MainToolbar::AddDropDown(const DropDownButton& d, int at) {
  QAction* placeholder = FindAction(this, at);
  if (!placeholder) return nullptr;
  auto* button = new MenuButtonNoCustomize(this, nullptr);
  auto* menu = new QMenu(button);
  menu->setObjectName(QString::number(d.menu));
  for (const DropDownItem& item : d.items) {
    QAction* a = menu->addAction(QString::fromUtf8(item.text));
    a->setObjectName(QString::number(item.id));
  }
  xlate_menu(menu);
  // Runs after the translation, which would otherwise overwrite these texts. Each item added
  // exactly one action above, so position i is the same entry in both lists.
  for (size_t i = 0; i < d.items.size(); ++i) {
    if (std::ranges::find(kEntriesNamedForAnotherCommand, d.items[i].id) != std::end(kEntriesNamedForAnotherCommand))
      menu->actions()[qsizetype(i)]->setText(QString::fromUtf8(d.items[i].text));
  }
  button->setObjectName(QString::number(d.button));
  // The button shows its action: a text on the button alone would go at the action's
  // next change (its enabled state follows the active child).
  placeholder->setText(xlate_qstring(d.text_key));
  button->setDefaultAction(placeholder);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* holder = new QWidgetAction(this);
  holder->setObjectName(QString::number(d.button));
  holder->setText(button->text());
  holder->setIcon(placeholder->icon());
  holder->setDefaultWidget(button);
  insertAction(placeholder, holder);
  removeAction(placeholder);
  drop_downs_[d.button] = button;
  return button;
}

QComboBox* MainToolbar::Combo(int id) const {
  const auto it = combos_.find(id);
  // A combo removed by customisation is not filled, selected or chosen from.
  return it == combos_.end() || !FindAction(this, id) ? nullptr : it->second.data();
}

// Unlike Combo, this also returns a button that the user has taken off the bar; OpenDropDown makes
// that check itself.
QToolButton* MainToolbar::DropDown(int id) const {
  const auto it = drop_downs_.find(id);
  return it == drop_downs_.end() ? nullptr : it->second.data();
}

bool MainToolbar::OpenDropDown(int id) {
  QToolButton* button = DropDown(id);
  if (!button || !FindAction(this, id)) return false;  // removed by customisation
  button->showMenu();
  return true;
}

// Drops are accepted only while customising, so the flag and the drop setting must change
// together.
void MainToolbar::SetCustomising(bool on) {
  customising_ = on;
  setAcceptDrops(on);
}

// Returns false when the user declines. The resource is chosen by the same edition test as in
// Reset, so an accepted reset always goes through.
bool MainToolbar::ConfirmReset() {
  if (!AskYesNoBox(this, xlate_qstring("ids_resetask"), MessageIcon::Warning)) return false;
  return Reset(edition_ == Edition::kAstronomy ? kAstronomyToolbarResource : kStandardToolbarResource);
}

// Adds the shared command action before the given one, or at the end when that is null. Numbers of
// 0 or less, commands already on the bar and unknown commands are ignored, so a command cannot
// appear twice this way.
void MainToolbar::AddDroppedCommand(int id, QAction* before) {
  if (id <= 0 || FindAction(this, id)) return;
  QAction* action = action_for_(id);
  if (!action) return;
  // The button shows the short text; the menus keep the command's own.
  action->setIconText(DroppedButtonText(action->text()));
  insertAction(before, action);
}

// The current layout in the form that ApplyButtonIds accepts, separators included, so it can be
// read, edited and applied again.
std::vector<int> MainToolbar::ButtonIds() const {
  std::vector<int> ids;
  for (const QAction* action : actions()) ids.push_back(action->isSeparator() ? kSeparatorId : int(CommandIdOf(action)));
  return ids;
}

// Lists the edition's default buttons as checkable items, ticked when they are on the bar, with
// the reset command last. The caller's parent owns the menu.
QMenu* MainToolbar::MakeAddRemoveMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The loaded buttons with their current widgets (combos and drop-downs included).
  std::map<int, QAction*> shown;
  for (QAction* action : actions()) {
    if (!action->isSeparator()) shown[int(CommandIdOf(action))] = action;
  }
  bool any = false;
  for (int id : MainToolbarButtons(edition_)) {
    if (id == kSeparatorId) continue;
    const auto it = shown.find(id);
    QAction* command = it != shown.end() ? it->second : action_for_(id);
    const QString text = command->text().isEmpty() ? CommandDisplayName(command) : command->text();
    // The item is an action of the menu's own. Toggling it rebuilds the bar, which deletes the
    // bar's combo and drop-down actions, so one of those could not serve as the item here.
    QAction* item = menu->addAction(command->icon(), text);
    item->setObjectName(QString::number(id));
    item->setCheckable(true);
    // Set before the connection below, so that the initial tick does not itself rebuild the bar.
    item->setChecked(it != shown.end());
    connect(item, &QAction::toggled, this, [this, id](bool on) {
      std::vector<int> ids = ButtonIds();
      if (on) {
        // A button that is switched back on goes to the end of the bar, not to its default place.
        ids.push_back(id);
      } else {
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
      }
      ApplyButtonIds(ids);
    });
    any = true;
  }
  if (any) menu->addSeparator();
  QAction* reset = menu->addAction(xlate_qstring("ids_toolbarreset"));
  reset->setObjectName(QString::number(kCmdResetToolbar));
  connect(reset, &QAction::triggered, this, [this] { ConfirmReset(); });
  return menu;
}

// Rebuilds the bar to the given order. Reset first makes a full default set with fresh combos and
// drop-downs, which are then taken off and put back as ids asks. For the list 57603, 0, 57601 the
// result is those two buttons in that order with a separator between them.
void MainToolbar::ApplyButtonIds(const std::vector<int>& ids) {
  Reset(edition_ == Edition::kAstronomy ? kAstronomyToolbarResource : kStandardToolbarResource);
  std::map<int, QAction*> built;
  for (QAction* action : actions()) {
    if (!action->isSeparator()) built[int(CommandIdOf(action))] = action;
  }
  // Removing an action does not delete it, so the pointers in built stay valid. Holders that ids
  // leaves out remain children of the bar but are not on it, and Combo then returns null for them.
  for (QAction* action : actions()) removeAction(action);
  for (int id : ids) {
    if (id == kSeparatorId) {
      addSeparator();
    } else if (const auto it = built.find(id); it != built.end()) {
      addAction(it->second);
    } else {
      // Numbers outside the edition's default set, such as a command dropped from the customise
      // dialog, are added as plain buttons.
      AddDroppedCommand(id, nullptr);
    }
  }
}

// Offers the commands of both editions in a single category, whichever edition is running.
QDialog* MainToolbar::OpenCustomizeDialog() {
  CommandCategory all{QStringLiteral("All Commands"), {}};
  ShortcutTable table;
  for (Edition edition : {Edition::kStandard, Edition::kAstronomy}) {
    for (int id : MainToolbarButtons(edition)) {
      // Many numbers occur in both tables; the first occurrence counts and later ones are skipped.
      if (id == kSeparatorId || table.actions.count(id)) continue;
      QAction* action = action_for_(id);
      if (!action) continue;
      all.commands.push_back(id);
      table.actions[id] = action;
      if (!action->shortcut().isEmpty()) table.loaded[id] = action->shortcut();
    }
  }
  auto* dialog = new CMFCToolBarsCustomizeDialogEx({all}, table, window());
  SetCustomising(true);
  // Customising ends when the dialog is destroyed, not when it is merely hidden. With the bar as
  // the connection's context, nothing is called if the bar goes first.
  connect(dialog, &QObject::destroyed, this, [this] { SetCustomising(false); });
  dialog->show();
  return dialog;
}

// Builds the menu without showing it. With a null parent the caller owns the result and has to
// delete it.
QMenu* MainToolbar::MakeContextMenu(ClickedBar clicked, QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (int id : ToolbarContextMenuItems(edition_, clicked)) {
    if (id == kSeparatorId) {
      menu->addSeparator();
    } else if (id == kCmdCustomizeToolbar) {
      QAction* customize = menu->addAction(QString::fromUtf8(kCustomizeItemText), this, [this] { OpenCustomizeDialog(); });
      customize->setObjectName(QString::number(kCmdCustomizeToolbar));
    } else if (id == kCmdResetToolbar) {
      menu->addAction(xlate_qstring("ids_toolbarreset"), this, [this] { ConfirmReset(); });
    } else if (QAction* action = action_for_(id)) {
      // The menu shows the shared command itself, so its state and shortcut come along; a number
      // without a command is left out.
      menu->addAction(action);
    }
  }
  xlate_menu(menu);
  if (clicked != ClickedBar::kOther) {
    // Translated after the menu so that the English text stays the familiar one.
    QMenu* add_remove = MakeAddRemoveMenu(menu);
    const bool english = QLatin1String(xlate_current()) == QLatin1String("en");
    add_remove->setTitle(english ? QStringLiteral("&Add or Remove Buttons") : xlate_qstring("ids_addrbtn"));
    add_remove->setObjectName(QStringLiteral("AddOrRemoveButtons"));
    menu->addSeparator();
    menu->addMenu(add_remove);
  }
  return menu;
}

void MainToolbar::contextMenuEvent(QContextMenuEvent* event) {
  // Nothing is offered while customising or in full-screen mode.
  if (customising_ || (window() && window()->isFullScreen())) {
    event->accept();
    return;
  }
  // The menu has no parent, so the pointer deletes it once exec has returned.
  std::unique_ptr<QMenu> menu(MakeContextMenu(ClickedBar::kMainToolbar, nullptr));
  menu->exec(event->globalPos());
  event->accept();
}

void MainToolbar::dragEnterEvent(QDragEnterEvent* event) {
  if (customising_ && event->mimeData()->hasFormat(kCommandMimeType))
    event->acceptProposedAction();
  else
    CMFCToolBarEx::dragEnterEvent(event);
}

void MainToolbar::dropEvent(QDropEvent* event) {
  if (!customising_ || !event->mimeData()->hasFormat(kCommandMimeType)) {
    CMFCToolBarEx::dropEvent(event);
    return;
  }
  // The payload is the command number as text. Text that is not a number gives 0, which
  // AddDroppedCommand ignores, and a drop away from any button gives a null action, which appends
  // at the end.
  AddDroppedCommand(event->mimeData()->data(kCommandMimeType).toInt(), actionAt(event->position().toPoint()));
  event->acceptProposedAction();
}

// Fills the percentages first and the three fit entries after them, then selects 100%.
void MainToolbar::FillZoomCombo(QComboBox* combo) {
  if (!combo) return;
  QStringList fits;
  for (size_t i = 0; i < 3; ++i) {
    fits << xlate_qstring(kFitKeys[i]);
    fit_texts_[i] = fits.back().toStdString();
  }
  for (const char* item : kZoomItems) combo->addItem(QString::fromLatin1(item));
  for (int i = 0; i < 3; ++i) combo->addItem(fits[i], -1 - i);
  combo->setCurrentIndex(combo->findText(QStringLiteral("100%")));
  // Keeps the stored zoom text in step with the row selected just above.
  zoom_.set_text("100%");
  combo->setFixedWidth(FitWidth(80, fits, Scaled(8)));
  // The signal activated comes only from the user's choice, so selecting a row in code does not
  // request a zoom.
  connect(combo, &QComboBox::activated, this, [this] {
    ApplyZoomText(false);
    emit FocusBackToChild();
  });
  connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { ApplyZoomText(true); });
}

void MainToolbar::FillTargetCombo(QComboBox* combo) {
  if (!combo) return;
  const QStringList targets = sources_.Targets();
  const QString na = xlate_qstring("ids_na");
  combo->addItems(TargetItems(targets, na));
  combo->setCurrentIndex(TargetSelection(targets, sources_.CurrentTarget()));
  combo->setFixedWidth(FitWidth(80, TargetItems(targets, na), Scaled(24)));
  // Connected once per combo; RefillTargetCombo replaces the rows and leaves this connection in
  // place.
  connect(combo, &QComboBox::activated, this, &MainToolbar::ChooseTargetItem);
}

void MainToolbar::FillImageTypeCombo(QComboBox* combo) {
  if (!combo) return;
  QStringList items;
  for (const char* key : kImageTypeKeys) items << xlate_qstring(key);
  combo->addItems(items);
  const QString stored = QString::fromStdString(profile_.GetProfileString("Settings", "ImageType", kDefaultImageType));
  // The profile holds the text of the row as it was shown, so it is compared with the translated
  // items.
  combo->setCurrentIndex(ImageTypeSelection(items, stored));
  combo->setFixedWidth(FitWidth(80, QStringList(items) << xlate_qstring("ids_na"), Scaled(24)));
  connect(combo, &QComboBox::activated, this, &MainToolbar::ChooseImageTypeItem);
}

// With refill the rows and the width are made again; without it only the selection is brought up
// to date.
void MainToolbar::FillCalibrationCombo(bool refill) {
  QComboBox* combo = Combo(kCmdCalibrationCombo);
  if (!combo) return;
  if (refill) {
    const CalibrationTables tables = sources_.Calibration();
    const QString na = xlate_qstring("ids_na");
    combo->clear();
    combo->addItems(CalibrationItems(tables, na));
    QStringList measured{na};  // objective names are not measured
    for (const Magnification& m : tables.magnifications) {
      // The first magnification without a name ends the list.
      if (m.name.isEmpty()) break;
      measured << m.name;
    }
    combo->setFixedWidth(FitWidth(80, measured, Scaled(12) + 2 * Scaled(kMenuArrowWidth)));
    // Refills happen repeatedly on the same combo. Without this, each one would add a connection
    // and a single choice would be handled several times.
    disconnect(combo, &QComboBox::activated, this, nullptr);
    connect(combo, &QComboBox::activated, this, &MainToolbar::ChooseCalibrationItem);
  }
  SelectCurrentCalibration();
}

void MainToolbar::SelectCurrentCalibration() {
  QComboBox* combo = Combo(kCmdCalibrationCombo);
  if (!combo) return;
  const int item = CalibrationSelection(sources_.Calibration());
  // A selection beyond the last row shows none: with 5 rows, item 4 is the last valid one and 5
  // becomes -1.
  combo->setCurrentIndex(item < combo->count() ? item : -1);
  combo->update();
}

void MainToolbar::FillUnitCombo(bool refill) {
  QComboBox* combo = Combo(kCmdUnitCombo);
  if (!combo) return;
  const UnitsTable units = sources_.Units();
  if (refill) {
    combo->clear();
    combo->addItems(UnitItems(units));
    QStringList measured;
    // Entry 0 is not measured; of the others, only units in use count towards the width.
    for (int i = 1; i < kUnitCount; ++i) {
      const UnitEntry& u = units.entries[size_t(i)];
      if (u.inUse) measured << u.name + " (" + u.abbreviation + ")";
    }
    combo->setFixedWidth(FitWidth(90, measured, Scaled(12) + 2 * Scaled(kMenuArrowWidth)));
    disconnect(combo, &QComboBox::activated, this, nullptr);
    connect(combo, &QComboBox::activated, this, &MainToolbar::ChooseUnitItem);
  }
  // The unit's number in the table is used directly as the row, so the rows must stand in table
  // order. A negative number or one past the end clears the selection.
  combo->setCurrentIndex(units.current >= 0 && units.current < combo->count() ? units.current : -1);
  combo->update();
}

// Makes the unit follow the current calibration. When no unit has the calibration's abbreviation,
// both the combo and the stored unit stay as they are; when one does, it is stored even if the
// combo is off the bar.
void MainToolbar::SelectCalibrationUnit() {
  const UnitsTable units = sources_.Units();
  const auto unit = UnitByAbbreviation(units, CurrentCalibrationUnit(sources_.Calibration()));
  if (!unit) return;
  if (QComboBox* combo = Combo(kCmdUnitCombo)) combo->setCurrentIndex(*unit < combo->count() ? *unit : -1);
  sources_.SetCurrentUnit(*unit);
}

void MainToolbar::UpdateZoomCombo(uint32_t numerator, uint32_t denominator) {
  // The edit text is replaced only when Update reports a change, so other calls leave it alone.
  if (!zoom_.Update(numerator, denominator)) return;
  if (QComboBox* combo = Combo(kCmdZoomCombo)) combo->setEditText(QString::fromStdString(zoom_.text()));
}

// After Enter the typed text counts; after a choice from the list the text of the chosen row does,
// with the edit text as the fallback when no row is selected. Text that yields no request is still
// stored but sends no signal.
void MainToolbar::ApplyZoomText(bool from_edit) {
  QComboBox* combo = Combo(kCmdZoomCombo);
  if (!combo) return;
  const QString text = from_edit || combo->currentIndex() < 0 ? combo->currentText()
                                                               : combo->itemText(combo->currentIndex());
  zoom_.set_text(text.toStdString());
  const ZoomRequest request = ParseZoomText(zoom_.text(), fit_texts_);
  if (request.kind != ZoomRequest::kNothing) emit ZoomRequested(request);
}

// A nonzero wparam rebuilds the calibration list first. The unit is matched and the signal sent in
// either case, with both values passed on unchanged.
void MainToolbar::OnCalibrationsChanged(uint64_t wparam, int64_t lparam) {
  if (wparam != 0) FillCalibrationCombo(true);
  SelectCalibrationUnit();
  emit LiveFrameRefillDue(wparam, lparam);
}

// Code 17 rebuilds the unit list; any other code only reselects the current unit.
void MainToolbar::OnUnitsChanged(uint64_t code) { FillUnitCombo(code == 17); }

void MainToolbar::ChooseCalibrationItem(int item) {
  if (item >= 0) {
    const CalibrationChoice choice = ChooseCalibration(sources_.Calibration(), item);
    if (choice.objective)
      sources_.SetCurrentObjective(choice.index);
    else
      sources_.SetCurrentMagnification(choice.index);
    // Reads the calibration from the sources again, so it must follow the two setters above or it
    // would match the previous choice's unit.
    SelectCalibrationUnit();
    emit LiveFrameRefillDue(0, 1);
  }
  // Sent even when no row was chosen, so the focus goes back to the child either way.
  emit FocusBackToChild();
}

void MainToolbar::ChooseUnitItem(int item) {
  if (item >= 0) sources_.SetCurrentUnit(item);
  emit FocusBackToChild();
}

void MainToolbar::ChooseTargetItem(int item) {
  const QString name = ChooseTarget(sources_.Targets(), item);
  sources_.SetCurrentTarget(name);
  // The name goes both to the sources for the running program and to the profile.
  profile_.WriteProfileString("Settings", "Target", name.toStdString());
}

void MainToolbar::RefillTargetCombo() {
  QComboBox* combo = Combo(kCmdTargetCombo);
  if (!combo) return;
  const QStringList targets = sources_.Targets();
  const QStringList items = TargetItems(targets, xlate_qstring("ids_na"));
  // Replacing the rows changes the current index several times; the blocker keeps those steps from
  // reaching listeners.
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItems(items);
  combo->setCurrentIndex(TargetSelection(targets, sources_.CurrentTarget()));
  combo->setFixedWidth(FitWidth(80, items, Scaled(24)));
}

void MainToolbar::ChooseImageTypeItem(int item) {
  QComboBox* combo = Combo(kCmdImageTypeCombo);
  // Without a combo or a valid row, the kNoTarget text is written in place of a row's text.
  const QString text = combo && item >= 0 ? combo->itemText(item) : QString(kNoTarget);
  profile_.WriteProfileString("Settings", "ImageType", text.toStdString());
}

}  // namespace kestrix
