/*
 * Tests the toolbar's context menus, zoom box and translated popup title on a real, shown main
 * frame. The fixture wires up the frame, its menus and a child factory; tests then send synthetic
 * right clicks or apply zoom text and look at the active popup or the requests the children
 * recorded. Popups are application-wide, so a test closes one before it checks the next click.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>

#include "app_toolbar_sources.h"
#include "bar_context_menus.h"
#include "frame_window_commands.h"
#include "main_frame.h"
#include "profile_store.h"
#include "tab_group_area.h"
#include "xlate.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

// Flattens a menu into comparable ids: a separator becomes "-", a submenu gives the object name of
// its menu and a plain item its own. A separator followed by the buttons popup thus reads "-",
// "AddOrRemoveButtons".
std::vector<QString> ItemIds(const QMenu& menu) {
  std::vector<QString> ids;
  for (QAction* a : menu.actions())
    ids.push_back(a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
  return ids;
}

// A child frame that notes the zoom requests it is sent.
class ZoomTarget : public QLabel {
 public:
  std::vector<ZoomRequest> requests;
  bool event(QEvent* e) override {
    if (e->type() == ZoomRequestEvent::EventType()) {
      requests.push_back(static_cast<ZoomRequestEvent*>(e)->request);
      // Returning true ends the handling here, so the request never reaches QLabel.
      return true;
    }
    return QLabel::event(e);
  }
};

// The standard frame with its toolbar, shown so that the bars have their places.
class FrameToolbarTest : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so the frame can be given the addresses of
  // the profile and the sources.
  FrameToolbarTest() {
    MainFrameOptions o;
    o.profile = &profile_;
    o.toolbar_sources = &sources_;
    frame_ = std::make_unique<CMainFrame>(Branding{}, QStringLiteral("en"), o);
    // The factory ignores the class name and number it is given, so whatever child a test asks for
    // is a ZoomTarget.
    frame_->SetChildFrameFactory([](const QString&, int) { return new ZoomTarget; });
    menus_ = new BarContextMenus(frame_.get());
    new FrameWindowCommands(frame_.get());
    frame_->resize(1000, 700);
    frame_->show();
  }
  ~FrameToolbarTest() override {
    // A failed assertion can leave a menu open; it is closed while the frame still exists, since
    // the body runs before the members are destroyed.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
  // A right click at a point of `widget`, as the window system delivers it.
  void RightClick(QWidget* widget, QPoint at) {
    // The event carries both the local point and its screen position. sendEvent delivers it
    // directly, so a popup opened by the handler is already active when this returns.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &click);
  }
  // Null when no popup is open or when the active one is not a QMenu, so tests also use it to
  // check that nothing appeared.
  QMenu* Popup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

  MemoryProfileStore profile_;
  MagnificationTable magnifications_;
  TargetList targets_{std::string()};
  MeasurementState measure_ = BuiltInUnitsOnly();
  // Declared after the three objects it is built from and before the frame that is given its
  // address. Members are destroyed in reverse order, so the frame goes first.
  AppToolbarSources sources_{magnifications_, targets_, measure_};
  std::unique_ptr<CMainFrame> frame_;
  BarContextMenus* menus_;
};

TEST_F(FrameToolbarTest, MenuBarAndDockAreaOfferTheToolbarMenuAsLoaded) {
  const std::vector<QString> as_loaded{"30235", "30987", "30988", "30859", "30989", "30860",
                                       "31671", "31451", "-",     "31174", "-",     "AddOrRemoveButtons"};
  RightClick(frame_->menuBar(), QPoint(frame_->menuBar()->width() - 5, 5));
  ASSERT_TRUE(Popup());
  EXPECT_EQ(ItemIds(*Popup()), as_loaded);
  // The Add/Remove popup lists the toolbar's buttons and ends with the reset item.
  QMenu* add_remove = Popup()->findChild<QMenu*>(QStringLiteral("AddOrRemoveButtons"));
  ASSERT_TRUE(add_remove);
  EXPECT_EQ(add_remove->title(), QStringLiteral("&Add or Remove Buttons"));
  EXPECT_EQ(add_remove->actions().back()->text(), xlate_qstring("ids_toolbarreset"));
  EXPECT_GT(add_remove->actions().size(), 10);
  Popup()->close();

  // Another bar: without the customise item and the popup.
  auto* other = new QToolBar(frame_.get());
  other->addAction(QStringLiteral("x"));
  frame_->addToolBar(Qt::BottomToolBarArea, other);
  // Lets the layout place the new bar; its width and height are read for the click point right
  // after.
  QApplication::processEvents();
  RightClick(other, QPoint(other->width() - 2, other->height() / 2));
  ASSERT_TRUE(Popup());
  // The first eight ids of the list above: the separators, 31174 and the buttons popup are gone.
  EXPECT_EQ(ItemIds(*Popup()), (std::vector<QString>{"30235", "30987", "30988", "30859", "30989", "30860", "31671", "31451"}));
  Popup()->close();

  // The tab area is no bar.
  RightClick(frame_->TabGroups(), QPoint(50, 50));
  EXPECT_FALSE(Popup());
}

TEST_F(FrameToolbarTest, NothingWhileCustomisingOrInFullScreen) {
  frame_->Toolbar()->SetCustomising(true);
  RightClick(frame_->menuBar(), QPoint(frame_->menuBar()->width() - 5, 5));
  EXPECT_FALSE(Popup());
  // Customising suppresses the menu silently, which sets it apart from the locked bar below.
  EXPECT_EQ(menus_->beeps(), 0);
  // A locked bar beeps.
  auto* locked = new QToolBar(frame_.get());
  locked->addAction(QStringLiteral("x"));
  // Being immovable is what makes this bar count as locked.
  locked->setMovable(false);
  frame_->addToolBar(Qt::BottomToolBarArea, locked);
  QApplication::processEvents();
  RightClick(locked, QPoint(locked->width() - 2, locked->height() / 2));
  EXPECT_FALSE(Popup());
  EXPECT_EQ(menus_->beeps(), 1);
  // Switched off so that full screen alone must account for the missing menu in the last check.
  frame_->Toolbar()->SetCustomising(false);

  frame_->showFullScreen();
  RightClick(frame_->menuBar(), QPoint(frame_->menuBar()->width() - 5, 5));
  EXPECT_FALSE(Popup());
}

TEST_F(FrameToolbarTest, ZoomBoxRequestsGoToTheActiveChild) {
  // The cast holds because the fixture's factory makes nothing but ZoomTarget.
  auto* first = static_cast<ZoomTarget*>(frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false));
  auto* second = static_cast<ZoomTarget*>(frame_->CreateChildFrame(QStringLiteral("CImageFrame"), 130, false));
  QComboBox* zoom = frame_->Toolbar()->Combo(kCmdZoomCombo);
  ASSERT_TRUE(zoom);
  // No child has been activated explicitly yet; the request is expected at the second, the one
  // created last.
  zoom->lineEdit()->setText(QStringLiteral("150%"));
  frame_->Toolbar()->ApplyZoomText(true);
  frame_->TabGroups()->Activate(first);
  zoom->lineEdit()->setText(zoom->itemText(zoom->count() - 1));  // the last fit text
  frame_->Toolbar()->ApplyZoomText(true);
  ASSERT_EQ(second->requests.size(), 1u);
  EXPECT_EQ(second->requests[0].kind, ZoomRequest::kRatio);
  // The numerator counts ten per percent: 150 becomes 1500.
  EXPECT_EQ(second->requests[0].numerator, 1500u);
  ASSERT_EQ(first->requests.size(), 1u);
  EXPECT_EQ(first->requests[0].kind, ZoomRequest::kFit);
  EXPECT_EQ(first->requests[0].fit_code, -3);
  // Unreadable text asks nothing of anyone.
  zoom->lineEdit()->setText(QStringLiteral("1x"));
  frame_->Toolbar()->ApplyZoomText(true);
  // Still the one request each child had before, 1 + 1 = 2.
  EXPECT_EQ(first->requests.size() + second->requests.size(), 2u);
}

}  // namespace
}  // namespace kestrix

namespace kestrix {
namespace {

// Another language names the popup by its own key; English keeps the familiar text.
TEST_F(FrameToolbarTest, AddOrRemoveTitleFollowsTheLanguage) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHELL_XLATE_DIR) + QStringLiteral("/en.json"), dir.filePath(QStringLiteral("en.json"))));
  QFile german(dir.filePath(QStringLiteral("de.json")));
  ASSERT_TRUE(german.open(QIODevice::WriteOnly));
  german.write(R"({"code": "de", "name": "German", "native": "Deutsch",
                   "strings": {"ids_addrbtn": "Schaltflaechen hinzufuegen"}, "dialogs": {}, "menus": {}})");
  german.close();
  // The language is global to the process, so the menu has to be built between this call and the
  // switch back to English.
  ASSERT_TRUE(xlate_init(dir.path().toLocal8Bit().constData(), "de"));
  std::unique_ptr<QMenu> menu(frame_->Toolbar()->MakeContextMenu(ClickedBar::kMainToolbar, nullptr));
  // Restored before the assertions on the menu, because a failing ASSERT returns at once and would
  // leave later tests in German. The title must therefore have been fixed when the menu was made.
  xlate_init(KX_SHELL_XLATE_DIR, "en");
  const QMenu* add_remove = menu->findChild<QMenu*>(QStringLiteral("AddOrRemoveButtons"));
  ASSERT_TRUE(add_remove);
  EXPECT_EQ(add_remove->title(), QStringLiteral("Schaltflaechen hinzufuegen"));
}

}  // namespace
}  // namespace kestrix
