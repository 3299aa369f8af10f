// The engine's recording settings: stored in the group "vgrab", read back clamped
// (the settings file is outside input), and the names they give recordings.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "record_settings.h"

namespace vgrab {
namespace {

// Gives each test a settings store of its own: the user-scope ini files go to a temporary folder
// that goes with the fixture, so neither the developer's settings nor an earlier test's values can
// reach a test.
class RecordSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so nothing is written when the folder
    // could not be made.
    ASSERT_TRUE(scratch.isValid());
    // The path counts only for QSettings objects created after this call, so it is set before a
    // test body opens its first one.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());
  }
  // Writes raw values as a hand-edited or damaged file would hold them.
  void Raw(const char* key, const QVariant& value) {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "vgrab-test", "record");
    s.setValue(QStringLiteral("vgrab/") + QLatin1String(key), value);
    s.sync();
  }
  QTemporaryDir scratch;
  const SettingsOwner owner{"vgrab-test", "record"};
};

// Every field gets a value other than its default; one forgotten in writing or reading would come
// back as the default and show.
TEST_F(RecordSettingsTest, RoundTripsThroughTheGroup) {
  RecordSettings s;
  s.container = RecordContainer::kMp4;
  s.codec = AviCodec::kUncompressed;
  s.quality = 42;
  s.bitrate_scale = 250;
  s.prefix = "Moon run";
  s.stamp_style = 2;
  s.folder = "/data/videos/ünïcode";
  s.time_limit = 120;
  s.frame_limit = 5000;
  WriteRecordSettings(owner, s);
  const RecordSettings r = ReadRecordSettings(owner);
  EXPECT_EQ(r.container, s.container);
  EXPECT_EQ(r.codec, s.codec);
  EXPECT_EQ(r.quality, 42);
  EXPECT_EQ(r.bitrate_scale, 250);
  EXPECT_EQ(r.prefix, "Moon run");
  EXPECT_EQ(r.stamp_style, 2);
  EXPECT_EQ(r.folder, s.folder);
  EXPECT_EQ(r.time_limit, 120);
  EXPECT_EQ(r.frame_limit, 5000);
  // Stored in the engine's group, beside its other values.
  QSettings q(QSettings::IniFormat, QSettings::UserScope, "vgrab-test", "record");
  // Reading the key itself catches a key renamed on both sides, which the round trip alone would
  // let pass.
  EXPECT_EQ(q.value("vgrab/recordquality").toInt(), 42);
}

TEST_F(RecordSettingsTest, AnEmptyOwnerReadsDefaultsAndStoresNothing) {
  RecordSettings low;
  low.quality = 7;
  WriteRecordSettings(SettingsOwner{}, low);
  const RecordSettings r = ReadRecordSettings(SettingsOwner{});
  EXPECT_EQ(r.quality, kDefaultQuality);
  EXPECT_EQ(r.container, RecordContainer::kAvi);
  EXPECT_TRUE(QDir(scratch.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// One row of the clamp table. The member pointer lets a single loop check different int32_t
// fields; container and codec are enums and are tested apart from it.
struct ClampCase {
  const char* key;
  QVariant stored;
  int32_t RecordSettings::*field;
  int32_t expected;
};

TEST_F(RecordSettingsTest, ValuesOutOfRangeReadBackClamped) {
  // Text that is no number gives the default, not the minimum. The 1 << 40 row needs a wide read:
  // cut to 32 bits first, it would be 0 and clamp to 10 instead of 1000.
  const ClampCase cases[] = {
      {"recordquality", 0, &RecordSettings::quality, kMinQuality},
      {"recordquality", 1000, &RecordSettings::quality, kMaxQuality},
      {"recordquality", "junk", &RecordSettings::quality, kDefaultQuality},
      {"recordbitrate", -5, &RecordSettings::bitrate_scale, kMinBitrateScale},
      {"recordbitrate", qlonglong(1) << 40, &RecordSettings::bitrate_scale, kMaxBitrateScale},
      {"recordstamp", 99, &RecordSettings::stamp_style, kStampStyles - 1},
      {"recordtimelimit", -1, &RecordSettings::time_limit, 0},
      {"recordtimelimit", 36001, &RecordSettings::time_limit, kMaxTimeLimit},
      {"recordframelimit", 2000000, &RecordSettings::frame_limit, kMaxFrameLimit},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
    Raw(c.key, c.stored);
    EXPECT_EQ(ReadRecordSettings(owner).*(c.field), c.expected);
  }
  // Enum values clamp to the nearest enumerator: 7 becomes 2 (kMp4) and -3 becomes 0 (kMjpeg).
  Raw("recordcontainer", 7);
  Raw("recordcodec", -3);
  EXPECT_EQ(ReadRecordSettings(owner).container, RecordContainer::kMp4);
  EXPECT_EQ(ReadRecordSettings(owner).codec, AviCodec::kMjpeg);
}

TEST_F(RecordSettingsTest, APrefixKeepsOnlySafeNameCharacters) {
  // Dots may not lead a prefix: without its slashes the first row is "....etcpasswd", and the
  // leading dots go too.
  const std::pair<const char*, const char*> cases[] = {
      {"../../etc/passwd", "etcpasswd"},
      {"a/b\\c:d*e?f", "abcdef"},
      {"..hidden", "hidden"},
      {"Jupiter 2026-05", "Jupiter 2026-05"},
  };
  for (const auto& [stored, expected] : cases) {
    Raw("recordprefix", stored);
    EXPECT_EQ(ReadRecordSettings(owner).prefix, expected) << stored;
  }
  Raw("recordprefix", QString(200, 'x'));
  EXPECT_EQ(ReadRecordSettings(owner).prefix.size(), kMaxPrefix);
}

TEST_F(RecordSettingsTest, NamesCarryThePrefixTheStampAndTheExtension) {
  // Names are stamped in local time, so the zone is pinned to make the expected texts hold on any
  // machine.
  qputenv("TZ", "UTC");
  const int64_t ms = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC).toMSecsSinceEpoch();
  const struct {
    int32_t style;
    const char* prefix;
    RecordContainer container;
    const char* name;
  } cases[] = {
      {0, "Video", RecordContainer::kAvi, "Video_20260304-050607.avi"},
      {1, "", RecordContainer::kSer, "20260304050607.ser"},
      {2, "Sun", RecordContainer::kMp4, "Sun_2026-03-04_05-06-07.mp4"},
      {3, "a", RecordContainer::kAvi, "a_20260304-050607-089.avi"},
  };
  // An empty prefix also drops the underscore, and the 89 ms show only in style 3, padded to 089.
  for (const auto& c : cases) {
    RecordSettings s;
    s.stamp_style = c.style;
    s.prefix = c.prefix;
    EXPECT_EQ(RecordFileName(s, ms, c.container), c.name);
  }
  RecordSettings chosen;
  chosen.folder = "/x/y";
  EXPECT_EQ(RecordFolder(chosen), "/x/y");
  EXPECT_FALSE(RecordFolder(RecordSettings{}).empty());
}

}  // namespace
}  // namespace vgrab
