// The browse view in the started program: a double click on a picture opens it in a
// real image window through the main frame's open message.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app.h"
#include "browse_test_support.h"
#include "browse_view.h"
#include "image_frames.h"
#include "main_frame.h"
#include "started_program_fixture.h"
#include "tab_group_area.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

using browse::Browser;
using browse::CBrowseView;

using ProgramBrowseView = StartedProgramTest;

TEST_F(ProgramBrowseView, ADoubleClickOpensThePictureInAnImageWindow) {
  const std::string folder = browse::testing::ScratchFolder("browse_view_program");
  ASSERT_TRUE(browse::testing::WritePicture(folder + "a.png", 40, 30));
  ASSERT_TRUE(browse::testing::WritePicture(folder + "b.png", 50, 20));
  // Declared before the view, which keeps a reference to it and so must be destroyed first. No
  // loader or cache is set, so the test relies on the listing alone, not on thumbnails.
  Browser browser;
  // The extension arrives without its dot.
  browser.browsable = [](std::string_view ext) { return ext == "png"; };
  CBrowseView view(browser, BrowserLayout{}, Frame());
  view.resize(400, 300);
  view.show();
  view.ShowFolder(folder);
  ASSERT_EQ(browser.list.items.size(), 2u);
  const QPoint at = view.InnerRect(*browser.list.items[1]).center();
  // Selects b.png alone first, as a double click opens a file only when exactly one item is
  // selected.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
  // The open request is posted to the main frame, so the window appears only once events have run.
  ASSERT_TRUE(WaitFor([&] { return Frame()->TabGroups()->Children().size() == 1; }));
  auto* scope = Frame()->TabGroups()->Children().front()->findChild<CScopeView*>();
  ASSERT_NE(scope, nullptr);
  ASSERT_TRUE(WaitFor([&] { return scope->Path() == QString::fromStdString(folder + "b.png"); }));
  // Tells the two pictures apart: b.png is 50 wide, a.png 40.
  EXPECT_EQ(scope->Picture().width(), 50);
}

}  // namespace
}  // namespace kestrix
