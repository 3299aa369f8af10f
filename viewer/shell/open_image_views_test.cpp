#include "open_image_views.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "main_frame.h"
#include "open_documents.h"
#include "profile_store.h"
#include "recent_file_list.h"
#include "tab_group_area.h"

namespace kestrix {
namespace {

TEST(OpenImageViews, OnlyImageKindsJoinInCreationOrder) {
  OpenImageViews list;
  QWidget views[6];
  const struct {
    int type;
    bool listed;
  } cases[] = {{kSerViewType, true},        {kImageViewType, true},        {kLiveViewType, false},
               {kSiblingLiveViewType, false}, {kLiveStitchViewType, true}, {kLiveFocusStackViewType, true}};
  std::vector<QWidget*> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(list.RegisterView(&views[i], cases[i].type), cases[i].listed) << cases[i].type;
    if (cases[i].listed) expected.push_back(&views[i]);
    EXPECT_EQ(list.TypeOf(&views[i]), cases[i].listed ? cases[i].type : -1);
  }
  EXPECT_EQ(list.Views(), expected);
  EXPECT_FALSE(list.RegisterView(nullptr, kImageViewType));
}

TEST(OpenImageViews, UnregisterRemovesEveryOccurrenceAndTellsTheListeners) {
  OpenImageViews list;
  QWidget a, b;
  list.RegisterView(&a, kImageViewType);
  list.RegisterView(&b, kSerViewType);
  list.RegisterView(&a, kImageViewType);
  std::vector<QWidget*> thumbnail_forgot, compare_forgot;
  list.AddViewGoneListener([&](QWidget* v) { thumbnail_forgot.push_back(v); });
  int compare = 0;
  // A comparison window that closes when its view goes takes its listener with it.
  compare = list.AddViewGoneListener([&](QWidget* v) {
    compare_forgot.push_back(v);
    list.RemoveViewGoneListener(compare);
  });
  list.UnregisterView(&a);
  EXPECT_EQ(list.Views(), std::vector<QWidget*>{&b});
  list.UnregisterView(&b);
  EXPECT_TRUE(list.Views().empty());
  EXPECT_EQ(thumbnail_forgot, (std::vector<QWidget*>{&a, &b}));
  EXPECT_EQ(compare_forgot, std::vector<QWidget*>{&a});
}

TEST(OpenImageViews, FindShowingIgnoresCaseAndAReadPathEntersTheRecentList) {
  MemoryProfileStore profile;
  RecentFileListEx recent(profile);
  recent.SetLimit(2);
  OpenImageViews list(&recent);
  QWidget view;
  view.setProperty("path", QStringLiteral("/Pics/A.png"));
  list.RegisterView(&view, kImageViewType);
  EXPECT_EQ(list.FindShowing(QStringLiteral("/pics/a.PNG")), &view);
  EXPECT_EQ(list.FindShowing(QStringLiteral("/pics/b.png")), nullptr);
  EXPECT_EQ(list.FindShowing(QString()), nullptr);
  for (const char* p : {"/pics/a.png", "/pics/b.png", "/pics/c.png", ""}) list.FileRead(QString::fromLatin1(p));
  EXPECT_EQ(recent.entry(0), "/pics/c.png");
  EXPECT_EQ(recent.entry(1), "/pics/b.png");
  EXPECT_EQ(recent.entry(2), "");
}

// A frame whose view (inside it) is listed with the path is activated, not opened again.
TEST(OpenImageViews, OpeningAPathAListedViewShowsActivatesItsFrame) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.png"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  CMainFrame frame(Branding{}, QStringLiteral("en"), {});
  int made = 0;
  frame.SetChildFrameFactory([&](const QString&, int) -> QWidget* {
    ++made;
    return new QWidget;
  });
  OpenImageViews list;
  OpenImageViews::SetCurrent(&list);
  QWidget* shown = frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  auto* view = new QWidget(shown);
  view->setProperty("path", path.toUpper().replace(dir.path().toUpper(), dir.path()));
  list.RegisterView(view, kImageViewType);
  QWidget* other = frame.CreateChildFrame(QStringLiteral("CImageFrame"), 130, false);
  frame.TabGroups()->Activate(other);
  EXPECT_EQ(OpenDocumentFile(&frame, path), shown);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(frame.TabGroups()->ActiveChild(), shown);
  // Once the view has left the list, the path opens anew.
  list.UnregisterView(view);
  EXPECT_NE(OpenDocumentFile(&frame, path), shown);
  EXPECT_EQ(made, 3);
  OpenImageViews::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kestrix
