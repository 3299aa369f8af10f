#include "picture_menus.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QByteArray>
#include <QMenu>
#include <QMenuBar>

#include <span>

#include "command_routing.h"
#include "frame_open_handlers.h"
#include "main_frame.h"
#include "main_frame_menus.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "view/analysis_commands.h"
#include "view/command_frame.h"
#include "view/composite_dyeing.h"
#include "view/crop_resolution.h"
#include "view/edit_commands.h"
#include "view/hand_on.h"
#include "view/mouse_modes.h"
#include "view/scope_view.h"
#include "view/segmentation_display.h"
#include "view/view_process_commands.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

struct PictureMenuText {
  int id;
  const char* text;
};
// The commands of their own Parts; the table's rows carry their own texts.
constexpr PictureMenuText kPictureTexts[] = {
    {kCmdCrop, "&Crop"}, {kCmdResolution, "&Resolution..."}, {kCmdDpi, "&DPI..."}, {kCmdDyeing, "D&yeing..."},
    {kCmdColourComposite, "Color Co&mposite..."},
    {kCmdSurfacePlot, "Surface Pl&ot..."}, {kCmdProfile, "Profi&le..."}, {kCmdHistogram, "&Histogram..."},
    {kCmdManualCount, "&Manual..."}, {kCmdAutoCount, "&Auto..."}};

struct PictureGroup {
  const char* title;  // nullptr: items of the popup itself
  std::span<const int> items;
};
constexpr int kAdjustItems[] = {30889, 30890, 30891, 30892, 30884};
constexpr int kModeItems[] = {30883, 30882, 30908, 30906, 30910};
constexpr int kRotateItems[] = {30896, 30897, 30898, 30899};
constexpr int kImageItems[] = {30893, 30894,   30895, 30900,          30901,
                               kSeparator, kCmdCrop, 30903, kCmdResolution, kCmdDpi};
constexpr int kDenoiseItems[] = {31444, 30264, 30263, 31524};
constexpr int kSharpenItems[] = {31403, 31401};
constexpr int kToningItems[] = {31400, 30955, 31445, 30781, 30782};
constexpr int kProcessItems[] = {30905,      kSeparator,      30885,       30886,         31577,
                                 31021,      31449,           kSeparator,  kCmdColourComposite, kCmdDyeing,    kSeparator,
                                 kCmdSurfacePlot, kCmdProfile, kCmdHistogram, kSeparator, kImageStackingCmd};
constexpr PictureGroup kImageGroups[] = {
    {"&Adjust", kAdjustItems}, {"&Mode", kModeItems}, {"R&otate", kRotateItems}, {nullptr, kImageItems}};
constexpr int kCountItems[] = {kCmdManualCount, kCmdAutoCount};
constexpr PictureGroup kProcessGroups[] = {{"&Denoise", kDenoiseItems},
                                           {"&Sharpen", kSharpenItems},
                                           {"Color &Toning", kToningItems},
                                           {"Segmentation && &Count", kCountItems},
                                           {nullptr, kProcessItems}};

// The Measurements menu: every tool by its family, as the toolbar's buttons and their
// drop-downs offer most of them (and some only here: the horizontal, vertical and
// multipoint lines, the three-point forms of those, profile degree, flatness, the
// nuclear/cytoplasmic ratio and hollowness). An item with a title opens a submenu.
struct MeasureItem {
  const char* text;                      // null: a separator
  int id;                                // 0 for a submenu of `items`
  std::span<const MeasureItem> items{};
};
constexpr MeasureItem kAngleTools[] = {{"&3 Points", 30851}, {"&4 Points", 30850}};
constexpr MeasureItem kLineTools[] = {
    {"&Arbitrary", 31017}, {"&Horizontal", 31019}, {"&Vertical", 31020}, {"&Multipoint Connection", 30887}};
constexpr MeasureItem kLine3Tools[] = {{"&Arbitrary", 31475}, {"&Horizontal", 31514}, {"&Vertical", 31515}};
constexpr MeasureItem kParallelTools[] = {
    {"&3 Points", 31642}, {"&4 Points", 30925}, {"&8 Points", 30936}, {"&Arbitrary", 31660}};
constexpr MeasureItem kVerticalTools[] = {{"&4 Points", 30924}, {"&3 Points", 30934}, {"&Arbitrary", 31669}};
constexpr MeasureItem kRectangleTools[] = {{"&2 Points", 31624}, {"&3 Points", 31623}};
constexpr MeasureItem kEllipseTools[] = {{"&2 Points", 31621}, {"&3 Points", 31626}, {"&5 Points", 31622}};
constexpr MeasureItem kCircleTools[] = {{"&Center+Radius", 30928}, {"&2 Points", 30930}, {"&3 Points", 30931}};
constexpr MeasureItem kAnnulusTools[] = {{"&Center+Radius", 31589}, {"&3 Points", 31590}};
constexpr MeasureItem kTwoCircleTools[] = {{"&Center+Radius", 31434}, {"&3 Points", 31433}};
constexpr MeasureItem kPolygonTools[] = {{"&Multipoint Connection", 31191}, {"&Random Connection", 31192}};
constexpr MeasureItem kCurveTools[] = {{"&Random Connection", 31442}, {"&Multipoint Connection", 31443}};
constexpr MeasureItem kRatioTools[] = {{"&Multipoint Connection", 31568}, {"&Random Connection", 31581}};
constexpr MeasureItem kHollownessTools[] = {{"&Circle Hollowness", 31571}, {"&Polygon Hollowness", 31572}};
constexpr MeasureItem kExtraTools[] = {{"&Profile Degree", 31573},
                                       {"&Flatness Ratio", 31574},
                                       {"&Nuclear/Cytoplasmic Ratio", 0, kRatioTools},
                                       {"&Hollowness", 0, kHollownessTools}};
constexpr MeasureItem kMeasureTools[] = {
    {"Ob&ject Select", 30864},       {"A&ngle", 0, kAngleTools},         {"&Point", 30852},
    {"&Line", 0, kLineTools},        {"Line (&3 Points)", 0, kLine3Tools}, {"Pa&rallel", 0, kParallelTools},
    {"&Vertical", 0, kVerticalTools}, {"Rectan&gle", 0, kRectangleTools}, {"Ell&ipse", 0, kEllipseTools},
    {"&Circle", 0, kCircleTools},    {"Ann&ulus", 0, kAnnulusTools},      {"Two Circle&s", 0, kTwoCircleTools},
    {"&Arc", 30932},                 {"&Text", 30858},                    {"Pol&ygon", 0, kPolygonTools},
    {"Curv&e", 0, kCurveTools},      {"E&xtras", 0, kExtraTools},         {"Arro&w", 31474}};

// The Edit menu: the clipboard commands on the measurements or the picture, the mouse
// modes that select and pick colours, and the flattened copy.
constexpr MeasureItem kEditItems[] = {
    {"Cu&t", kCmdCut},           {"&Copy", kCmdCopy},
    {"&Paste", kCmdPaste},       {"&Delete", kCmdDelete},
    {nullptr, 0},                {"Trac&k", kCmdTrack},
    {"&Image Select", kCmdImageSelect}, {"&Pipette", kCmdPipette},
    {"Select &All", kCmdSelectAll},     {"Select &None", kCmdSelectNone},
    {nullptr, 0},                {"&Deep Copy", kCmdDeepCopy}};

// The menu's entries are the tools' own commands: the routing runs them in the active
// view and shows which one is chosen. The toolbar keeps its icons and tooltips.
void FillMeasureMenu(CMainFrame* frame, QMenu* menu, std::span<const MeasureItem> items) {
  for (const MeasureItem& item : items) {
    if (item.text == nullptr) {
      menu->addSeparator();
      continue;
    }
    if (item.items.size() != 0) {
      FillMeasureMenu(frame, menu->addMenu(QString::fromUtf8(item.text)), item.items);
      continue;
    }
    QAction* action = frame->Action(item.id);
    if (action->text().isEmpty()) action->setText(QString::fromUtf8(item.text));
    menu->addAction(action);
  }
}

QString PictureMenuTextOf(int id) {
  const char* translated = xlate_menu_text(QByteArray::number(id).constData());
  if (translated && *translated) return QString::fromUtf8(translated);
  if (const ImageCommandRow* row = FindImageCommand(id)) return QString::fromUtf8(row->menuText);
  for (const ProcessCommandRow& row : ProcessCommandRows())
    if (row.id == id) return QString::fromUtf8(row.menuText);
  for (const PictureMenuText& t : kPictureTexts)
    if (t.id == id) return QString::fromUtf8(t.text);
  return {};
}

void FillPictureMenu(CMainFrame* frame, QMenu* menu, std::span<const PictureGroup> groups) {
  for (const PictureGroup& g : groups) {
    QMenu* target = g.title ? menu->addMenu(QString::fromUtf8(g.title)) : menu;
    for (const int id : g.items) {
      if (id == kSeparator) {
        target->addSeparator();
        continue;
      }
      QAction* action = frame->Action(id);
      if (action->text().isEmpty()) action->setText(PictureMenuTextOf(id));
      frame->addAction(action);  // the keys work without the menu open
      target->addAction(action);
    }
  }
}

CScopeView* ActivePictureView(CMainFrame* frame) {
  QWidget* child = frame->TabGroups() ? frame->TabGroups()->ActiveChild() : nullptr;
  CScopeView* view = child ? child->findChild<CScopeView*>() : nullptr;
  return view && !IsLiveKind(view->Kind()) ? view : nullptr;
}

// A key about to run a shortcut brings the command states up to date first, as the
// menus do when they open: a selection drawn a moment ago enables Crop for its key.
class ShortcutStates final : public QObject {
 public:
  explicit ShortcutStates(CMainFrame* frame) : QObject(frame), frame_(frame) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || !ActivePictureView(frame_))
      return false;
    // Keys typed into a box or a menu are not the window's shortcuts.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    // Only a key some command carries: refreshing on the view's own keys (Ctrl+1 and
    // the like) can take them from the view before it sees them.
    const QKeySequence typed(key->keyCombination());
    for (const QAction* action : frame_->findChildren<QAction*>())
      if (action->shortcut() == typed) {
        frame_->Routing().Update();
        break;
      }
    return false;
  }

 private:
  CMainFrame* frame_;
};

}  // namespace

void AddPictureMenus(CMainFrame* frame, Edition edition) {
  const QList<QAction*> popups = frame->menuBar()->actions();
  const int process = edition == Edition::kStandard ? kProcessPopupPositionStandard : kProcessPopupPositionAstronomy;
  const auto place = [&](int position, const char* title, std::span<const PictureGroup> groups) -> QAction* {
    QMenu* menu = position < popups.size() ? popups[position]->menu() : nullptr;
    // A place another part filled first keeps what it holds.
    if (!menu || !menu->isEmpty()) return nullptr;
    menu->setTitle(QString::fromUtf8(title));
    FillPictureMenu(frame, menu, groups);
    // The items follow the active view, which the routing asks.
    QObject::connect(menu, &QMenu::aboutToShow, &frame->Routing(), &CommandRouting::Update);
    xlate_menu(menu);
    return popups[position];
  };
  QAction* image = place(kImagePopupPosition, "&Image", kImageGroups);
  QAction* processing = place(process, "&Process", kProcessGroups);
  QAction* edit = nullptr;
  if (edition == Edition::kStandard && kEditPopupPosition < popups.size()) {
    if (QMenu* menu = popups[kEditPopupPosition]->menu(); menu && menu->isEmpty()) {
      menu->setTitle(QStringLiteral("&Edit"));
      FillMeasureMenu(frame, menu, kEditItems);
      QObject::connect(menu, &QMenu::aboutToShow, &frame->Routing(), &CommandRouting::Update);
      xlate_menu(menu);
      edit = popups[kEditPopupPosition];
    }
  }
  QAction* measure = nullptr;
  if (edition == Edition::kStandard && kMeasurePopupPosition < popups.size()) {
    if (QMenu* menu = popups[kMeasurePopupPosition]->menu(); menu && menu->isEmpty()) {
      menu->setTitle(QStringLiteral("&Measurements"));
      FillMeasureMenu(frame, menu, kMeasureTools);
      QObject::connect(menu, &QMenu::aboutToShow, &frame->Routing(), &CommandRouting::Update);
      measure = popups[kMeasurePopupPosition];
    }
  }
  frame->Action(kCmdCrop)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  frame->Action(kCmdHistogram)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  new ShortcutStates(frame);

  // The popups belong to the picture windows' menu (a live window captures instead),
  // and the image panes to the active view.
  const auto follow = [frame, image, processing, measure, edit] {
    CScopeView* view = ActivePictureView(frame);
    if (edit) edit->setVisible(view != nullptr);
    if (image) image->setVisible(view != nullptr);
    if (processing) processing->setVisible(view != nullptr);
    if (measure) measure->setVisible(view != nullptr);
    CMFCStatusBarMoreClick* bar = frame->StatusBar();
    if (!view || !bar || frame->StatusMode() != kStatusImage) return;
    for (const auto& [pane, text] : ImageStatusTexts(*view)) bar->SetPaneText(pane, text);
  };
  QObject::connect(frame, &CMainFrame::CommandStatesDue, frame, follow);
  // A new layout starts with empty panes: a picture opened from another kind of
  // window gets its texts once the image layout is built, not at the next event.
  QObject::connect(frame, &CMainFrame::StatusLayoutChanged, frame, follow);
  if (frame->TabGroups()) {
    QObject::connect(frame->TabGroups(), &TabGroupArea::ChildClosed, frame, follow, Qt::QueuedConnection);
    // A picture opened or chosen need not move the focus (one opened at start-up).
    QObject::connect(frame->TabGroups(), &TabGroupArea::ActiveChildChanged, frame, follow, Qt::QueuedConnection);
  }
  QObject::connect(qApp, &QApplication::focusChanged, frame, follow, Qt::QueuedConnection);
  follow();
}

}  // namespace kestrix
