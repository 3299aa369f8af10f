#include "dialog_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstdio>

namespace kestrix::camera {
namespace {

TEST(ShowHundredths, ShowsTwoDecimalsAsPrintfWould) {
  QLabel label;
  for (uint16_t value : {uint16_t(0), uint16_t(1), uint16_t(7), uint16_t(10), uint16_t(99), uint16_t(100),
                         uint16_t(250), uint16_t(1005), uint16_t(65535)}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%.2f", value * 0.01);
    ShowHundredths(&label, value);
    EXPECT_EQ(label.text().toStdString(), expected) << value;
  }
  ShowHundredths(nullptr, 5);  // no control: nothing happens
}

TEST(SetItemNumberIfChanged, LeavesAnEditAloneWhileItAlreadyReadsTheNumber) {
  QLineEdit edit;
  edit.setText(QStringLiteral("120"));
  edit.setCursorPosition(1);
  QSignalSpy changes(&edit, &QLineEdit::textChanged);
  SetItemNumberIfChanged(&edit, 120);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(edit.cursorPosition(), 1);  // the user's place in the text is kept
  SetItemNumberIfChanged(&edit, 4000000000u);
  EXPECT_EQ(edit.text(), QStringLiteral("4000000000"));
  // "0120" is not the number's own form, so it is rewritten.
  edit.setText(QStringLiteral("0120"));
  SetItemNumberIfChanged(&edit, 120);
  EXPECT_EQ(edit.text(), QStringLiteral("120"));
  QLabel label(QStringLiteral("x"));
  SetItemNumberIfChanged(&label, 7);
  EXPECT_EQ(label.text(), QStringLiteral("7"));
}

}  // namespace
}  // namespace kestrix::camera
