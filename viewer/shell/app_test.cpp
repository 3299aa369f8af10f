#include "app.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "branding_signer.h"
#include "profile_store.h"
#include "xlate.h"

namespace kestrix {
namespace {

// A program folder with its data folder beside it, a branding file signed by a test
// key, and the machine settings naming that key.
class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { key_ = GenerateBrandingKey(1024); }
  static void TearDownTestSuite() { key_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("bin"));
    QDir(dir_.path()).mkpath(QStringLiteral("share/kestrix/xlate"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_SHELL_XLATE_DIR "/en.json"),
                            dir_.filePath(QStringLiteral("share/kestrix/xlate/en.json"))));
    qunsetenv("KESTRIX_DATA_DIR");
    system_.WriteProfileString("SYSTEM", "BrandingPublicKey", ToHex(PublicKeyRecord(key_.get())));
    env_.program_dir = dir_.filePath(QStringLiteral("bin"));
    env_.open_profile = [this](const QString& company, const QString& product) {
      opened_as_ = company + QLatin1Char('/') + product;
      return &profile_;
    };
    env_.system = &system_;
    env_.physical_memory_mib = 8192;
    env_.locale = QLocale(QLocale::German, QLocale::Germany);
  }
  void TearDown() override { xlate_init(KX_SHELL_XLATE_DIR, "en"); }

  void WriteBranding(const QByteArray& root_attributes, const QByteArray& body = {}) {
    const QByteArray xml = "<kestrix version=\"2\" " + root_attributes + "><oem ostrel=\"" KX_SDK_DIR
                           "/libostrel.so\" varnix=\"" KX_SDK_DIR "/libvarnix.so\"/>" + body +
                           "</kestrix>";
    const auto file = SignBrandingBytes(key_.get(), std::vector<uint8_t>(xml.begin(), xml.end()));
    QFile f(dir_.filePath(QStringLiteral("share/kestrix/kestrix.exml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  }

  static inline PrivateKey key_;
  QTemporaryDir dir_;
  MemoryProfileStore profile_;
  MemoryProfileStore system_;
  AppEnvironment env_;
  AppState state_;
  QString opened_as_;
};

TEST_F(StartupTest, MissingBrandingEndsWithCodeOneAndNothingElseRuns) {
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_FALSE(r.proceed);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "The exml file is missing.");
  EXPECT_TRUE(opened_as_.isEmpty());
  EXPECT_FALSE(state_.ostrel.has_value());
  EXPECT_TRUE(state_.texts.empty());
  EXPECT_EQ(state_.main_frame, nullptr);
}

TEST_F(StartupTest, BrandingSignedWithAnotherKeyIsCorrupted) {
  WriteBranding("");
  system_.WriteProfileString("SYSTEM", "BrandingPublicKey",
                             ToHex(PublicKeyRecord(GenerateBrandingKey(1024).get())));
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "The exml file is corrupted.");
}

TEST_F(StartupTest, StandardEditionStarts) {
  WriteBranding("", "<title><t lang=\"de\" val=\"41004200\"/></title>");
  const StartupResult r = RunStartup(env_, &state_);
  ASSERT_TRUE(r.proceed) << r.message.toStdString();
  ASSERT_NE(state_.main_frame, nullptr);
  EXPECT_EQ(state_.main_frame->windowTitle(), "Kestrix");
  EXPECT_EQ(state_.main_frame->IdlePaneText(), "Kestrix");
  EXPECT_EQ(state_.main_frame->size(), QSize(kDefaultWidth, kDefaultHeight));
  EXPECT_EQ(state_.decimal_separator, QLatin1Char(','));
  EXPECT_EQ(state_.image_memory_budget, uint64_t(2) << 30);
  ASSERT_EQ(state_.texts.size(), 29u);
  for (size_t i = 0; i < state_.texts.size(); ++i)
    EXPECT_FALSE(state_.texts[i].isEmpty()) << kProcessTexts[i];
  EXPECT_EQ(state_.texts[0], QString::fromUtf8(xlate_string("ids_mul")));
  EXPECT_EQ(state_.file_formats.front().extension, "raw");
  EXPECT_NE(state_.ostrel->Entry("deBayerV2"), nullptr);
  EXPECT_EQ(state_.ui_style, 0);
  EXPECT_EQ(opened_as_, "Halvane/Kestrix");
}

TEST_F(StartupTest, AstronomyEdition) {
  WriteBranding("ascom=\"1\"", "<title><t lang=\"en\" val=\"41004200\"/></title>");
  const StartupResult r = RunStartup(env_, &state_);
  ASSERT_TRUE(r.proceed) << r.message.toStdString();
  EXPECT_EQ(state_.main_frame->windowTitle(), "AB");
  EXPECT_EQ(state_.branding.product, "Nightdeck");
  EXPECT_EQ(state_.ui_style, 4);
  EXPECT_EQ(profile_.GetProfileInt("Settings", "UIStyle", -1), 4);
  EXPECT_FALSE(state_.branding.gige);
  EXPECT_EQ(state_.file_formats.front().extension, "ser");
  EXPECT_EQ(opened_as_, "Halvane/Nightdeck");  // the settings follow the branding's names
}

TEST_F(StartupTest, MissingCameraLibraryEndsWithItsName) {
  const QByteArray xml =
      "<kestrix version=\"2\"><oem ostrel=\"" KX_SDK_DIR "/libostrel.so\" varnix=\"libnone\"/></kestrix>";
  const auto file = SignBrandingBytes(key_.get(), std::vector<uint8_t>(xml.begin(), xml.end()));
  QFile f(dir_.filePath(QStringLiteral("share/kestrix/kestrix.exml")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  f.close();
  const StartupResult r = RunStartup(env_, &state_);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.message, "libnone.so is missing.");
  EXPECT_EQ(state_.main_frame, nullptr);
}

TEST_F(StartupTest, ShutdownWritesBackAndRemovesThisInstancesTemporaryFolder) {
  WriteBranding("");
  QTemporaryDir temp;
  env_.temp_root = temp.path();
  ASSERT_TRUE(RunStartup(env_, &state_).proceed);
  ASSERT_NE(state_.temp_folder, nullptr);
  const QString own = state_.temp_folder->Path();
  EXPECT_TRUE(own.startsWith(temp.path() + QStringLiteral("/Kestrix/")));
  InstanceTempFolder other(temp.path(), QStringLiteral("Kestrix"));
  state_.settings.default_ext = "png";
  state_.settings.filename_format = 3;
  state_.file_formats.front().browse = 0;
  RunShutdown(&state_);
  EXPECT_FALSE(QDir(own).exists());
  EXPECT_TRUE(QDir(other.Path()).exists());
  EXPECT_EQ(profile_.GetProfileString("titleext", "ext", ""), "png");
  EXPECT_EQ(profile_.GetProfileInt("Auto", "filenameFormat", -1), 3);
  EXPECT_EQ(profile_.GetProfileInt("filefmt", "raw", -1), 0);
}

TEST_F(StartupTest, DataFolderFromTheEnvironmentWins) {
  WriteBranding("");
  QTemporaryDir other;
  qputenv("KESTRIX_DATA_DIR", other.path().toLocal8Bit());
  const StartupResult r = RunStartup(env_, &state_);
  qunsetenv("KESTRIX_DATA_DIR");
  EXPECT_EQ(r.message, "The exml file is missing.");
}

}  // namespace
}  // namespace kestrix
