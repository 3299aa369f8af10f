// The live frame's trigger sheet on a simulated camera with I/O lines, through the
// real camera library and the capture engine, with the real camera pane and its
// trigger dialog following the frame.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "camera/camera_pane_builders.h"
#include "camera/camera_trigger_dialog.h"
#include "camera/trigger_runs.h"
#include "capture/io_advanced_page.h"
#include "capture/live_frame_pane_fixture.h"
#include "capture/sequence_page.h"
#include "capture/trigger_sheet.h"
#include "view/view_file_commands.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

constexpr int kMixBox = 1059;

// Keeps the wParams of the 1154 messages that reach the frame, in order.
class FlipMessages : public QObject {
 public:
  std::vector<uint64_t> seen;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (int(event->type()) == kFlipChangedMessage) {
      const auto* message = dynamic_cast<const FrameMessage*>(event);
      seen.push_back(message != nullptr ? message->wparam : ~uint64_t{0});
    }
    return false;
  }
};

class LiveFrameTriggerSheet : public LiveFramePane {
 protected:
  void RegisterDialogs(camera::DialogRegistry& r) override { camera::RegisterTriggerDialogs(r); }
  void TearDown() override {
    TriggerState& ts = TheTriggerState();
    ts.mode = 0;
    ts.mixOn = false;
    ts.mixSupported = false;
    LiveFramePane::TearDown();
  }
  LiveFrameSource* Source() const { return LiveSourceOfView(frame->View()); }
  int32_t TriggerOption() {
    int32_t value = -1;
    EXPECT_GE(live->Camera()->get_Option(camera::kOptionTrigger, &value), 0);
    return value;
  }
};

TEST_F(LiveFrameTriggerSheet, TheSheetEditsTheFramesOwnTriggerValues) {
  LiveFrameSource* source = Source();
  ASSERT_NE(source, nullptr);
  const TriggerSheetContext context = source->TriggerSheetContextNow();
  const ModelInfo* model = live->Camera()->query_Model();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(context.camera, live->Camera());
  EXPECT_EQ(context.ioLines, model->ioctrol);
  ASSERT_GT(context.ioLines, 0u) << "the simulated model has I/O lines";
  EXPECT_EQ(context.triggerMixActive, &TheTriggerState().mixOn) << "the program's one mix switch";
  EXPECT_EQ(context.sequencer, &source->Sequencer());
  EXPECT_EQ(context.sequencer->modelName, QString::fromUtf8(model->name));
  EXPECT_EQ(context.uartEnable, &source->Uart().enable);
  EXPECT_EQ(context.profile, &profile);

  // Written through the pointers, the frame holds them.
  *context.uartBaudrate = 3;
  EXPECT_EQ(source->Uart().baudrate, 3);

  // The sheet the frame opens shows the pages this camera has.
  CTriggerSheet sheet(context, frame);
  std::vector<TriggerPage> pages = TriggerSheetPages(context);
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(pages[2], TriggerPage::kIoControl);
  EXPECT_EQ(sheet.Tabs()->count(), int(pages.size()) - (context.capture == nullptr ? 1 : 0))
      << "every page but the output page, which needs the capture naming";

  // This model has no guide-port flag: the view's guide-pulse command is off.
  EXPECT_EQ(ViewFileCommandEnabled(*frame->View(), kCmdSt4Test), std::optional<bool>(false));
}

// A new live frame has its sequencer off; the one mode the sequence page sets is what
// the status text's trigger series and the pane's trigger dialog read.
TEST_F(LiveFrameTriggerSheet, ANewFrameStartsWithTheSequencerOffAndThePageSetsTheOneMode) {
  LiveFrameSource* source = Source();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Sequencer().mode, kSequencerOff);
  EXPECT_EQ(live->GetTriggerSequence().kind, kSequencerOff);
  const TriggerSheetContext context = source->TriggerSheetContextNow();
  CSequencePage page(context.camera, context.sequencer, profile, context.sequenceServices);
  auto* mode = page.findChild<QComboBox*>(QStringLiteral("1143"));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->currentData().toInt(), kSequencerOff) << "the page shows the frame's mode";

  // A software-trigger series with the sequencer off carries no source prefix.
  TriggerState& ts = TheTriggerState();
  ts.mode = 1;
  ts.run = 4;
  source->SetTriggerSeries(5);
  source->UpdateStatusText();
  EXPECT_TRUE(main->StatusBar()->PaneText(kStatusTextPane).startsWith(QStringLiteral("0/5")))
      << main->StatusBar()->PaneText(kStatusTextPane).toStdString();

  // Two rows timed by the program, within the camera's ranges.
  uint32_t minimum = 0, maximum = 0, preset = 0;
  ASSERT_GE(live->Camera()->get_ExpTimeRange(&minimum, &maximum, &preset), 0);
  uint16_t gainMin = 0, gainMax = 0, gainPreset = 0;
  live->Camera()->get_ExpoAGainRange(&gainMin, &gainMax, &gainPreset);
  const uint32_t exposure = std::clamp<uint32_t>(20000, minimum, maximum);
  const uint32_t gain = std::max<uint32_t>(gainMin, 1);
  page.ShowPreset({QString(), {{0, 0, 250}, {exposure, gain, 0}}});
  mode->setCurrentIndex(mode->findData(int(kSequencerProgram)));
  ASSERT_TRUE(page.OnApply()) << (messages.shown.empty() ? "" : messages.shown.back().text.toStdString());
  EXPECT_EQ(source->Sequencer().mode, kSequencerProgram);
  const LiveFrameOps::TriggerSequence sequence = live->GetTriggerSequence();
  EXPECT_EQ(sequence.kind, kSequencerProgram);
  ASSERT_EQ(sequence.steps.size(), 2u);
  EXPECT_EQ(sequence.steps[0].interval, 250u);
  EXPECT_EQ(sequence.steps[1].exposure, exposure);
  source->UpdateStatusText();
  EXPECT_TRUE(main->StatusBar()->PaneText(kStatusTextPane).startsWith(xlate_qstring("ids_sw") + QStringLiteral(": 0/5")))
      << main->StatusBar()->PaneText(kStatusTextPane).toStdString();
  ts.run = 0;
}

TEST_F(LiveFrameTriggerSheet, AChangedMixWritesTheSettingRefreshesTheTriggerDialogAndPostsBothFlips) {
  const int variant = pane->State().panelVariant;
  ASSERT_TRUE(camera::IsTriggerVariant(variant)) << "variant " << variant;
  ASSERT_NE(pane->Dialog(camera::CaptureGroupClass(variant)), nullptr);
  // The trigger dialog in the external mode on a camera that mixes software
  // triggers in; the mix is still off.
  TriggerState& ts = TheTriggerState();
  ts.mode = 2;
  ts.mixSupported = true;
  ts.mixOn = false;
  ASSERT_GE(live->Camera()->put_Option(camera::kOptionTrigger, 2), 0);

  TriggerSheetContext context = Source()->TriggerSheetContextNow();
  CIoAdvancedPage page(context);
  auto* mix = page.findChild<QCheckBox*>(QString::number(kMixBox));
  ASSERT_NE(mix, nullptr);
  EXPECT_FALSE(mix->isChecked());
  FlipMessages flips;
  frame->installEventFilter(&flips);

  mix->setChecked(true);
  ASSERT_TRUE(page.OnApply());
  EXPECT_TRUE(ts.MixOn());
  EXPECT_EQ(profile.GetProfileInt("Settings", "TriggerMix", -1), 1);
  // The real trigger dialog refreshed: the mix now reaches the camera.
  EXPECT_EQ(TriggerOption(), 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(flips.seen, (std::vector<uint64_t>{1, 2}));

  // An unchanged mix tells nobody.
  flips.seen.clear();
  ASSERT_TRUE(page.OnApply());
  QCoreApplication::processEvents();
  EXPECT_TRUE(flips.seen.empty());

  // Off again: the dialog takes the camera back to the plain external trigger.
  mix->setChecked(false);
  ASSERT_TRUE(page.OnApply());
  EXPECT_EQ(profile.GetProfileInt("Settings", "TriggerMix", -1), 0);
  EXPECT_EQ(TriggerOption(), 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(flips.seen, (std::vector<uint64_t>{1, 2}));
  frame->removeEventFilter(&flips);
}

// The advanced page's Send and Recv through the program's bound camera library on
// the frame's own camera: the simulated serial channel gives the bytes sent back.
class LiveFrameTriggerSheetUart : public LiveFrameTriggerSheet {
 protected:
  void AddServices(FrameOpenServices& services) override {
    QString message;
    ostrel = BindOstrel(QString::fromUtf8(OSTREL_LIBRARY), &message);
    ASSERT_TRUE(ostrel.has_value()) << message.toStdString();
    UseOstrelUart(*ostrel, services);
    ASSERT_NE(services.write_uart, nullptr);
    ASSERT_NE(services.read_uart, nullptr);
  }
  std::optional<OstrelBinding> ostrel;
};

TEST_F(LiveFrameTriggerSheetUart, SendAndRecvTalkToTheFramesCamera) {
  TriggerSheetContext context = Source()->TriggerSheetContextNow();
  ASSERT_TRUE(context.uart) << "the simulated model has a serial channel";
  ASSERT_TRUE(context.writeUart);
  ASSERT_TRUE(context.readUart);
  CIoAdvancedPage page(context);
  page.show();
  // The frame's channel starts off; switching it on goes to the camera too.
  ASSERT_FALSE(page.UartEnable()->isChecked());
  page.UartEnable()->click();
  EXPECT_EQ(Source()->Uart().enable, 1);
  ASSERT_TRUE(page.SendButton()->isEnabled());

  for (const char* typed : {"12", "34"}) {
    page.Tx()->setText(QString::fromLatin1(typed));
    page.SendButton()->click();
  }
  // Two bytes back, first sent high; the page shows the word as it lies in memory.
  page.ReceiveButton()->click();
  EXPECT_EQ(page.Rx()->text(), "3412");
  // Nothing left: the channel answers a zero word.
  page.ReceiveButton()->click();
  EXPECT_EQ(page.Rx()->text(), "0000");
}

}  // namespace
}  // namespace kestrix
