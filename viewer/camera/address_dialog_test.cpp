// The address and network dialogs: what they accept, what they refuse (the dialog
// stays open and nothing is stored) and how the network record is read and written.
#include "address_dialog.h"

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "ctrl_anchor_layout.h"
#include "test_message_sink.h"

namespace kestrix::camera {
namespace {

TEST(ParseAddress, ReadsHexadecimalAndDecimalAndRefusesEverythingElse) {
  // The limit is tested on both sides in both bases: 4294967295 passes and 4294967296 does not.
  // The zero-padded entry shows that the value is limited, not the number of digits. The last text
  // is a single character outside ASCII.
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"0x1A", 0x1a},          {"26", 0x1a},        {"0X1a", 0x1a},         {"  0x1a \t", 0x1a},
      {"0", 0},                {"0x0", 0},          {"4294967295", 0xFFFFFFFFu}, {"0xFFFFFFFF", 0xFFFFFFFFu},
      {"0x00000000FFFFFFFF", 0xFFFFFFFFu},
      {"12ab", std::nullopt},  {"0x1FFFFFFFF", std::nullopt}, {"4294967296", std::nullopt},
      {"-1", std::nullopt},    {"+5", std::nullopt}, {"", std::nullopt},    {"   ", std::nullopt},
      {"0x", std::nullopt},    {"1 2", std::nullopt}, {"0x1g", std::nullopt}, {"\xd9\xa3", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseAddress(QString::fromUtf8(text)), expected) << text;
}

TEST(AddressDialog, StartsAtZeroAndStaysOpenOnARefusedNumber) {
  RecordingMessageSink messages;
  CAddressDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Address"));
  auto* edit = qobject_cast<QLineEdit*>(FindControl(dlg, 1039));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("0x0"));
  // Shown first, because isVisible() is false for a dialog never shown and the check after the
  // refusal would then prove nothing.
  dlg.show();
  edit->setText(QStringLiteral("0x1FFFFFFFF"));
  dlg.accept();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Please enter a number.")});
  // The same dialog takes a second try, so a refusal must leave it usable. Decimal 26 is 0x1a.
  edit->setText(QStringLiteral("26"));
  dlg.accept();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Value(), 0x1au);
  // Still the one message from the first try: the accepted number added none.
  EXPECT_EQ(messages.texts.size(), 1);
}

// All bytes outside the mode, address and mask are 0, as in the record that accept() builds. Tests
// can therefore compare whole records.
NetworkRecord ManualRecord(uint32_t address, uint32_t mask) {
  NetworkRecord r{};
  r[0] = kNetworkManual;
  PutRecordAddress(r, 1, address);
  PutRecordAddress(r, 33, mask);
  return r;
}

TEST(NetworkRecord, KeepsTheFirstDottedNumberInTheTopByte) {
  // Low byte first: 0xC0A8010A is stored as 0A 01 A8 C0 at offsets 1 to 4, so 192 sits in r[4].
  // The mask 0xFFFFFF00 puts its 0 at offset 33 and its last 0xFF at 36.
  const NetworkRecord r = ManualRecord(0xC0A8010Au, 0xFFFFFF00u);
  EXPECT_EQ(r[1], 0x0A);
  EXPECT_EQ(r[4], 0xC0);
  EXPECT_EQ(r[33], 0x00);
  EXPECT_EQ(r[36], 0xFF);
  EXPECT_EQ(RecordAddress(r, 1), 0xC0A8010Au);
  EXPECT_EQ(DottedAddress(0xC0A8010Au), QStringLiteral("192.168.1.10"));
  EXPECT_EQ(ParseDottedAddress(QStringLiteral("192.168.1.10")), 0xC0A8010Au);
  EXPECT_EQ(ParseDottedAddress(QStringLiteral("10..1.")), 0x0A000100u);  // empty fields are 0
  bool blank = false;
  // Both texts give no address, and only the flag tells them apart. CGigenetDlg::accept() relies
  // on this to take a blank mask but refuse a wrong one.
  EXPECT_EQ(ParseDottedAddress(QStringLiteral("..."), &blank), std::nullopt);
  EXPECT_TRUE(blank);
  EXPECT_EQ(ParseDottedAddress(QStringLiteral("300.1.1.1"), &blank), std::nullopt);
  EXPECT_FALSE(blank);
}

TEST(GigenetDialog, LoadsTheRecordAndWritesTheSameBackOnAnUnchangedOk) {
  RecordingMessageSink messages;
  // Both values are non-zero, so the constructor writes both texts; the round trip then runs
  // through DottedAddress and ParseDottedAddress.
  NetworkRecord record = ManualRecord(0xC0A8010Au, 0xFFFFFF00u);
  const NetworkRecord before = record;
  CGigenetDlg dlg(record);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(dlg, 1207))->isChecked());
  EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(dlg, 2003))->text(), QStringLiteral("192.168.1.10"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(dlg, 2004))->text(), QStringLiteral("255.255.255.0"));
  dlg.show();
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(record, before);  // the command writes only a record that differs
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(GigenetDialog, StoresTheChoiceAndClearsTheOtherBytes) {
  NetworkRecord record = ManualRecord(0xC0A8010Au, 0xFFFFFF00u);
  record[20] = 7;  // nothing the dialog shows: not kept
  CGigenetDlg dlg(record);
  qobject_cast<QRadioButton*>(FindControl(dlg, 1197))->setChecked(true);
  qobject_cast<QLineEdit*>(FindControl(dlg, 2003))->setText(QStringLiteral("169.254.3.4"));
  // accept() works on a dialog that was never shown; only the record matters here.
  dlg.accept();
  NetworkRecord expected = ManualRecord(0xA9FE0304u, 0xFFFFFF00u);
  expected[0] = 0;
  EXPECT_EQ(record, expected);
}

TEST(GigenetDialog, AZeroBlankOrBadAddressKeepsItOpenAndStoresNothing) {
  // Three routes to one refusal: the first parses to 0, the second is blank and the third has a
  // field above 255. All make address.value_or(0) equal 0. The mask stays valid, so the address
  // alone causes it.
  for (const char* address : {"0.0.0.0", "...", "256.1.1.1"}) {
    SCOPED_TRACE(address);
    // A new sink for each address, so the comparison below demands exactly one message per
    // refusal.
    RecordingMessageSink messages;
    NetworkRecord record = ManualRecord(0x0A000001u, 0xFF000000u);
    const NetworkRecord before = record;
    CGigenetDlg dlg(record);
    dlg.show();
    auto* edit = qobject_cast<QLineEdit*>(FindControl(dlg, 2003));
    edit->setText(QString::fromLatin1(address));
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(record, before);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Please enter a number.")});
  }
}

TEST(GigenetDialog, AnEmptyRecordShowsLinkLocalAndBlankAddresses) {
  NetworkRecord record{};
  CGigenetDlg dlg(record);
  EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(dlg, 1197))->isChecked());
  EXPECT_FALSE(qobject_cast<QRadioButton*>(FindControl(dlg, 1207))->isChecked());
  bool blank = false;
  // The parser is asked instead of comparing with an empty string: it reports blank only for four
  // empty fields, so the control's text still holds its three dots.
  EXPECT_EQ(ParseDottedAddress(qobject_cast<QLineEdit*>(FindControl(dlg, 2003))->text(), &blank), std::nullopt);
  EXPECT_TRUE(blank);
}

}  // namespace
}  // namespace kestrix::camera
