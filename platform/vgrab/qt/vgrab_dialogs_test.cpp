// The engine's dialogs, offscreen: device controls written through V4L2, the stream
// format, the record wizard and options stored in the engine's settings, the
// diagnosis with and without a source, and the table the program registers.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "broadcast_http.h"
#include "camera_control.h"
#include "dialog_registry.h"
#include "engine.h"
#include "key_coverage.h"
#include "modal_helper.h"
#include "overlay_watermark.h"
#include "rename_dlgs.h"
#include "testing/engine_test_env.h"
#include "vgrab_qt.h"

namespace vgrab::qt {
namespace {

using vgrab::testing::kFrameWindow;
using vgrab::testing::kMessages;
using vgrab::testing::kView;

// Drives each dialog in one of two ways and then checks the result outside it. Some tests build
// the dialog and call its methods directly, with no modal loop. Others go through an engine entry
// point that blocks, so they first hand WhenModalOpens a callback that fills in and closes the
// dialog. Effects are read back from the device, from the settings stored under the fixture's
// owner, or from the caller's buffers. SetUp starts the engine before it registers the dialogs,
// and TearDown takes the table away before the engine environment goes.
class DialogsTest : public vgrab::testing::EngineTest {
 protected:
  // Each test has settings of its own.
  const SettingsOwner owner{"KestrixTest", ::testing::UnitTest::GetInstance()->current_test_info()->name()};

  void SetUp() override {
    EngineTest::SetUp();
    // A settings owner, so that the dialogs' choices reach the settings file.
    VgrabInitRecord r{};
    std::copy(std::begin(kMessages), std::end(kMessages), r.messages);
    r.sink = &sink;
    // Counts the engine's events; the diagnosis test waits on this counter to know that frames
    // have arrived.
    r.event_callback = [] { callbacks.fetch_add(1); };
    // Both pointers lead into the fixture's own owner member, so they stay valid for the whole
    // test body.
    r.company = owner.company.c_str();
    r.product = owner.product.c_str();
    vgrab_init(&r);
    vgrab_qt_register();
  }
  void TearDown() override {
    vgrab_register_dialogs(nullptr);
    EngineTest::TearDown();
  }
  // Opens and starts a simulated device. The fixture's handle owns it and the returned pointer is
  // only borrowed, so a test must not close it, and it goes stale once handle is reset. The checks
  // are EXPECT because ASSERT needs a function returning void.
  HVgrab OpenDevice(const char* id, uint32_t subkind) {
    const CaptureSource record{id, id, 3, subkind, nullptr};
    handle.reset(vgrab_device(kFrameWindow, kView, 0, &record));
    EXPECT_NE(handle.get(), nullptr);
    EXPECT_EQ(vgrab_start(handle.get(), 4, 3, 0), 0);
    return handle.get();
  }
  // Returns the first control with this label as a pointer into the list itself, not a copy.
  // Callers depend on that to work out the control's index, so the list must outlive the pointer
  // and stay unchanged.
  static const DeviceControl* Find(const std::vector<DeviceControl>& list, const QString& label) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const DeviceControl& c) { return c.label == label; });
    return it == list.end() ? nullptr : &*it;
  }
  // The control labelled `label` and its check box (null when either is missing).
  static std::pair<const DeviceControl*, QCheckBox*> CheckOf(DeviceControlsDlg& dlg, const QString& label) {
    const DeviceControl* c = Find(dlg.Controls(), label);
    if (c == nullptr) return {nullptr, nullptr};
    // Controls and editors share their indexes, so the distance from the start of the vector finds
    // the editor. The cast gives null when the control is shown by a slider or a list.
    return {c, qobject_cast<QCheckBox*>(dlg.Editor(size_t(c - dlg.Controls().data())))};
  }
  // The gain as the device holds it, read through a control interface of its own.
  static int32_t DeviceGain(HVgrab h) {
    auto* amp = static_cast<IAMVideoProcAmp*>(vgrab_get_interface(h, &kIID_IAMVideoProcAmp));
    // The -1 stays when the interface is missing. It lies outside the gain's range of 0 to 255, so
    // a comparison with an expected gain then fails.
    int32_t value = -1, flags = 0;
    if (amp != nullptr) {
      EXPECT_EQ(amp->Get(kProcAmpGain, &value, &flags), 0);
      // The reference obtained above is given back here, so repeated reads in one test leave none
      // behind.
      amp->Release();
    }
    return value;
  }
};

TEST_F(DialogsTest, TheControlDialogListsTheDevicesControlsAndWritesTheGain) {
  HVgrab h = OpenDevice("simulated:uvc:64x48", 0);
  DeviceControlsDlg dlg(h);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Device Properties"));
  const auto& controls = dlg.Controls();
  const DeviceControl* gain = Find(controls, QStringLiteral("Gain"));
  const DeviceControl* exposure = Find(controls, QStringLiteral("Exposure"));
  ASSERT_NE(gain, nullptr);
  ASSERT_NE(exposure, nullptr);
  // The fake's gain: 0..255, 32 by default; its exposure has an automatic mode.
  EXPECT_EQ(gain->widget, DeviceControl::Widget::kSlider);
  // One comparison covers both ends: 0 * 1000 + 255 is 255, while a minimum of 1 would give 1255.
  EXPECT_EQ(gain->minimum * 1000 + gain->maximum, 255);
  EXPECT_EQ(gain->value, 32);
  EXPECT_TRUE(exposure->can_auto);
  // A plain device has no family properties, and no control comes twice: the
  // automatic exposure is the exposure's switch, not a row of its own.
  for (const DeviceControl& c : controls) {
    EXPECT_TRUE(c.via == DeviceControl::Via::kVideoProcAmp || c.via == DeviceControl::Via::kCameraControl ||
                c.via == DeviceControl::Via::kV4l2)
        << c.label.toStdString();
    if (c.via == DeviceControl::Via::kV4l2) {
      EXPECT_FALSE(MappedByInterfaces(uint32_t(c.property))) << c.label.toStdString();
    }
  }

  auto* slider = qobject_cast<QSlider*>(dlg.Editor(size_t(gain - controls.data())));
  ASSERT_NE(slider, nullptr);
  // Setting the slider is enough: its change signal writes to the device at once, with no accept.
  // DeviceGain then asks the device, so a dialog that only updated its own copy would fail.
  slider->setValue(77);
  EXPECT_EQ(DeviceGain(h), 77);
  dlg.RestoreDefaults();
  EXPECT_EQ(DeviceGain(h), 32);
}

// The device's controls the interfaces do not offer are listed as it describes them.
TEST_F(DialogsTest, TheDevicesFurtherControlsAreListedAndWritten) {
  HVgrab h = OpenDevice("simulated:uvc:64x48", 0);
  DeviceControlsDlg dlg(h);
  const auto [flip, box] = CheckOf(dlg, QStringLiteral("Vertical Flip"));
  // Checking the box covers the control too, since CheckOf never returns a box without its
  // control.
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(flip->via, DeviceControl::Via::kV4l2);
  EXPECT_EQ(flip->property, int32_t(V4L2_CID_VFLIP));
  box->setChecked(true);
  int32_t value = -1;
  // Reads the V4L2 control from the source itself, past the dialog. The starting -1 differs from
  // both the 1 expected now and the 0 expected after the defaults.
  ASSERT_EQ(h->source().Controls()->Read(V4L2_CID_VFLIP, &value), 0);
  EXPECT_EQ(value, 1);
  dlg.RestoreDefaults();
  ASSERT_EQ(h->source().Controls()->Read(V4L2_CID_VFLIP, &value), 0);
  EXPECT_EQ(value, 0);
}

TEST_F(DialogsTest, AFamilyDeviceShowsItsFamilysProperties) {
  HVgrab h = OpenDevice("simulated:his:85:64x48", 2);
  DeviceControlsDlg dlg(h);
  const DeviceControl* level = Find(dlg.Controls(), QStringLiteral("Level"));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->via, DeviceControl::Via::kHis);
  // The 85 is the number given in the identifier opened above, so the dialog must have read the
  // device's value and not a default.
  EXPECT_EQ(level->value, 85);
  const auto [flip, box] = CheckOf(dlg, QStringLiteral("Horizontal flip"));
  ASSERT_NE(box, nullptr);
  box->setChecked(true);
  int32_t value = 0;
  // For a family control, property holds the family's own id, so it can be passed straight to the
  // family's getter.
  ASSERT_EQ(vgrab_get_his(h, flip->property, &value), 0);
  EXPECT_EQ(value, 1);
  // Its flips once, as the family's properties.
  for (const DeviceControl& c : dlg.Controls()) EXPECT_NE(c.via, DeviceControl::Via::kV4l2) << c.label.toStdString();
}

// Through the registered table, as the program calls it.
TEST_F(DialogsTest, VgrabDialogRunsTheRegisteredControlAndFormatDialogs) {
  HVgrab h = OpenDevice("simulated:uvc:64x48", 0);
  bool seen = false;
  // The callback must be set before vgrab_dialog, which does not return until the dialog is
  // closed.
  WhenModalOpens([&](QDialog* d) {
    // The type is noted in a flag and the dialog is accepted whatever it is, so a wrong dialog
    // fails the test below without leaving the call blocked. The flag also stays false if no
    // dialog opens.
    seen = qobject_cast<DeviceControlsDlg*>(d) != nullptr;
    d->accept();
  });
  EXPECT_EQ(vgrab_dialog(h, 0, nullptr), 0);
  EXPECT_TRUE(seen);

  WhenModalOpens([&](QDialog* d) {
    auto* format = qobject_cast<StreamFormatDlg*>(d);
    ASSERT_NE(format, nullptr);
    format->Sizes()->setCurrentIndex(format->Sizes()->findText(QStringLiteral("32 x 24")));
    format->accept();
  });
  // The second argument picks the dialog: 0 opened the device controls above, 1 opens the stream
  // format.
  EXPECT_EQ(vgrab_dialog(h, 1, nullptr), 0);
  int32_t width = 0, height = 0;
  ASSERT_EQ(vgrab_video_size(h, &width, &height), 0);
  // Width and height in one number, 32024. The device was opened at 64 x 48, so this holds only if
  // accepting the dialog changed the size.
  EXPECT_EQ(width * 1000 + height, 32 * 1000 + 24);
}

TEST_F(DialogsTest, TheRecordWizardStoresItsChoicesInTheEnginesGroup) {
  // The flag goes both ways: 1 ticks the box when the wizard opens, and the box's final state
  // comes back through the same variable.
  int32_t rename = 1;
  WhenModalOpens([](QDialog* d) {
    auto* w = qobject_cast<RecordWizardDlg*>(d);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Rename()->isChecked());  // the caller's flag
    w->Container()->setCurrentIndex(w->Container()->findData(int(RecordContainer::kAvi)));
    // The codec is chosen before the quality is looked at, because that choice is what disables
    // the quality field.
    w->Codec()->setCurrentIndex(w->Codec()->findData(int(AviCodec::kUncompressed)));
    EXPECT_FALSE(w->Quality()->isEnabled());  // no quality without compression
    w->TimeLimitOn()->setChecked(true);
    w->TimeLimit()->setValue(120);
    w->FrameLimitOn()->setChecked(true);
    w->FrameLimit()->setValue(500);
    w->Rename()->setChecked(false);
    w->accept();
  });
  ASSERT_NE(vgrab_dialogs(), nullptr);
  // The call returns true because the callback accepted the wizard. The settings are then read
  // through the owner, as a later recording would find them.
  EXPECT_TRUE(vgrab_dialogs()->record_wizard(nullptr, nullptr, &rename));
  EXPECT_EQ(rename, 0);
  const RecordSettings stored = ReadRecordSettings(owner);
  EXPECT_EQ(stored.container, RecordContainer::kAvi);
  EXPECT_EQ(stored.codec, AviCodec::kUncompressed);
  EXPECT_EQ(stored.time_limit, 120);
  EXPECT_EQ(stored.frame_limit, 500);

  // A new wizard starts from them; a limit switched off is stored as none.
  RecordWizardDlg again(true);
  EXPECT_EQ(again.Container()->currentData().toInt(), int(RecordContainer::kAvi));
  EXPECT_TRUE(again.TimeLimitOn()->isChecked());
  // Only the check box is cleared. The stored limit must become 0, the value for no limit,
  // although 120 was stored before.
  again.TimeLimitOn()->setChecked(false);
  again.Container()->setCurrentIndex(again.Container()->findData(int(RecordContainer::kSer)));
  // Choosing the SER container switches the codec list off, since the codecs belong to AVI.
  EXPECT_FALSE(again.Codec()->isEnabled());
  again.accept();
  const RecordSettings second = ReadRecordSettings(owner);
  EXPECT_EQ(second.container, RecordContainer::kSer);
  EXPECT_EQ(second.time_limit, 0);
  // The frame limit was not touched in the second wizard, so the 500 loaded from the first one
  // must be written back unchanged.
  EXPECT_EQ(second.frame_limit, 500);
}

TEST_F(DialogsTest, RecordOptionsStoreCodecQualityAndTheBroadcastEndpoint) {
  RecordOptionsDlg dlg;
  EXPECT_EQ(dlg.Address()->text(), QStringLiteral("127.0.0.1"));  // this machine only by default
  dlg.Quality()->setValue(55);
  dlg.BitrateScale()->setValue(250);
  dlg.Port()->setValue(9000);
  // An address the server cannot bind keeps the dialog open and stores nothing.
  dlg.Address()->setText(QStringLiteral("camera.local"));
  // Refusing the address opens a message box inside accept(), which would block this thread, so
  // its dismissal is arranged beforehand.
  WhenModalOpens([](QDialog* box) { box->reject(); });
  dlg.accept();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // Port 9000 is already in the field, but the stored port is still the default. The address is
  // checked before anything is written, so a refused dialog leaves no half-saved endpoint.
  EXPECT_EQ(ReadBroadcastEndpoint(owner).port, kDefaultBroadcastPort);

  dlg.Address()->setText(QStringLiteral(" 0.0.0.0 "));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const BroadcastEndpoint endpoint = ReadBroadcastEndpoint(owner);
  EXPECT_EQ(endpoint.address, "0.0.0.0");
  EXPECT_EQ(endpoint.port, 9000);
  const RecordSettings s = ReadRecordSettings(owner);
  EXPECT_EQ(s.quality, 55);
  EXPECT_EQ(s.bitrate_scale, 250);
}

TEST_F(DialogsTest, NameAndFolderOptionsAreStoredAndShownInTheSample) {
  RecordFileOptionsDlg names;
  names.Prefix()->setText(QStringLiteral("Moon"));
  names.Style()->setCurrentIndex(2);  // yyyy-MM-dd_HH-mm-ss
  // The sample holds the current time, so it is matched by pattern. The extension is left open, as
  // it is not what this test sets.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Moon_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.\\w+$"))
                  .match(names.Sample())
                  .hasMatch())
      << names.Sample().toStdString();
  names.accept();
  RecordDirOptionsDlg folder;
  folder.Folder()->setText(QStringLiteral("/tmp/recordings"));
  // Two dialogs write to the same settings one after the other. Reading the prefix and the style
  // after this accept shows that saving the folder keeps what the first dialog stored.
  folder.accept();
  const RecordSettings s = ReadRecordSettings(owner);
  EXPECT_EQ(s.prefix, "Moon");
  EXPECT_EQ(s.stamp_style, 2);
  EXPECT_EQ(s.folder, "/tmp/recordings");
}

TEST_F(DialogsTest, DiagnoseWithoutAHandleSaysThereIsNoLiveSource) {
  QString shown;
  WhenModalOpens([&](QDialog* d) {
    // The text is copied out while the dialog is still open. If some other dialog appears, shown
    // stays empty and the comparison below fails.
    if (auto* diag = qobject_cast<DiagnoseDlg*>(d)) shown = diag->Text();
    d->accept();
  });
  vgrab_diagnose(nullptr, nullptr);
  EXPECT_EQ(shown, QStringLiteral("No live source"));
}

TEST_F(DialogsTest, DiagnoseShowsTheSourceAndItsCounts) {
  HVgrab h = OpenDevice("simulated:uvc:64x48", 0);
  // Three events must have come in before the dialog is built, so that the received count checked
  // further down is at least 3.
  ASSERT_TRUE(WaitUntil([&] { return callbacks.load() >= 3; }));
  DiagnoseDlg dlg(h);
  const QString text = dlg.Text();
  EXPECT_TRUE(text.contains(QStringLiteral("Source: Capture device"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Identifier: simulated:uvc:64x48"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Format: YUYV, colour"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Size: 64 x 48"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Last Error: None"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Broadcast: http://127.0.0.1:8554/live.mjpg"))) << text.toStdString();
  const auto rows = DiagnoseRows(h);
  const auto received = std::find_if(rows.begin(), rows.end(), [](const DiagnoseRow& r) { return r.control == 1065; });
  ASSERT_NE(received, rows.end());
  // At least, not exactly: the device keeps delivering while the rows are gathered. A value that
  // is not a number would convert to 0 and fail.
  EXPECT_GE(received->value.toInt(), 3);

  // A start that failed is what the diagnosis reports as the last error.
  const CaptureSource busy{"/dev/video-none", "none", 3, 0, nullptr};
  // The new handle is created before reset lets go of the old one. From here h is stale, so the
  // code below uses handle.get().
  handle.reset(vgrab_device(kFrameWindow, kView, 0, &busy));
  ASSERT_NE(handle.get(), nullptr);
  const int32_t hr = vgrab_start(handle.get(), 4, 3, 0);
  // Opening the missing device succeeds and only the start fails, with a negative HRESULT. The
  // handle stays usable, so it can be diagnosed.
  ASSERT_LT(hr, 0);
  DiagnoseDlg failed(handle.get());
  // The cast to unsigned gives the usual eight hex digits, padded with zeros: -2147467259 would
  // read 0x80004005.
  EXPECT_TRUE(failed.Text().contains(QStringLiteral("Last Error: 0x%1").arg(uint32_t(hr), 8, 16, QLatin1Char('0'))))
      << failed.Text().toStdString();
}

TEST_F(DialogsTest, OpenBroadcastOffersTheServersAddressAndHandsBackTheTypedOne) {
  char url[128] = {};
  WhenModalOpens([](QDialog* d) {
    auto* dlg = qobject_cast<OpenBroadcastDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Edit()->text(), QStringLiteral("http://127.0.0.1:8554/live.mjpg"));
    // The surrounding spaces must not reach the caller's buffer.
    dlg->Edit()->setText(QStringLiteral("  http://127.0.0.1:9000/live.mjpg "));
    dlg->accept();
  });
  EXPECT_TRUE(vgrab_open_broadcat(nullptr, url, sizeof url));
  EXPECT_STREQ(url, "http://127.0.0.1:9000/live.mjpg");
  WhenModalOpens([](QDialog* d) { d->reject(); });
  EXPECT_FALSE(vgrab_open_broadcat(nullptr, url, sizeof url));
  // The buffer still held the address from the first call, so an empty string shows that
  // cancelling clears it.
  EXPECT_STREQ(url, "");
}

TEST_F(DialogsTest, TheRenameDialogKeepsFolderAndExtension) {
  char renamed[256] = {};
  WhenModalOpens([](QDialog* d) {
    auto* edit = d->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The field offers only the bare name, without folder or extension, so the user cannot change
    // either by accident.
    EXPECT_EQ(edit->text(), QStringLiteral("Video20260101-120000"));
    edit->setText(QStringLiteral("Jupiter"));
    auto* rename = qobject_cast<CRenameDlgBase*>(d);
    ASSERT_NE(rename, nullptr);
    // Clicks the real button instead of calling accept(), so the button's connection is tested as
    // well.
    rename->OkButton()->click();
  });
  EXPECT_TRUE(vgrab_dialogs()->rename(nullptr, "/data/rec/Video20260101-120000.ser", renamed, sizeof renamed));
  EXPECT_STREQ(renamed, "/data/rec/Jupiter.ser");
}

TEST_F(DialogsTest, TheWatermarkDialogsMoveAndTurnItAndCancelPutsItBack) {
  HVgrab h = OpenDevice("simulated:uvc:64x48", 0);
  QTemporaryDir dir;
  const QString drawing = dir.filePath(QStringLiteral("mark.dxf"));
  QFile file(drawing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A minimal DXF drawing as pairs of group code and value: one LINE on layer 0 from (0, 0) to
  // (20, 0).
  file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n20.0\n21\n0.0\n0\nENDSEC\n0\nEOF\n");
  // Closing writes the buffered text to disk, which must happen before the engine opens the file
  // by its path.
  file.close();
  // The record only points at these bytes, so they are kept in a named variable and not in a
  // temporary.
  const QByteArray path = drawing.toUtf8();
  VgrabWatermark record;
  record.path = path.constData();
  ASSERT_EQ(vgrab_set_water(h, &record, 64, 48, 0), 0);
  // Each half passes through uint32_t so that a negative number cannot spread its sign into the
  // other half. For example, -12 becomes 0xFFFFFFF4 in the upper 32 bits.
  const auto packed = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32; };

  WhenModalOpens([](QDialog* d) {
    auto* move = qobject_cast<WaterMoveDlg*>(d);
    ASSERT_NE(move, nullptr);
    move->Left()->setValue(30);
    move->Top()->setValue(-12);
    move->accept();
  });
  EXPECT_TRUE(vgrab_water_movedlg(h, nullptr));
  // Moving by 0, 0 changes nothing and returns the current offset, so it serves as a read.
  EXPECT_EQ(vgrab_water_move(h, 0, 0), packed(30, -12));
  {
    WaterMoveDlg again(h);
    EXPECT_EQ(again.Left()->value() * 1000 + again.Top()->value(), 30 * 1000 - 12);
    again.Left()->setValue(5);
    EXPECT_EQ(vgrab_water_move(h, 0, 0), packed(5, -12));  // the video follows the values
    // Cancel returns to where this dialog started, 30, not to 0: the first dialog's accepted move
    // stays.
    again.reject();
    EXPECT_EQ(vgrab_water_move(h, 0, 0), packed(30, -12));
  }

  WaterRotateDlg turn(h);
  turn.Angle()->setValue(45.5);
  EXPECT_EQ(vgrab_water_rotate(h, 0), 45500);
  turn.accept();
  WaterRotateDlg back(h);
  EXPECT_DOUBLE_EQ(back.Angle()->value(), 45.5);
  back.Angle()->setValue(-10);
  EXPECT_EQ(vgrab_water_rotate(h, 0), -10000);
  // The mark stands at -10000 thousandths and must go back to 45500, the angle the first dialog
  // accepted.
  back.reject();
  EXPECT_EQ(vgrab_water_rotate(h, 0), 45500);
}

// A writer or server thread reports through the box without waiting for the user.
TEST_F(DialogsTest, AWarningFromAnotherThreadIsShownByTheUserInterfaceThread) {
  std::thread reporter([] { vgrab_warning("The disk is full."); });
  // This thread runs no event loop during the join, so the test would hang here if the warning
  // waited for its box to be closed.
  reporter.join();  // returned before anyone closed the box
  QString shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // No modal widget, or one of another kind, gives null, and the timer simply tries again 5 ms
    // later.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->windowTitle() + QStringLiteral(": ") + box->text();
      box->accept();
    }
  });
  poll.start(5);
  // Running the event loop here is what lets the box appear and the timer fire. The wait ends with
  // the first text seen, or fails after 10 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
  EXPECT_EQ(shown, QStringLiteral("Capture Engine: The disk is full."));
}

// Every text the dialogs ask for is in the English table.
TEST(VgrabDialogTexts, TheEnglishTableCoversTheDialogs) {
  const auto faults = kestrix::check_key_coverage(VGRAB_QT_SOURCES, XLATE_TABLES, kestrix::composed_keys());
  std::string all;
  // Joins all the faults, one per line, so a single failing run names each of them.
  for (const auto& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
}  // namespace vgrab::qt
