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
#include "main_frame.h"
#include "main_frame_menus.h"
#include "status_bar_more_click.h"
#include "status_layouts.h"
#include "tab_group_area.h"
#include "view/analysis_commands.h"
#include "view/command_frame.h"
#include "view/composite_dyeing.h"
#include "view/crop_resolution.h"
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
                                 kCmdSurfacePlot, kCmdProfile, kCmdHistogram};
constexpr PictureGroup kImageGroups[] = {
    {"&Adjust", kAdjustItems}, {"&Mode", kModeItems}, {"R&otate", kRotateItems}, {nullptr, kImageItems}};
constexpr int kCountItems[] = {kCmdManualCount, kCmdAutoCount};
constexpr PictureGroup kProcessGroups[] = {{"&Denoise", kDenoiseItems},
                                           {"&Sharpen", kSharpenItems},
                                           {"Color &Toning", kToningItems},
                                           {"Segmentation && &Count", kCountItems},
                                           {nullptr, kProcessItems}};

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
  frame->Action(kCmdCrop)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  frame->Action(kCmdHistogram)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  new ShortcutStates(frame);

  // The popups belong to the picture windows' menu (a live window captures instead),
  // and the image panes to the active view.
  const auto follow = [frame, image, processing] {
    CScopeView* view = ActivePictureView(frame);
    if (image) image->setVisible(view != nullptr);
    if (processing) processing->setVisible(view != nullptr);
    CMFCStatusBarMoreClick* bar = frame->StatusBar();
    if (!view || !bar || frame->StatusMode() != kStatusImage) return;
    for (const auto& [pane, text] : ImageStatusTexts(*view)) bar->SetPaneText(pane, text);
  };
  QObject::connect(frame, &CMainFrame::CommandStatesDue, frame, follow);
  if (frame->TabGroups()) {
    QObject::connect(frame->TabGroups(), &TabGroupArea::ChildClosed, frame, follow, Qt::QueuedConnection);
    // A picture opened or chosen need not move the focus (one opened at start-up).
    QObject::connect(frame->TabGroups(), &TabGroupArea::ActiveChildChanged, frame, follow, Qt::QueuedConnection);
  }
  QObject::connect(qApp, &QApplication::focusChanged, frame, follow, Qt::QueuedConnection);
  follow();
}

}  // namespace kestrix
