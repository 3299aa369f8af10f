#include "device_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QDockWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>

#include "camera_pane.h"
#include "device_monitor.h"
#include "camera/dialog_registry.h"
#include "profile_store.h"
#include "main_frame.h"
#include "win/virtual_clock.h"

namespace kestrix {
namespace {

// An unknown action and a null one both give 0, which is none of the three device event values.
TEST(DeviceMonitor, UdevActions) {
  EXPECT_EQ(DeviceMonitor::EventOfAction("add"), kDeviceArrival);
  EXPECT_EQ(DeviceMonitor::EventOfAction("remove"), kDeviceRemoveComplete);
  EXPECT_EQ(DeviceMonitor::EventOfAction("change"), kDeviceNodesChanged);
  EXPECT_EQ(DeviceMonitor::EventOfAction("bind"), 0u);
  EXPECT_EQ(DeviceMonitor::EventOfAction(nullptr), 0u);
}

// The arrival timer's interval is 500 ms: at 499 ms nothing may come, and one more millisecond
// brings the single tick.
TEST(DeviceMonitor, RefreshesOnTheClock) {
  win::VirtualClockScope clock;
  DeviceMonitor monitor(false);
  QSignalSpy spy(&monitor, &DeviceMonitor::RefreshDue);
  monitor.OnDeviceEvent(kDeviceArrival);
  win::VirtualClock::Installed()->Advance(499'000'000);
  monitor.Poll();
  EXPECT_EQ(spy.size(), 0);
  win::VirtualClock::Installed()->Advance(1'000'000);
  monitor.Poll();
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toUInt(), kArrivalTimer);
}

class DeviceMessagesTest : public ::testing::Test {
 protected:
  // The frame is the parent of the DeviceMessages object and deletes it, so the fixture keeps only
  // a plain pointer.
  DeviceMessagesTest()
      : frame_(Branding{}, QStringLiteral("en"), {Edition::kStandard, QString(), true}),
        messages_(new DeviceMessages(&frame_, [this] { return ++refreshes_, changed_; }, [this] { return devices_; })) {}

  // Delivers what is posted to the frame and answers the 1426 messages seen.
  std::vector<int64_t> Deliver() {
    std::vector<int64_t> seen;
    struct Spy : QObject {
      std::vector<int64_t>* seen;
      bool eventFilter(QObject*, QEvent* e) override {
        if (int(e->type()) == kDeviceListChanged) seen->push_back(static_cast<FrameMessage*>(e)->lparam);
        // Answering false passes the message on to the DeviceMessages filter. Qt asks the filter
        // installed last first, so the spy sees each 1426 before that filter stops it.
        return false;
      }
    } spy;
    spy.seen = &seen;
    frame_.installEventFilter(&spy);
    QCoreApplication::sendPostedEvents(&frame_);
    // Handling 1164 posts a 1426 in turn; the second pass makes sure that it is delivered as well.
    QCoreApplication::sendPostedEvents(&frame_);
    frame_.removeEventFilter(&spy);
    return seen;
  }

  CMainFrame frame_;
  DeviceMessages* messages_;
  int refreshes_ = 0;
  bool changed_ = false;
  DeviceList devices_;
};

// The camera pane's device group shows the list each time 1426 says it changed, and
// an entry opens its device by its place in the list.
TEST_F(DeviceMessagesTest, RefreshPostsTheChangeAndTheCameraPaneRefills) {
  MemoryProfileStore profile;
  camera::DialogRegistry registry;
  camera::CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  std::vector<int> opened;
  setup.openDevice = [&opened](int index) { opened.push_back(index); };
  auto* pane = new camera::CCameraPane(setup);
  pane->Create();
  // The dock widget takes ownership of the pane here.
  frame_.Pane(kCameraPane)->setWidget(pane);
  messages_->FillWith([pane](const DeviceList& devices) {
    std::vector<QString> names;
    for (const auto& [id, name] : devices) names.push_back(name);
    pane->RefreshCameraList(names);
  });
  const auto entries = [pane] {
    QStringList names;
    for (const auto& task : pane->Tasks(0))
      if (task.kind == camera::CMFCTasksPaneEx::TaskInfo::kEntry) names << task.text;
    return names;
  };
  devices_ = {{"id-a", "Camera A"}, {"id-b", "Camera B"}};

  QCoreApplication::postEvent(&frame_, new FrameMessage(kRefreshDeviceList, 1164));
  EXPECT_EQ(Deliver(), std::vector<int64_t>{0});  // no change: lParam 0, nothing refilled
  EXPECT_EQ(refreshes_, 1);
  EXPECT_TRUE(entries().isEmpty());

  changed_ = true;
  QCoreApplication::postEvent(&frame_, new FrameMessage(kRefreshDeviceList, 1168));
  EXPECT_EQ(Deliver(), std::vector<int64_t>{1});
  EXPECT_EQ(entries(), (QStringList{"Camera A", "Camera B"}));
  // Widget 3 is Camera B's button, and Camera B has index 1 in the list, so 1 is what openDevice
  // receives.
  qobject_cast<QAbstractButton*>(pane->TaskWidget(0, 3))->click();  // separator, A, separator, B
  EXPECT_EQ(opened, std::vector<int>{1});

  devices_.pop_back();
  // Posting 1426 directly skips the refresh: the list is fetched anew with one camera, and the
  // pane drops the other entry.
  QCoreApplication::postEvent(&frame_, new FrameMessage(kDeviceListChanged, 0, 1));
  Deliver();
  EXPECT_EQ(entries(), QStringList{"Camera A"});
}

// Only the arrival timer's refreshes tell of an arrived device (the nosepiece's port
// may have come).
TEST_F(DeviceMessagesTest, ArrivalRefreshesRunTheArrivalHook) {
  int arrivals = 0;
  messages_->OnArrival([&arrivals] { ++arrivals; });
  // Two of the five messages carry 1168, so the hook runs twice while the list is refreshed five
  // times.
  for (uint64_t timer : {1164u, 1165u, 1168u, 1168u, 1166u}) {
    QCoreApplication::postEvent(&frame_, new FrameMessage(kRefreshDeviceList, timer));
    Deliver();
  }
  EXPECT_EQ(arrivals, 2);
  EXPECT_EQ(refreshes_, 5);
}

TEST_F(DeviceMessagesTest, MonitorTicksBecomeRefreshes) {
  // The virtual clock comes before the monitor so that the monitor's times are taken from it.
  win::VirtualClockScope clock;
  DeviceMonitor monitor(false);
  messages_->Watch(&monitor);
  monitor.OnDeviceEvent(kDeviceRemoveComplete);
  for (int i = 0; i < 3; ++i) {
    // A removal's ticks fall at 300, 600 and 1200 ms, so the first step already covers them all.
    // The expected count of 3 shows that the later steps add none and that ticks due together are
    // not merged into one message.
    win::VirtualClock::Installed()->Advance(1'200'000'000);
    monitor.Poll();
  }
  EXPECT_EQ(Deliver().size(), 3u);
  EXPECT_EQ(refreshes_, 3);
}

TEST_F(DeviceMessagesTest, ShowBarsAndPanes) {
  frame_.menuBar()->hide();
  frame_.MainToolBar()->hide();
  QDockWidget* histogram = frame_.Pane(kHistogramPane);
  ASSERT_TRUE(histogram);
  // ShowPane acts only on a hidden pane, so the histogram has to be hidden first.
  histogram->hide();
  QCoreApplication::postEvent(&frame_, new FrameMessage(kShowPane, kShowBars));
  Deliver();
  EXPECT_FALSE(frame_.menuBar()->isHidden());
  EXPECT_FALSE(frame_.MainToolBar()->isHidden());
  // The value for the bars must leave the panes as they were.
  EXPECT_TRUE(histogram->isHidden());

  // A pane id shows that pane only; -1 sign-extended is not the bars' value.
  frame_.menuBar()->hide();
  // This value fits no pane id, so it must be ignored; the menu bar staying hidden below shows
  // that it is not taken for the bars either.
  QCoreApplication::postEvent(&frame_, new FrameMessage(kShowPane, 0xFFFFFFFFFFFFFFFFull));
  QCoreApplication::postEvent(&frame_, new FrameMessage(kShowPane, kHistogramPane));
  Deliver();
  EXPECT_FALSE(histogram->isHidden());
  EXPECT_TRUE(frame_.menuBar()->isHidden());
}

}  // namespace
}  // namespace kestrix
