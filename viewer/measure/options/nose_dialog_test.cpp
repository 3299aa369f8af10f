#include "nose_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "xlate_qt.h"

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

QStringList Names(const NosepieceTable& table) {
  QStringList names;
  for (const Objective& o : table.vec) names << o.name;
  return names;
}

TEST(NoseObjectives, TheSlotFieldTakesTwoToNine) {
  const QString range = xlate_qformat("ids_intminmax", 2, 9);
  const QString invalid = xlate_qstring("ids_integerinvalid");
  ASSERT_FALSE(range.isEmpty());
  ASSERT_FALSE(invalid.isEmpty());
  const struct {
    const char* typed;
    int count;
    QString refusal;
  } cases[] = {{"2", 2, {}}, {"9", 9, {}}, {"5", 5, {}}, {"1", 0, range}, {"0", 0, range},
               {"-3", 0, range}, {"", 0, invalid}, {"x", 0, invalid}, {"2.5", 0, invalid}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const SlotCount read = ReadSlotCount(QString::fromUtf8(c.typed));
    EXPECT_EQ(read.count, c.count);
    EXPECT_EQ(read.refusal, c.refusal);
  }
}

TEST(NoseObjectives, TheCountShortensOrAppendsAndNamesTheUnnamed) {
  NosepieceTable table;
  ResizeObjectives(table, 5);
  EXPECT_EQ(Names(table), (QStringList{"#1", "#2", "#3", "#4", "#5"}));
  for (const Objective& o : table.vec) EXPECT_EQ(o.xy, 0);
  table.vec[1] = {4e6, QStringLiteral("10x"), QStringLiteral("mm")};
  table.vec[2].name.clear();
  ResizeObjectives(table, 5);  // the same number: nothing is renamed
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x", "", "#4", "#5"}));
  ResizeObjectives(table, 7);
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x", "#3", "#4", "#5", "#6", "#7"}));
  ResizeObjectives(table, 2);
  EXPECT_EQ(Names(table), (QStringList{"#1", "10x"}));
  EXPECT_EQ(table.vec[1].xy, 4e6);  // a kept objective keeps its calibration
  EXPECT_EQ(table.vec[1].unit, QStringLiteral("mm"));
}

TEST(NoseObjectives, ANameInUseIsRefused) {
  NosepieceTable table;
  table.vec = {{0, QStringLiteral("4x"), {}}, {0, QStringLiteral("10x"), {}}, {0, QStringLiteral("#3"), {}}};
  const auto magnification = [](const QString& name) { return name.compare(QStringLiteral("40X"), Qt::CaseInsensitive) == 0; };
  const struct {
    size_t index;
    const char* typed;
    std::optional<QString> accepted;
  } cases[] = {
      {0, "10x", std::nullopt},  // another objective's
      {1, "10x", QStringLiteral("10x")},  // its own
      {0, "10X", QStringLiteral("10X")},  // objectives compare exactly
      {2, "40x", std::nullopt},  // a magnification entry, letter case aside
      {2, "", QString()},
      {2, "   ", QString()},
      {2, "20x \t ", QStringLiteral("20x")},
      {2, "4x ", std::nullopt},  // trailing space removed before the check
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(AcceptObjectiveName(table, c.index, QString::fromUtf8(c.typed), magnification), c.accepted);
  }
  const std::optional<QString> long_name = AcceptObjectiveName(table, 0, QString(200, u'a'), magnification);
  ASSERT_TRUE(long_name);
  EXPECT_EQ(long_name->size(), 127);
}

}  // namespace
}  // namespace kestrix
