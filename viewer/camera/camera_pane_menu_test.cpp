/*
 * Checks the text of the temperature history's CSV lines and of the file written from them. A
 * fixed zone is set around each test, so the expected clock times do not depend on the machine's
 * own zone.
 */
#include "camera_pane_menu.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kestrix::camera {
namespace {

// Local time one hour east of UTC, without the time-zone database.
class CentralEuropeanTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz != nullptr ? std::optional<std::string>(tz) : std::nullopt;
    // POSIX counts offsets westwards, so -1 puts local time one hour ahead of UTC; tzset makes the
    // C library take it up.
    setenv("TZ", "CET-1", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // Empty means TZ was not set, which TearDown restores by unsetting it.
  std::optional<std::string> saved_;
};

constexpr int64_t k20240305T130709Z = 1709644029;

TEST_F(CentralEuropeanTime, ALineHoldsTheLocalTimeAndDegrees) {
  EXPECT_EQ(TemperatureCsvLine({k20240305T130709Z, 123}), "\"20240305T14:07:09\", 12.3\n");
  EXPECT_EQ(TemperatureCsvLine({k20240305T130709Z + 86400 * 300, -55}), "\"20241230T14:07:09\", -5.5\n");
  EXPECT_EQ(TemperatureCsvLine({0, 0}), "\"19700101T01:00:00\", 0.0\n");
}

TEST_F(CentralEuropeanTime, TheFileHoldsOneLinePerEntry) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.csv"));
  ASSERT_TRUE(WriteTemperatureCsv(path, {{k20240305T130709Z, 123}, {k20240305T130709Z + 1, -7}}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Values are tenths of a degree; -7 gives a whole part of 0, so the sign must not be lost.
  EXPECT_EQ(file.readAll(), QByteArray("\"20240305T14:07:09\", 12.3\n\"20240305T14:07:10\", -0.7\n"));
  EXPECT_FALSE(WriteTemperatureCsv(dir.filePath(QStringLiteral("missing/t.csv")), {{0, 1}}));
}

}  // namespace
}  // namespace kestrix::camera
