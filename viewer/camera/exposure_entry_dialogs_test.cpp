// The exposure and gain entry dialogs and the value button: what they accept, what
// they refuse (the dialog stays open, the focus is on the field, the user is told)
// and how they show their values.
#include "exposure_entry_dialogs.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "camera_pane.h"
#include "camera_stand_ins.h"
#include "dialog_template.h"
#include "exposure_button.h"
#include "profile_store.h"
#include "test_message_sink.h"
#include "up_down_control.h"

namespace kestrix::camera {
namespace {

// Drives the entry dialogs, the number parser and field reader beneath them, the pane's questions
// and the hover button. Text goes into a field found by its numeric id, accept() stands for OK,
// and the outcome is read from the dialog's result, value, focus and the recorded messages.
// ExpectOk runs one such round for several dialogs; the seconds dialog has its own loop because it
// fills three fields. No modal loop runs: dialogs are shown without blocking, and the pane gets a
// runDialog function that fills them in.
QLineEdit* Edit(const QWidget& dialog, int id) { return Control<QLineEdit>(dialog, id); }
QString Range(const QWidget& dialog) { return Control<QLabel>(dialog, 1410)->text(); }

const QString kEmpty = QStringLiteral("Please enter an exposure time.");
const QString kInvalid = QStringLiteral("The exposure time is not a number.");
const QString kNumber = QStringLiteral("Please enter a number.");
const QString kOutOfRange = QStringLiteral("The value is out of range.");
QString ExposureRange(const char* min, const char* max) {
  return QStringLiteral("The exposure time must lie between %1 and %2.").arg(QLatin1String(min), QLatin1String(max));
}

// The outcome of OK on a typed text: accepted with its result, or refused with
// one message and the focus on `field`.
struct Typed {
  const char* text;
  bool accepted;
  // Compared only when the entry is accepted; refused rows carry 0 as a filler.
  uint32_t result;
  // Compared only when the entry is refused; an accepted entry must produce no message at all.
  QString message;
};

// A template because `value` is a separate member of each dialog class, 16 bits wide in CGainDlg
// and 32 in the others; QDialog offers no common access to it.
template <class Dialog>
void ExpectOk(Dialog& dlg, int field, const Typed& c) {
  SCOPED_TRACE(c.text);
  // A new sink for each round, so the list compared below holds this attempt's messages alone.
  RecordingMessageSink messages;
  // The same dialog serves a whole table. Without this reset a refused entry would still show the
  // Accepted left by an earlier row.
  dlg.setResult(QDialog::Rejected);
  // An accepted round hides the dialog, so it has to be shown again before isVisible() can tell a
  // refusal from a close.
  dlg.show();
  Edit(dlg, field)->setText(QString::fromUtf8(c.text));
  dlg.accept();
  EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
  if (c.accepted) {
    EXPECT_EQ(dlg.value, c.result);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'|').toStdString();
  } else {
    EXPECT_TRUE(dlg.isVisible());
    // Comparing whole lists also catches a second message, such as a range error following a parse
    // error.
    EXPECT_EQ(messages.texts, QStringList{c.message});
    EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::Information});
    // focusWidget() reports the child that last received the focus within the dialog, so the check
    // does not depend on the window being active.
    EXPECT_EQ(dlg.focusWidget(), Edit(dlg, field));
  }
}

TEST(ParseDecimalNumber, TakesPlainDecimalsOnly) {
  // One side of the point may be empty ("12.", ".5"), but not both ("."). Blanks are dropped at
  // the ends only, so "1 000" is refused.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"1000", 1000.0}, {" 0.05 ", 0.05}, {"-1", -1.0},  {"12.", 12.0},  {".5", 0.5},
      {"", std::nullopt},    {"abc", std::nullopt},  {"1x", std::nullopt}, {"nan", std::nullopt},
      {"inf", std::nullopt}, {"-inf", std::nullopt}, {"1e99", std::nullopt}, {"0x1p3", std::nullopt},
      {"+5", std::nullopt},  {"1.2.3", std::nullopt}, {".", std::nullopt},  {"1 000", std::nullopt},
      {"--1", std::nullopt}, {"1-", std::nullopt},
  };
  // Exact comparison is intended: the parser must give the same double as the literal. A NaN let
  // through would fail too, as it would not equal nullopt.
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseDecimalNumber(QString::fromUtf8(text)), expected) << text;
}

TEST(ExposureTimeDialog, MillisecondsWithinTheRange) {
  CExposureTimeDlg dlg(100, 1'000'000, 12'345);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Exposure Time"));
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("12.345"));
  EXPECT_EQ(Range(dlg), QStringLiteral("Range: [0.100, 1000.000] ms"));
  // The message picks a unit for each limit, while the label keeps milliseconds with three
  // decimals: 1,000,000 is "1s" here and "1000.000" there.
  const QString range = ExposureRange("0.1ms", "1s");
  // Digits past the third decimal are cut, not rounded: 12.3456 ms is 12345.6 microseconds and
  // yields 12345. 1000.001 ms is one microsecond too long. "-1" is a valid number here and so
  // fails on the range, whereas blanks alone count as empty.
  const Typed cases[] = {
      {"1000", true, 1'000'000, {}}, {" 0.1 ", true, 100, {}},   {"12.3456", true, 12'345, {}},
      {"0.05", false, 0, range},      {"1000.001", false, 0, range}, {"-1", false, 0, range},
      {"abc", false, 0, kInvalid},    {"1x", false, 0, kInvalid},    {"nan", false, 0, kInvalid},
      {"inf", false, 0, kInvalid},    {"1e99", false, 0, kInvalid},  {"0x1p3", false, 0, kInvalid},
      {"", false, 0, kEmpty},         {"   ", false, 0, kEmpty},
  };
  for (const Typed& c : cases) ExpectOk(dlg, 1039, c);
}

TEST(ExposureTimeDialog, TheArrowsAndTheFieldFollowEachOther) {
  CExposureTimeDlg dlg(100, 1'000'000, 12'345);
  auto* spin = Control<CUpDownCtrl>(dlg, 1149);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Minimum(), 100);
  EXPECT_EQ(spin->Maximum(), 1'000'000);
  EXPECT_EQ(spin->Pos(), 12'345);
  // One step is one microsecond, the last decimal of the field.
  spin->Step(1);
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("12.346"));
  // A typed value in range moves the arrows; one outside, or no number, leaves them.
  for (const auto& [typed, position] : {std::pair{"2.5", 2500}, std::pair{"5000", 2500}, std::pair{"x", 2500}}) {
    // setText() does not emit textEdited, so the signal is raised by hand to stand for typing. The
    // rows depend on their order: 2.5 ms moves the arrows to 2500, and the next two must leave
    // them there, 5000 ms being above the maximum of 1000 ms.
    Edit(dlg, 1039)->textEdited(QString::fromLatin1(typed));
    EXPECT_EQ(spin->Pos(), position) << typed;
  }
}

TEST(ExposureTimeSecDialog, AddsSecondsMillisecondsAndMicroseconds) {
  CExposureTimeSecDlg dlg(1000, 15'000'000, 2'345'678);
  EXPECT_EQ(Edit(dlg, 1434)->text(), QStringLiteral("2"));
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("345"));
  EXPECT_EQ(Edit(dlg, 1435)->text(), QStringLiteral("678"));
  EXPECT_EQ(Range(dlg), QStringLiteral("Range: [1ms, 15s]"));
  // The seconds arrows end at the whole seconds of the maximum, 15,000,000 / 1,000,000.
  EXPECT_EQ(Control<CUpDownCtrl>(dlg, 1431)->Maximum(), 15);
  EXPECT_EQ(Edit(dlg, 1434)->maxLength(), 6);
  struct Case {
    const char *s, *ms, *us;
    bool accepted;
    uint32_t result;
    QString message;
    // The field that must hold the focus after a refusal; 0 skips the check, as for range errors,
    // which concern the sum and no single field.
    int focus;
  };
  const QString range = ExposureRange("1ms", "15s");
  // Empty fields count as 0. Seconds and milliseconds take fractions, microseconds do not: 0.5 s +
  // 0.25 ms + 3 gives 500,000 + 250 + 3 = 500,253. The limits apply to the sum, so 15 s + 1 is one
  // too many. A minus sign is refused as no number, unlike in the milliseconds dialog.
  const Case cases[] = {
      {"1", "500", "", true, 1'500'000, {}, 0},
      {"", "", "1500", true, 1500, {}, 0},
      {"0.5", "0.25", "3", true, 500'253, {}, 0},
      {"15", "0", "1", false, 0, range, 0},
      {"", "0.5", "", false, 0, range, 0},
      {"-1", "500", "", false, 0, kInvalid, 1434},
      {"1", "nan", "", false, 0, kInvalid, 1039},
      {"1", "1e3", "", false, 0, kInvalid, 1039},
      {"1", "", "-5", false, 0, kInvalid, 1435},
      {"1", "", "2.5", false, 0, kInvalid, 1435},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.s << "/" << c.ms << "/" << c.us);
    RecordingMessageSink messages;
    dlg.setResult(QDialog::Rejected);
    dlg.show();
    Edit(dlg, 1434)->setText(QString::fromLatin1(c.s));
    Edit(dlg, 1039)->setText(QString::fromLatin1(c.ms));
    Edit(dlg, 1435)->setText(QString::fromLatin1(c.us));
    // Takes the focus off the fields, so that one focused in an earlier row cannot satisfy the
    // check below.
    dlg.setFocus();
    dlg.accept();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(dlg.value, c.result);
      EXPECT_TRUE(messages.texts.isEmpty());
    } else {
      EXPECT_EQ(messages.texts, QStringList{c.message});
      if (c.focus != 0) {
        EXPECT_EQ(dlg.focusWidget(), Edit(dlg, c.focus));
      }
    }
  }
}

TEST(ExposureTimeFbsHisDialog, WholeMillisecondsAndTheRangeInMicroseconds) {
  // Limits and value are whole milliseconds here, not microseconds: 16 is shown as "16" and 250
  // typed comes back as 250.
  CExposureTimeFbsHisDlg dlg(1, 500, 16);
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("16"));
  EXPECT_EQ(Range(dlg), QStringLiteral("Range: [1, 500] ms"));
  Control<CUpDownCtrl>(dlg, 1149)->Step(-1);
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("15"));
  // This sink spans all three attempts, which is why the second refusal is checked with last().
  RecordingMessageSink messages;
  dlg.show();
  Edit(dlg, 1039)->setText(QStringLiteral("501"));
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(messages.texts, QStringList{ExposureRange("1ms", "500ms")});
  Edit(dlg, 1039)->setText(QStringLiteral("-3"));
  dlg.accept();
  EXPECT_EQ(messages.texts.last(), kInvalid);
  Edit(dlg, 1039)->setText(QStringLiteral("250"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.value, 250u);
}

TEST(ExposureTimeSamDialog, ShowsMillisecondsWithoutTrailingZeros) {
  // Zeros are dropped only behind the point, and the point goes with the last of them: 2000 gives
  // "2", 120 gives "0.12", and 0 still gives "0".
  const std::pair<uint32_t, const char*> shown[] = {
      {1500, "1.5"}, {2000, "2"}, {50, "0.05"}, {5, "0.005"}, {0, "0"}, {1'234'567, "1234.567"}, {120, "0.12"}};
  for (const auto& [us, text] : shown) EXPECT_EQ(SamMilliseconds(us), QLatin1String(text)) << us;
  CExposureTimeSamDlg dlg(5, 2'000'000, 1500);
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("1.5"));
  EXPECT_EQ(Range(dlg), QStringLiteral("Range: [0.005, 2000] ms"));
  // This variant has no arrows, so looking up their id yields null.
  EXPECT_EQ(Control<CUpDownCtrl>(dlg, 1149), nullptr);
  const QString range = ExposureRange("0.005ms", "2s");
  for (const Typed& c : {Typed{"2.5", true, 2500, {}}, Typed{"0.004", false, 0, range},
                         Typed{"inf", false, 0, kInvalid}, Typed{"", false, 0, kEmpty}})
    ExpectOk(dlg, 1039, c);
}

TEST(GainDialog, RefusesWhatDoesNotFitInsteadOfWrapping) {
  CGainDlg dlg(100, 5000, 250);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Gain"));
  EXPECT_EQ(Edit(dlg, 1039)->text(), QStringLiteral("250"));
  EXPECT_EQ(Range(dlg), QStringLiteral("Range: [100, 5000]"));
  // 70000 cut to 16 bits would be 70000 - 65536 = 4464, a gain inside the range, and would pass
  // unnoticed; 4464 itself is therefore listed as valid. Text that does not fit 16 bits is "not a
  // number", while 5001 fits and fails on the range.
  const Typed cases[] = {
      {"4464", true, 4464, {}},       {" 100 ", true, 100, {}},      {"70000", false, 0, kNumber},
      {"-1", false, 0, kNumber},      {"12ab", false, 0, kNumber},   {"5001", false, 0, kOutOfRange},
      {"99", false, 0, kOutOfRange},  {"", false, 0, kOutOfRange},   // empty reads as 0
  };
  for (const Typed& c : cases) ExpectOk(dlg, 1039, c);
}

TEST(ReadUIntFieldInRange, RefusesTextAndValuesOutsideTheRange) {
  CGainDlg dlg(0, 10, 0);  // any dialog with a field 1039
  dlg.show();
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
    QString message;
  };
  // 4294967306 is 2^32 + 10 and would wrap to exactly the lower limit. An empty field gives 0 even
  // though the range starts at 10.
  const Case cases[] = {
      {"", true, 0, {}},          {"10", true, 10, {}},           {" 5000 ", true, 5000, {}},
      {"9", false, 0, kOutOfRange}, {"5001", false, 0, kOutOfRange}, {"4294967306", false, 0, kOutOfRange},
      {"99999999999999999999999", false, 0, kOutOfRange},        {"-5", false, 0, kNumber},
      {"1x", false, 0, kNumber},  {"+7", false, 0, kNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingMessageSink messages;
    Edit(dlg, 1039)->setText(QString::fromLatin1(c.text));
    // A marker that no accepted row produces, to show that a refusal leaves the caller's variable
    // untouched.
    uint32_t value = 77;
    EXPECT_EQ(ReadUIntFieldInRange(dlg, 1039, &value, 10, 5000), c.ok);
    if (c.ok) EXPECT_EQ(value, c.value);
    else EXPECT_EQ(value, 77u);
    EXPECT_EQ(messages.texts, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
  }
}

TEST(PaneEntries, OthersAskThroughThePanesEntryDialogs) {
  MemoryProfileStore profile;
  DialogRegistry registry;
  testing::RegisterStandIns(registry);
  CameraPaneSetup setup;
  setup.profile = &profile;
  setup.registry = &registry;
  std::vector<std::string> opened;
  // Captured by reference below, so assigning a new function changes what the next dialog gets
  // typed; an empty one stands for Cancel.
  std::function<void(QDialog&)> type;
  setup.runDialog = [&](QDialog& dialog) {
    // The cast also matches derived classes, so a CExposureTimeSamDlg would be logged as
    // "milliseconds" too.
    opened.push_back(dynamic_cast<CExposureTimeSecDlg*>(&dialog) ? "seconds"
                     : dynamic_cast<CExposureTimeDlg*>(&dialog) ? "milliseconds"
                     : dynamic_cast<CGainDlg*>(&dialog)         ? "gain"
                                                                : "other");
    if (!type) return false;
    type(dialog);
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  };
  CCameraPane pane(setup);
  type = [](QDialog& d) {
    Edit(d, 1434)->setText(QStringLiteral("1"));
    Edit(d, 1039)->setText(QStringLiteral("500"));
    Edit(d, 1435)->clear();
  };
  EXPECT_EQ(pane.AskExposureTime(1000, 15'000'000, 2'000'000), 1'500'000u);
  type = [](QDialog& d) { Edit(d, 1039)->setText(QStringLiteral("2.5")); };
  // The maximum is one microsecond short of 10 s, the last value that still opens the milliseconds
  // dialog.
  EXPECT_EQ(pane.AskExposureTime(100, 9'999'999, 10'000), 2500u);
  type = [](QDialog& d) { Edit(d, 1039)->setText(QStringLiteral("300")); };
  EXPECT_EQ(pane.AskGain(100, 500, 100), uint16_t(300));
  type = nullptr;  // cancelled
  EXPECT_EQ(pane.AskExposureTime(100, 1'000'000, 10'000), std::nullopt);
  EXPECT_EQ(pane.AskGain(100, 500, 100), std::nullopt);
  // Cancelled dialogs are listed as well, because the name is logged before `type` is looked at.
  EXPECT_EQ(opened, (std::vector<std::string>{"seconds", "milliseconds", "gain", "milliseconds", "gain"}));
}

TEST(ExposureButton, IsALabelUntilTheMouseIsOverIt) {
  QWidget dialog;
  dialog.resize(240, 40);
  dialog.setAutoFillBackground(true);
  QPalette palette = dialog.palette();
  // A fixed, unusual background colour lets the pixel checks below tell painted from unpainted
  // areas whatever the style.
  palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
  palette.setColor(QPalette::WindowText, Qt::white);
  dialog.setPalette(palette);
  CExposureButton button(&dialog);
  button.setGeometry(10, 5, 200, 24);
  button.setText(QStringLiteral("1s12.345ms"));
  dialog.show();

  // True if any pixel in the columns from..to-1 differs from the dialog's background.
  const auto inked = [](const QImage& image, int from, int to) {
    for (int x = from; x < to; ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) != QColor(0x20, 0x40, 0x60)) return true;
    return false;
  };
  const QImage label = button.grab().toImage();
  EXPECT_EQ(label.pixelColor(1, 1), QColor(0x20, 0x40, 0x60));  // the dialog's background
  EXPECT_FALSE(inked(label, 0, label.width() / 2));                // the text sits at the right
  EXPECT_TRUE(inked(label, label.width() / 2, label.width()));

  // The positions are local, window and global; with the button at (10, 5), its point (5, 5) is
  // (15, 10) in the dialog.
  QEnterEvent enter(QPointF(5, 5), QPointF(15, 10), QPointF(15, 10));
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.Hovered());
  const QImage pushed = button.grab().toImage();
  EXPECT_NE(pushed, label);
  EXPECT_NE(pushed.pixelColor(1, button.height() / 2), QColor(0x20, 0x40, 0x60));  // a button's frame

  button.setEnabled(false);  // disabled: the label, even under the mouse
  // Only the two leftmost columns are examined: a frame would show there, while the label's text
  // at the right is expected ink. No leave event has been sent yet, so the hover state alone must
  // not bring the frame back.
  EXPECT_FALSE(inked(button.grab().toImage(), 0, 2));
  button.setEnabled(true);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.Hovered());
  EXPECT_EQ(button.grab().toImage(), label);
}

}  // namespace
}  // namespace kestrix::camera
