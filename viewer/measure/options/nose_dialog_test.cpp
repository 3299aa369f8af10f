#include "nose_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

namespace kestrix {
namespace {

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

class NosePortBoxTest : public ::testing::Test {
 protected:
  NosePortBoxTest() {
    SetSerialPortLister([this] { return ports_; });
    box_.setEditable(true);
  }
  ~NosePortBoxTest() override { SetSerialPortLister({}); }
  QStringList ports_{QStringLiteral("ttyUSB0"), QStringLiteral("ttyS10"), QStringLiteral("ttyACM0")};
  QComboBox box_;
};

TEST_F(NosePortBoxTest, PortsInNameOrderWithTheStoredOneSelectedOrKeptAsTyped) {
  const struct {
    const char* com;
    QStringList items;
    int selected;
  } cases[] = {
      {"", {"ttyACM0", "ttyS10", "ttyUSB0"}, -1},
      {"ttyUSB0", {"ttyACM0", "ttyS10", "ttyUSB0"}, 2},
      {"TTYusb0", {"ttyACM0", "ttyS10", "ttyUSB0"}, 2},  // letter case aside
      // Absent: appended last and selected, never another port that begins with it.
      {"ttyS1", {"ttyACM0", "ttyS10", "ttyUSB0", "ttyS1"}, 3},
      {"COM12", {"ttyACM0", "ttyS10", "ttyUSB0", "COM12"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.com);
    FillNosePortBox(box_, QString::fromUtf8(c.com));
    EXPECT_EQ(Items(box_), c.items);
    EXPECT_EQ(box_.currentIndex(), c.selected);
    EXPECT_EQ(NosePortText(box_), QString::fromUtf8(c.com).isEmpty() ? QString() : c.items.value(c.selected));
  }
  // Filled again, the box holds no items of the last fill.
  FillNosePortBox(box_, QStringLiteral("ttyACM0"));
  EXPECT_EQ(box_.count(), 3);
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyACM0"));
}

TEST_F(NosePortBoxTest, ATypedPortIsStoredAsTyped) {
  FillNosePortBox(box_, QString());
  box_.lineEdit()->setText(QStringLiteral("ttyS7"));
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyS7"));
  ports_.clear();  // a machine without serial ports still keeps the stored one
  FillNosePortBox(box_, QStringLiteral("ttyS7"));
  EXPECT_EQ(Items(box_), QStringList{QStringLiteral("ttyS7")});
  EXPECT_EQ(NosePortText(box_), QStringLiteral("ttyS7"));
}

TEST(SerialPortNames, TheSystemsListIsSortedAndHasNoRepeats) {
  const QStringList names = SerialPortNames();
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  sorted.removeDuplicates();
  EXPECT_EQ(names, sorted);
}

}  // namespace
}  // namespace kestrix
