/*
 * Compares the composed texts with strerror's own output, so the expectations hold in whatever
 * language the system answers, and then reads the boxes back from a recording sink. The box test
 * checks them against the same text functions, whose results the earlier tests have pinned.
 */
#include "error_boxes.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cerrno>
#include <cstring>

#include "recording_message_sink.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

QString Sys(int error_number) { return QString::fromLocal8Bit(std::strerror(error_number)); }

// Code 5 maps to EACCES and 2 to ENOENT, while 0x20000001 has no errno and falls back to the
// generic line; errno 0 gives that line without a code.
TEST(ErrorBoxes, TextsByCase) {
  const QString generic = xlate_qstring("ids_errgeneric");
  ASSERT_FALSE(generic.isEmpty());
  struct Case {
    const char* name;
    QString text;
    QString expected;
  } cases[] = {
      {"access denied", SystemErrorBoxText(5), Sys(EACCES) + "\n0x00000005"},
      {"no system text", SystemErrorBoxText(0x20000001), generic + "\n0x20000001"},
      {"code 0 is a code", SystemErrorBoxText(0), Sys(0) + "\n0x00000000"},
      {"prefixed", PrefixedSystemErrorBoxText(2, "Saving a.tif"),
       "Saving a.tif\n" + Sys(ENOENT) + "\n0x00000002"},
      {"prefixed without text", PrefixedSystemErrorBoxText(0x20000001, "Port"),
       "Port\n" + generic + "\n0x20000001"},
      {"no pending error", LastErrorBoxText(0), generic},
      {"last error", LastErrorBoxText(ENOENT), Sys(ENOENT) + "\n0x00000002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(ErrorBoxes, SystemTextEndsWithALineBreakOrIsEmpty) {
  EXPECT_EQ(GetSystemErrorText(5), Sys(EACCES) + "\n");
  EXPECT_TRUE(GetSystemErrorText(0x20000001).isEmpty());
}

TEST(ErrorBoxes, LongTextsAreCut) {
  // The prefix alone exceeds the limit, so the cut leaves 1023 of its characters and neither
  // system text nor code.
  const QString text = PrefixedSystemErrorBoxText(5, QString(2000, 'p'));
  EXPECT_EQ(text.size(), kErrorBoxMaxChars);
  EXPECT_EQ(text, QString(1023, 'p'));
}

TEST(ErrorBoxes, BoxesAreWarningsOwnedByTheOwner) {
  RecordingMessageSink sink;
  QWidget owner;
  SetErrorBoxOwner(&owner);
  // Set right before the call, because the function reads the thread's errno.
  errno = ENOENT;
  ShowLastErrorBox();
  errno = 0;
  ShowLastErrorBox();
  ShowSystemErrorBox(5);
  ShowPrefixedSystemErrorBox(0x20000001, "Port");
  // An errno is turned into the system's code first: EACCES (13) is access denied (5),
  // not the system's error 13.
  ShowErrnoErrorBox(EACCES);
  // The owner is a local widget, so the pointer is cleared before it goes out of scope.
  SetErrorBoxOwner(nullptr);
  ASSERT_EQ(sink.shown.size(), 5u);
  EXPECT_EQ(sink.shown[0].text, LastErrorBoxText(ENOENT));
  EXPECT_EQ(sink.shown[1].text, xlate_qstring("ids_errgeneric"));
  EXPECT_EQ(sink.shown[2].text, SystemErrorBoxText(5));
  EXPECT_EQ(sink.shown[3].text, PrefixedSystemErrorBoxText(0x20000001, "Port"));
  EXPECT_EQ(sink.shown[4].text, SystemErrorBoxText(5));
  // Passing 13 on as a code would give another text, which shows that the errno was mapped first.
  EXPECT_NE(sink.shown[4].text, SystemErrorBoxText(EACCES));
  for (const auto& s : sink.shown) {
    EXPECT_EQ(s.icon, MessageIcon::Warning);
    EXPECT_EQ(s.parent, &owner);
  }
}

}  // namespace
}  // namespace kestrix
