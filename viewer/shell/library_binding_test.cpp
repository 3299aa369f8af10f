#include "library_binding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace kestrix {
namespace {

QString Lib(const char* name) { return QString::fromUtf8(KX_TEST_LIB_DIR) + QStringLiteral("/lib%1.so").arg(name); }

TEST(LibraryBinding, DefaultAeTargetAndAfSteps) {
  struct Case {
    const char* library;
    int ae_target;
    int af_steps;
  } cases[] = {
      {"kx_fakecam_noae", 500, 5},       // neither function; DllAfStep absent
      {"kx_fakecam_failae", 500, 5},     // negative HRESULT; DllAfStep answers 0
      {"kx_fakecam_good", 321, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    QString message;
    const auto b = BindOstrel(Lib(c.library), &message);
    ASSERT_TRUE(b.has_value()) << message.toStdString();
    EXPECT_EQ(b->default_ae_target, c.ae_target);
    EXPECT_EQ(b->af_step_count, c.af_steps);
    EXPECT_NE(b->Entry("Open"), nullptr);
    EXPECT_EQ(b->Entry("EnumV2"), nullptr);
    EXPECT_TRUE(message.isEmpty());
  }
}

TEST(LibraryBinding, MissingLibraryOrPrefixIsMissing) {
  QString message;
  EXPECT_FALSE(BindVarnix(QStringLiteral("libvarnix-none.so"), &message));
  EXPECT_EQ(message, "libvarnix-none.so is missing.");
  const QString no_prefix = Lib("kx_fakecam_noprefix");
  EXPECT_FALSE(BindOstrel(no_prefix, &message));
  EXPECT_EQ(message, no_prefix + " is missing.");
}

TEST(LibraryBinding, BareNamesAreLookedForInTheProgramsFolders) {
  // A program in <build>/viewer finds <build>/sdk/libostrel.so by its bare name.
  const QStringList dirs = ProgramLibraryDirs(QString::fromUtf8(KX_SDK_DIR) + QStringLiteral("/../viewer"));
  EXPECT_TRUE(dirs.contains(QDir::cleanPath(KX_SDK_DIR)));
  QString message;
  EXPECT_TRUE(BindOstrel(QStringLiteral("libostrel.so"), &message, dirs).has_value())
      << message.toStdString();
  EXPECT_FALSE(BindOstrel(QStringLiteral("libnone.so"), &message, dirs).has_value());
  EXPECT_EQ(message, "libnone.so is missing.");
}

// A name with a folder that is not absolute would be found from the current folder
// (another user's, a download folder): refused before anything is loaded, whatever lies
// there.
TEST(LibraryBinding, RelativeNamesWithAFolderAreRefused) {
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(KX_TEST_LIB_DIR)));
  const QString fake = QFileInfo(Lib("kx_fakecam_good")).fileName();
  ASSERT_TRUE(QFileInfo::exists(fake));
  for (const QString& name : {QStringLiteral("./") + fake, QStringLiteral("../shell/") + fake,
                              QDir(QString::fromUtf8(KX_TEST_LIB_DIR)).dirName() + QLatin1Char('/') + fake}) {
    SCOPED_TRACE(name.toStdString());
    QString message;
    EXPECT_FALSE(BindOstrel(name, &message, {QString::fromUtf8(KX_TEST_LIB_DIR)}).has_value());
    EXPECT_EQ(message, name + " is missing.");
  }
  ASSERT_TRUE(QDir::setCurrent(QString::fromUtf8(KX_TEST_LIB_DIR) + QStringLiteral("/..")));
  QString message;
  EXPECT_FALSE(BindOstrel(QStringLiteral("shell/") + fake, &message).has_value());
  QDir::setCurrent(before);
  // The same library by its absolute path, as the program's own callers give it.
  EXPECT_TRUE(BindOstrel(Lib("kx_fakecam_good"), &message).has_value()) << message.toStdString();
}

TEST(LibraryBinding, RealLibraries) {
  QString message;
  const auto ostrel = BindOstrel(QString::fromUtf8(KX_SDK_DIR) + QStringLiteral("/libostrel.so"), &message);
  ASSERT_TRUE(ostrel.has_value()) << message.toStdString();
  EXPECT_EQ(ostrel->library.prefix, "Ostrel");
  EXPECT_EQ(ostrel->Entry("deBayerV2"), ostrel->library.Plain("Ostrel_deBayerV2"));
  EXPECT_NE(ostrel->Entry("deBayerV2"), nullptr);
  EXPECT_EQ(ostrel->library.Plain("DllGigeWrite"), nullptr);
  EXPECT_EQ(ostrel->library.Plain("DllGigeRead"), nullptr);
  const auto varnix = BindVarnix(QString::fromUtf8(KX_SDK_DIR) + QStringLiteral("/libvarnix.so"), &message);
  ASSERT_TRUE(varnix.has_value());
  EXPECT_NE(varnix->Entry("PriFlag"), nullptr);
  EXPECT_NE(varnix->Entry("Open"), nullptr);

  // The branding's "rtpoverrtsp" reaches bit 0 of the library's flag word, and only it.
  using PriFlag = uint32_t (*)(uint32_t, uint32_t);
  auto* pri_flag = reinterpret_cast<PriFlag>(varnix->Entry("PriFlag"));
  pri_flag(0x20, 0x21);  // factory mode on, RTP over RTSP off
  for (const bool on : {true, false, true}) {
    EXPECT_TRUE(ApplyRtpOverRtsp(*varnix, on));
    EXPECT_EQ(pri_flag(0, 0), on ? 0x21u : 0x20u);
  }
  pri_flag(0, 0x21);
  EXPECT_FALSE(ApplyRtpOverRtsp(VarnixBinding{}, true));
}

}  // namespace
}  // namespace kestrix
