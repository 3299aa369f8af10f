#include "dialog_texts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>

#include "dialog_template.h"
#include "xlate_qt.h"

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

namespace kestrix::camera {
namespace {

// Every label of every template the program builds shows its whole text, translated,
// at the template's own size: a longer text is cut off on screen.
TEST(DialogTemplates, EveryLabelHoldsItsTranslatedText) {
  QStringList clipped;
  for (int id = 0; id <= 0xFFFF; ++id) {
    const DialogTemplate* templ = FindDialogTemplate(id);
    if (templ == nullptr) continue;
    QWidget dialog;
    CreateFromTemplate(dialog, *templ);
    xlate_dialog(&dialog, templ->name);
    for (const QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      const QString text = label->text();
      if (text.isEmpty()) continue;
      const QRect room = label->contentsRect();
      const QFontMetrics metrics = label->fontMetrics();
      const bool fits = label->wordWrap()
                            ? label->heightForWidth(room.width()) <= room.height()
                            : metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
      if (!fits) clipped << QStringLiteral("%1 (%2) %3: %4").arg(templ->name).arg(id).arg(label->objectName(), text);
    }
  }
  EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
}

}  // namespace
}  // namespace kestrix::camera
