// The interval dialog of the continuous white balance: what it accepts into the
// caller's interval and what it refuses (the message, the focus, the interval kept).
#include "wb_option_dialog.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include "dialog_template.h"
#include "test_message_sink.h"
#include "up_down_control.h"

namespace kestrix::camera {
namespace {

QLineEdit* Edit(const QWidget& d) { return Control<QLineEdit>(d, 1039); }

TEST(WbOption, ShowsTheIntervalWithinTheEditsLimits) {
  uint32_t interval = 2500;
  CWbOptionDlg dlg(&interval);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("White Balance"));
  EXPECT_EQ(Edit(dlg)->text(), QStringLiteral("2500"));
  EXPECT_EQ(Edit(dlg)->maxLength(), 6);
  // The arrows run over the interval's range.
  CUpDownCtrl* spin = Control<CUpDownCtrl>(dlg, 1149);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->Minimum(), 100);
  EXPECT_EQ(spin->Maximum(), 600000);
  EXPECT_EQ(spin->Pos(), 2500);
  spin->Step(1);
  EXPECT_EQ(Edit(dlg)->text(), QString::number(spin->Pos()));
  EXPECT_NE(spin->Pos(), 2500);
}

struct Typed {
  const char* text;
  bool accepted;
  uint32_t interval;     // the caller's interval afterwards
  const char* message;   // the refusal's text, "" when accepted
};

TEST(WbOption, OkTakesANumberInRangeAndRefusesEverythingElse) {
  const Typed cases[] = {
      {"100", true, 100, ""},
      {"600000", true, 600000, ""},
      {" 4321 ", true, 4321, ""},
      {"99", false, 1000, "The value is out of range."},
      {"600001", false, 1000, "The value is out of range."},
      {"0", false, 1000, "The value is out of range."},
      {"", false, 1000, "Please enter a number."},
      {"12a", false, 1000, "Please enter a number."},
      {"-5", false, 1000, "Please enter a number."},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t interval = 1000;
    CWbOptionDlg dlg(&interval);
    dlg.show();
    Control<QWidget>(dlg, 1)->setFocus();
    Edit(dlg)->setMaxLength(32);  // what a paste may bring past the typing limit
    Edit(dlg)->setText(QString::fromUtf8(c.text));
    RecordingMessageSink messages;
    dlg.accept();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(interval, c.interval);
    if (c.accepted) {
      EXPECT_TRUE(messages.texts.isEmpty());
    } else {
      EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(messages.icons, std::vector<MessageIcon>{MessageIcon::Information});
      EXPECT_TRUE(dlg.isVisible()) << "the dialog stays open";
      EXPECT_EQ(dlg.focusWidget(), Edit(dlg));
    }
  }
}

}  // namespace
}  // namespace kestrix::camera
