/*
 * Brings the parts of the main frame that keep their own colours into line with the current visual
 * style. A watcher on the application object reacts to palette changes by calling ApplyUiStyle,
 * which recolours the panes, then the tab buttons and tab colours, and finally schedules repaints.
 * The steps can be run repeatedly: existing close buttons are recognised by their object name and
 * only get a new icon.
 */
#include "ui_style_commands.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "colorref.h"
#include "camera_pane.h"
#include "main_frame.h"
#include "tab_group_area.h"
#include "tab_group_commands.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kIconSize = 16;
constexpr char kOurCloseButton[] = "TabCloseButton";

// findChildren covers all descendants but not the root itself, which is why the root is handled
// separately. A null root is accepted, as a dock may have no content.
void RefreshFollowers(QWidget* root) {
  if (!root) return;
  if (auto* follower = dynamic_cast<StyleFollower*>(root)) follower->RefreshColours();
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* follower = dynamic_cast<StyleFollower*>(child)) follower->RefreshColours();
}

// The colour the camera pane's device entries take: the dark style's own text colour,
// else the style's default (the inherited palette).
void ColourDeviceEntries(QWidget* pane_content) {
  auto* pane = qobject_cast<camera::CCameraPane*>(pane_content);
  QWidget* entries = pane != nullptr ? pane->DeviceEntries() : nullptr;
  if (!entries) return;
  const COLORREF dark_text = GetDarkStyleTextColor();
  if (dark_text != 0xFFFFFFFF) {
    // Starting from the parent's palette keeps every other role as it would be inherited; only the
    // two text roles differ.
    QPalette palette = entries->parentWidget() ? entries->parentWidget()->palette() : QPalette();
    palette.setColor(QPalette::ButtonText, ToQColor(dark_text));
    palette.setColor(QPalette::WindowText, ToQColor(dark_text));
    entries->setPalette(palette);
  } else {
    // A default palette sets no roles of its own, so the entries inherit again and lose a dark
    // text colour set earlier.
    entries->setPalette(QPalette());
    entries->setAttribute(Qt::WA_SetPalette, false);
  }
}

// Closes the tab it sits on, as the bar's own close button does.
void AttachCloseButton(QTabBar* bar, int index, const QIcon& icon) {
  QWidget* current = bar->tabButton(index, CloseButtonSide(bar));
  auto* button = qobject_cast<QToolButton*>(current);
  // Any other button, or none, is replaced by ours. On later style changes the name matches and
  // the same button is kept, so clicks are not connected twice.
  if (!button || button->objectName() != QLatin1String(kOurCloseButton)) {
    button = new QToolButton(bar);
    button->setObjectName(QLatin1String(kOurCloseButton));
    button->setAutoRaise(true);
    button->setFixedSize(kIconSize + 2, kIconSize + 2);
    // The tab is looked up at click time because its index shifts as others close or move: the
    // button made for tab 2 sits on tab 1 once tab 0 is gone.
    QObject::connect(button, &QToolButton::clicked, bar, [bar, button] {
      for (int i = 0; i < bar->count(); ++i)
        if (bar->tabButton(i, CloseButtonSide(bar)) == button) emit bar->tabCloseRequested(i);
    });
    bar->setTabButton(index, CloseButtonSide(bar), button);
  }
  button->setIcon(icon);
  button->setToolTip(xlate_qstring("ids_close"));
}

// The application's palette changes with every style choice; the application object
// is told of it (widgets that are windows are not).
class StyleWatcher : public QObject {
 public:
  // The frame is the parent, so the watcher goes away with it and `frame_` does not outlive its
  // target.
  explicit StyleWatcher(CMainFrame* frame) : QObject(frame), frame_(frame) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  // A filter on the application object sees the events of other objects too, hence the check of
  // `watched`. `busy_` keeps palette changes made while applying the style from starting it again.
  // Returning false lets the event carry on to its receiver.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() && !busy_) {
      busy_ = true;
      ApplyUiStyle(frame_);
      busy_ = false;
    }
    return false;
  }

 private:
  CMainFrame* frame_;
  bool busy_ = false;
};

}  // namespace

QIcon TabButtonIcon(TabButton button, const QColor& colour) {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2));
  // The brush fills the arrows; the cross is made of lines and uses only the pen.
  painter.setBrush(colour);
  switch (button) {
    case TabButton::kScrollLeft:
      painter.drawPolygon(QPolygonF({QPointF(11, 3), QPointF(11, 13), QPointF(4, 8)}));
      break;
    case TabButton::kScrollRight:
      // The left arrow mirrored about x = 8, the middle of the 16-pixel icon: 11 becomes 5 and 4
      // becomes 12.
      painter.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(5, 13), QPointF(12, 8)}));
      break;
    case TabButton::kClose:
      painter.drawLine(QPointF(4, 4), QPointF(12, 12));
      painter.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
  return QIcon(pixmap);
}

void SetTabButtonImages(TabGroupArea* tabs, bool dark_style) {
  const QColor colour = dark_style ? QColor(Qt::white) : QColor(Qt::black);
  const QIcon close = TabButtonIcon(TabButton::kClose, colour);
  for (int g = 0; g < tabs->GroupCount(); ++g) {
    QTabBar* bar = tabs->Group(g)->tabBar();
    for (QToolButton* scroll : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
      const bool left = scroll->objectName() == QLatin1String("ScrollLeftButton");
      // Our close buttons are also direct children of the bar, so the names are needed to pick out
      // just the two arrows.
      if (!left && scroll->objectName() != QLatin1String("ScrollRightButton")) continue;
      // The bar draws its arrows in the button text colour.
      QPalette palette = scroll->palette();
      palette.setColor(QPalette::ButtonText, colour);
      palette.setColor(QPalette::WindowText, colour);
      scroll->setPalette(palette);
      scroll->setIcon(TabButtonIcon(left ? TabButton::kScrollLeft : TabButton::kScrollRight, colour));
    }
    // Groups whose tabs cannot be closed get recoloured arrows but no close buttons.
    if (!tabs->Group(g)->tabsClosable()) continue;
    for (int i = 0; i < bar->count(); ++i) AttachCloseButton(bar, i, close);
  }
  RelabelTabButtons(tabs);
}

// Panes that do not exist are skipped, but the tab group area is used unchecked and must already
// be there.
void ApplyUiStyle(CMainFrame* frame) {
  for (const int pane : {kHistoryPane, kFoldersPane})
    if (QDockWidget* dock = frame->Pane(pane)) RefreshFollowers(dock->widget());
  if (QDockWidget* camera = frame->Pane(kCameraPane)) {
    ColourDeviceEntries(camera->widget());
    RefreshFollowers(camera->widget());
  }
  const bool dark = IsDarkStyle();
  SetTabButtonImages(frame->TabGroups(), dark);
  frame->TabGroups()->SetAutoColours(AutoTabColours(dark));
  if (QLayout* layout = frame->layout()) layout->activate();
  frame->update();
  // update() only queues a repaint, so this loop does not draw each child on the spot.
  for (QWidget* child : frame->findChildren<QWidget*>()) child->update();
}

// The watcher belongs to the frame, so the pointer is not kept. Nothing is applied until the next
// palette change, and each call adds another watcher, so one call per frame is enough.
void FollowUiStyle(CMainFrame* frame) { new StyleWatcher(frame); }

}  // namespace kestrix
