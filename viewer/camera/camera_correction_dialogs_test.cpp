// The dark-field, flat-field and fixed-pattern groups on a simulated Ostrel camera
// through the real camera library (opened by the capture engine and attached to the
// pane): the quantity, the state word, the one-shot captures, the mechanical shutter
// around a dark-field capture, and the file import and export messages.
#include "camera_correction_dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "camera_attach.h"
#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "camera_test_engine.h"
#include "dialog_template.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "xlate_qt.h"

namespace kestrix::camera {
namespace {

// The standard E_NOTIMPL code, expected from a camera that does not have the option.
constexpr int32_t kENotImpl = int32_t(0x80004001u);

// The real camera's calls, with every option write noted. The simulated models have
// no mechanical shutter (option 118); `shutter` lets this camera answer for one.
class NotingCalls final : public CameraCalls {
 public:
  // Borrows the real calls, which must outlive this wrapper.
  explicit NotingCalls(CameraCalls& real) : real_(real) {}
  int32_t VenReq(uint8_t o, uint8_t r, uint8_t d, uint16_t i, uint16_t v, void* b, uint32_t l, uint32_t* n) override {
    return real_.VenReq(o, r, d, i, v, b, l, n);
  }
  int32_t SetName(const char* name, const void* data, uint32_t length) override {
    return real_.SetName(name, data, length);
  }
  int32_t PutRealTime(int32_t on) override { return real_.PutRealTime(on); }
  int32_t get_Option(uint32_t option, int32_t* value) override {
    // With the pretended shutter, option 118 is answered here and never reaches the real camera. A
    // null pointer is accepted, so a caller may ask only whether the option exists.
    if (option == 118 && shutter) {
      if (value != nullptr) *value = shutterState;
      return 0;
    }
    return real_.get_Option(option, value);
  }
  int32_t put_Option(uint32_t option, int32_t value) override {
    // Noted before the camera answers, so a refused write is listed too.
    writes.emplace_back(option, value);
    if (option == 118 && shutter) {
      shutterState = value;
      return 0;
    }
    return real_.put_Option(option, value);
  }
  // With failOnce set, the start fails without reaching the camera. The last result of any
  // one-shot stays in `once` for the tests to check.
  int32_t DfcOnce() override { return once = failOnce ? int32_t(0x8000FFFFu) : real_.DfcOnce(); }
  int32_t FfcOnce() override { return once = real_.FfcOnce(); }
  int32_t FpncOnce() override { return once = real_.FpncOnce(); }
  int32_t DfcImport(const char* p) override { return real_.DfcImport(p); }
  int32_t DfcExport(const char* p) override { return real_.DfcExport(p); }
  int32_t FfcImport(const char* p) override { return real_.FfcImport(p); }
  int32_t FfcExport(const char* p) override { return real_.FfcExport(p); }
  int32_t FpncImport(const char* p) override { return real_.FpncImport(p); }
  int32_t FpncExport(const char* p) override { return real_.FpncExport(p); }

  // The writes to one option in the order they were made, so a comparison also proves their
  // sequence and number.
  std::vector<std::pair<uint32_t, int32_t>> OptionWrites(uint32_t option) const {
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const auto& w : writes)
      if (w.first == option) out.push_back(w);
    return out;
  }

  bool shutter = false;
  int32_t shutterState = 0;
  int32_t once = 1;
  bool failOnce = false;
  std::vector<std::pair<uint32_t, int32_t>> writes;

 private:
  CameraCalls& real_;
};

// Counts message 1183 reaching the shutter dialog.
class ShutterMessages : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == kShutterMovedEvent) ++count;
    // False lets the event travel on to the dialog; the filter only watches.
    return false;
  }
  int count = 0;
};

class CorrectionGroups : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> ids = testing::StartEngine(sink_, OSTREL_LIBRARY);
    // Accepts only a camera that answers all three correction options. If there is none, the fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_TRUE(camera_.Open(ids, [](IcamCameraCalls& c) {
      int32_t dfc = 0, ffc = 0, fpnc = 0;
      return c.get_Option(29, &dfc) >= 0 && c.get_Option(27, &ffc) >= 0 && c.get_Option(103, &fpnc) >= 0;
    })) << "no simulated camera with the three corrections among " << ids.size();
    testing::RegisterStandIns(registry_);
    RegisterCorrectionDialogs(registry_);
    setup_.profile = &profile_;
    setup_.registry = &registry_;
    setup_.makeCameraCalls = [this](void*) {
      auto calls = std::make_unique<NotingCalls>(*camera_.calls);
      // The pane owns the wrapper and the fixture keeps a borrowed pointer. A new attach makes a
      // new wrapper, so a test sets shutter_ before attaching and switches set on an old wrapper
      // are lost.
      noting_ = calls.get();
      noting_->shutter = shutter_;
      return calls;
    };
    // Stands in for the file dialog: it notes the filter and returns the prepared path. An empty
    // path acts as a cancel.
    setup_.chooseOpenFile = [this](const QString& filter) {
      filters_ << filter;
      return openPath_;
    };
    setup_.chooseSaveFile = [this](const QString& filter, const QString&) {
      filters_ << filter;
      return savePath_;
    };
    pane_ = std::make_unique<CCameraPane>(setup_);
    pane_->Create();
    Attach();
  }
  void TearDown() override {
    // The pane's wrapper refers to the camera's calls, so the pane is destroyed before the camera
    // closes.
    pane_.reset();
    camera_.Close();
    vgrab_fini();
  }
  void Attach() {
    IcamCameraCalls& c = *camera_.calls;
    const CCameraPane::AttachInput in{uint64_t(reinterpret_cast<uintptr_t>(camera_.handle.get())), camera_.object,
                                      kOstrelCamera, 0, c.query_Model()};
    const OstrelAnswers answers = GatherOstrelAnswers(c, false);
    pane_->AttachCamera(in, [&answers](CameraPaneState& s) {
      ApplyOstrelProbe(answers, s);
      s.panelVariant = 0;
      s.caps.SupportShutter = 1;  // the shutter group is built (its stand-in)
    });
  }
  CCameraCorrectionDlg* Dialog(const char* className) const {
    auto* dlg = dynamic_cast<CCameraCorrectionDlg*>(pane_->Dialog(className));
    // The failure is recorded but does not stop the test, so callers that go on to use the pointer
    // assert on it themselves.
    EXPECT_TRUE(dlg != nullptr && dlg->HasWindow()) << className;
    return dlg;
  }
  int32_t Option(uint32_t option) {
    // Reads through the real calls and so bypasses the wrapper and its pretended shutter.
    int32_t v = -1;
    EXPECT_GE(camera_.calls->get_Option(option, &v), 0) << option;
    return v;
  }

  vgrab::testing::RecordingEventSink sink_;
  testing::EngineOstrelCamera camera_;
  MemoryProfileStore profile_;
  DialogRegistry registry_;
  CameraPaneSetup setup_;
  NotingCalls* noting_ = nullptr;
  bool shutter_ = false;
  QStringList filters_;
  QString openPath_, savePath_;
  RecordingMessageSink messages_;
  std::unique_ptr<CCameraPane> pane_;
};

TEST_F(CorrectionGroups, TheQuantityIsOneToNinetyNineAndKeptInTheProfile) {
  struct Case {
    const char* text;
    int32_t frames;
  };
  // Both ends of the range and the two inputs below it; the empty text counts as 0 and is raised
  // to 1.
  const Case cases[] = {{"", 1}, {"0", 1}, {"7", 7}, {"99", 99}};
  const struct {
    const char* className;
    const char* section;
    uint32_t option;
  } groups[] = {{"CCameraDfcDlg", "CameraDfc", 29}, {"CCameraFfcDlg", "CameraFfc", 27}, {"CCameraFpncDlg", "CameraFpnc", 103}};
  for (const auto& g : groups) {
    CCameraCorrectionDlg* dlg = Dialog(g.className);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Control<QLineEdit>(*dlg, 1039)->text(), QStringLiteral("5"));  // nothing stored yet
    EXPECT_EQ(Control<QLineEdit>(*dlg, 1039)->maxLength(), 2);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(g.className) + " '" + c.text + "'");
      // Cleared for each case, so that front() below is the write made by this capture.
      noting_->writes.clear();
      Control<QLineEdit>(*dlg, 1039)->setText(QString::fromLatin1(c.text));
      dlg->Capture();
      EXPECT_EQ(profile_.GetProfileInt(g.section, "Num", -1), c.frames);
      ASSERT_FALSE(noting_->OptionWrites(g.option).empty());
      // The first write to the option carries the count with its mark: "7" is sent as 0xFF000007.
      // The comparison is unsigned because the mark makes the int32_t negative.
      EXPECT_EQ(uint32_t(noting_->OptionWrites(g.option).front().second), uint32_t(c.frames) | 0xFF000000u);
      EXPECT_GE(noting_->once, 0);  // the streaming camera started the collection
    }
  }
}

TEST_F(CorrectionGroups, TheStateWordDrivesEnableExportAndTheProgress) {
  CCameraCorrectionDlg* dlg = Dialog("CCameraDfcDlg");
  ASSERT_NE(dlg, nullptr);
  auto* enable = Control<QAbstractButton>(*dlg, 1450);
  // Before any capture the camera holds no dark field.
  pane_->RefreshDfcState();  // as the live view on the camera's event 10
  const int32_t word = Option(29);
  // A low byte of 0 means that the camera holds no frame, and then neither the box nor the export
  // button can be used.
  EXPECT_EQ(enable->isEnabled(), (word & 0xFF) != 0);
  EXPECT_EQ(Control<QWidget>(*dlg, 1131)->isEnabled(), (word & 0xFF) != 0);

  Control<QLineEdit>(*dlg, 1039)->setText(QStringLiteral("10"));
  dlg->Capture();
  pane_->RefreshDfcState();
  // Read after the refresh while the camera goes on streaming, so this word may be newer than the
  // one the label shows.
  const int32_t running = Option(29);
  const uint32_t wanted = (uint32_t(running) >> 16) & 0xFF, taken = (uint32_t(running) >> 8) & 0xFF;
  const QString status = Control<QLabel>(*dlg, 1141)->text();
  // Ten frames may already be collected by now, so both outcomes are accepted and each is checked
  // for its own text.
  if (wanted != 0) {
    EXPECT_EQ(wanted, 10u);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" / 10"))) << status.toStdString();
    // The first part of the label is the count taken, "3" in "3 / 10". It must not run ahead of
    // the later reading by more than one frame.
    EXPECT_LE(status.section(u' ', 0, 0).toUInt(), taken + 1);
  } else {
    EXPECT_TRUE(status.isEmpty());  // already collected: the text is emptied
  }

  // Enable writes the switch.
  if (enable->isEnabled()) {
    enable->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand.
    dlg->OnEnable();
    EXPECT_EQ(noting_->OptionWrites(29).back().second, 1);
  }
}

TEST_F(CorrectionGroups, ACameraWithAShutterClosesItAfterACaptureThatStartedAndOpensItAfterwards) {
  // An empty LiveCameraInfo detaches the camera. The next attach builds new calls, which then pick
  // up shutter_.
  pane_->AttachCamera(LiveCameraInfo{});
  shutter_ = true;
  Attach();
  // Events left over from attaching are delivered before the counter is installed, so they do not
  // add to its count.
  QCoreApplication::sendPostedEvents();  // what the attach posted
  CCameraCorrectionDlg* dlg = Dialog("CCameraDfcDlg");
  CCameraBaseDlg* shutterDlg = pane_->Dialog("CCameraShutterDlg");
  ASSERT_TRUE(dlg != nullptr && shutterDlg != nullptr && shutterDlg->HasWindow());
  ShutterMessages messages;
  shutterDlg->installEventFilter(&messages);
  // A refresh without a capture under way keeps the shutter open (and says so).
  noting_->shutterState = 1;
  noting_->writes.clear();
  pane_->RefreshDfcState();
  // No capture is running, so the refresh writes exactly one opening.
  EXPECT_EQ(noting_->OptionWrites(118), (std::vector<std::pair<uint32_t, int32_t>>{{118, 0}}));
  // The notice is only posted, so it is delivered here by hand, limited to this receiver and this
  // event type.
  QCoreApplication::sendPostedEvents(shutterDlg, kShutterMovedEvent);
  EXPECT_EQ(messages.count, 1);

  noting_->writes.clear();
  dlg->Capture();
  ASSERT_GE(noting_->once, 0);
  // The single write is the closing. Capture does not refresh an Ostrel camera, so nothing has
  // opened the shutter again yet.
  EXPECT_EQ(noting_->OptionWrites(118), (std::vector<std::pair<uint32_t, int32_t>>{{118, 1}}));
  QCoreApplication::sendPostedEvents(shutterDlg, kShutterMovedEvent);
  // The counter is not reset: one notice came from the refresh above and one from the capture.
  EXPECT_EQ(messages.count, 2);
  EXPECT_EQ(noting_->shutterState, 1);
}

TEST_F(CorrectionGroups, AFailedCaptureLeavesTheShutterOpen) {
  pane_->AttachCamera(LiveCameraInfo{});
  shutter_ = true;
  Attach();
  CCameraCorrectionDlg* dlg = Dialog("CCameraDfcDlg");
  ASSERT_NE(dlg, nullptr);
  // The collection does not start, as on a camera that stopped streaming between
  // the quantity and the start (the library's answer then).
  noting_->failOnce = true;
  noting_->writes.clear();
  dlg->Capture();
  // One write only, the quantity; the start failed after it.
  EXPECT_EQ(noting_->OptionWrites(29).size(), 1u);  // the quantity was set
  EXPECT_LT(noting_->once, 0);
  // No write at all, not even a closing that is undone, so the picture never goes dark.
  EXPECT_TRUE(noting_->OptionWrites(118).empty());
  EXPECT_EQ(noting_->shutterState, 0);
}

TEST_F(CorrectionGroups, ACameraWithoutAShutterCapturesWithoutTheShutterSteps) {
  // Confirms the premise that the simulated camera really has no shutter. The return code is
  // enough, so no value is asked for.
  ASSERT_EQ(camera_.calls->get_Option(118, nullptr), kENotImpl);
  CCameraCorrectionDlg* dlg = Dialog("CCameraDfcDlg");
  noting_->writes.clear();
  dlg->Capture();
  // The refresh is included because it is the step that would open a shutter.
  pane_->RefreshDfcState();
  EXPECT_TRUE(noting_->OptionWrites(118).empty());
}

TEST_F(CorrectionGroups, ImportRefusalsAndExportFailuresShowTheirMessages) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString other = dir.filePath(QStringLiteral("other.dfc"));
  QFile file(other);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is no correction file");
  file.close();
  const struct {
    const char* className;
    const char* filter;
  } groups[] = {{"CCameraDfcDlg", "DFC Files|*.dfc|"}, {"CCameraFfcDlg", "FFC Files|*.ffc|"},
                {"CCameraFpncDlg", "FPNC Files|*.fpnc|"}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.className);
    CCameraCorrectionDlg* dlg = Dialog(g.className);
    messages_.texts.clear();
    filters_.clear();
    // What the library answers decides the message: a file it reads but cannot use,
    // or one it cannot read (a folder).
    const auto expected = [this, &g](const QString& path) {
      // Puts the same file to the library without a dialog, so the expected message follows the
      // library's own answer and is not fixed in the test.
      NotingCalls direct(*camera_.calls);
      const QByteArray utf8 = path.toUtf8();
      const std::string name = g.className;
      const int32_t hr = name == "CCameraDfcDlg"   ? direct.DfcImport(utf8.constData())
                         : name == "CCameraFfcDlg" ? direct.FfcImport(utf8.constData())
                                                   : direct.FpncImport(utf8.constData());
      EXPECT_LT(hr, 0);
      return xlate_qstring(hr == int32_t(0x80070057u) ? "ids_dfcimportmis" : "ids_dfcimportfail");
    };
    openPath_ = other;
    dlg->Import();
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(messages_.texts.size(), 1);
    EXPECT_EQ(messages_.texts[0], expected(other));
    EXPECT_EQ(messages_.icons[0], MessageIcon::Error);
    // Only the start is compared, as the all-files caption that follows depends on the
    // translation.
    EXPECT_TRUE(filters_.front().startsWith(QString::fromLatin1(g.filter))) << filters_.front().toStdString();
    EXPECT_TRUE(filters_.front().contains(xlate_qstring("ids_allfiles")));
    // A folder cannot be read as a file, which exercises the other kind of refusal.
    openPath_ = dir.path();
    dlg->Import();
    ASSERT_EQ(messages_.texts.size(), 2);
    EXPECT_EQ(messages_.texts[1], expected(dir.path()));
    // The parent folder does not exist, so the export cannot create its file. The same failure
    // text serves all three groups.
    savePath_ = dir.filePath(QStringLiteral("no/such/folder/x.dfc"));
    dlg->Export();
    ASSERT_EQ(messages_.texts.size(), 3);
    EXPECT_EQ(messages_.texts[2], xlate_qstring("ids_dfcexportfail"));
    openPath_.clear();  // cancelled: nothing happens
    dlg->Import();
    EXPECT_EQ(messages_.texts.size(), 3);
  }
}

TEST_F(CorrectionGroups, TheRefreshMessageAndTheFactoryPresetReadTheCameraAgain) {
  CCameraCorrectionDlg* dlg = Dialog("CCameraFpncDlg");
  Control<QLineEdit>(*dlg, 1039)->setText(QStringLiteral("42"));
  pane_->BroadcastSettingsLoaded(true);
  // Factory defaults put the count back to 5, whereas ordinary settings, loaded below, leave the
  // typed 42 alone.
  EXPECT_EQ(Control<QLineEdit>(*dlg, 1039)->text(), QStringLiteral("5"));
  Control<QLineEdit>(*dlg, 1039)->setText(QStringLiteral("42"));
  pane_->BroadcastSettingsLoaded(false);
  EXPECT_EQ(Control<QLineEdit>(*dlg, 1039)->text(), QStringLiteral("42"));
  // Without a camera the pattern group has no source, so its box, capture, import, export and
  // quantity controls must all be disabled.
  pane_->AttachCamera(LiveCameraInfo{});
  for (int id : {1745, 1092, 1101, 1131, 1039}) EXPECT_FALSE(Control<QWidget>(*dlg, id)->isEnabled()) << id;
}

}  // namespace
}  // namespace kestrix::camera
