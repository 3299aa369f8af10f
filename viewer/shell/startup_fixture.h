#pragma once
// The program's start-up under test: a program folder with its data folder beside
// it, the program's library folder holding the built camera libraries, and a branding
// file signed by a test key pair that the program is given.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

#include "app.h"
#include "branding_signer.h"
#include "profile_store.h"
#include "win/clock.h"
#include "xlate.h"

namespace kestrix {

class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { keys_ = GenerateBrandingKeys(1024); }
  static void TearDownTestSuite() { keys_ = {}; }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath(QStringLiteral("bin"));
    QDir(dir_.path()).mkpath(QStringLiteral("lib"));
    for (const char* library : {"libostrel.so", "libvarnix.so"})
      ASSERT_TRUE(QFile::link(QString::fromUtf8(KX_SDK_DIR) + QLatin1Char('/') + QLatin1String(library),
                              dir_.filePath(QStringLiteral("lib/")) + QLatin1String(library)));
    QDir(dir_.path()).mkpath(QStringLiteral("share/kestrix/xlate"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KX_SHELL_XLATE_DIR) + QStringLiteral("/en.json"),
                            dir_.filePath(QStringLiteral("share/kestrix/xlate/en.json"))));
    qunsetenv("KESTRIX_DATA_DIR");
    env_.program_dir = dir_.filePath(QStringLiteral("bin"));
    env_.open_profile = [this](const QString& company, const QString& product) {
      opened_as_ = company + QLatin1Char('/') + product;
      return &profile_;
    };
    env_.system = &system_;
    env_.branding_keys = PublicBrandingKeys(keys_);
    env_.physical_memory_mib = 8192;
    env_.data_home = dir_.filePath(QStringLiteral("data"));
    env_.locale = QLocale(QLocale::German, QLocale::Germany);
  }
  void TearDown() override { xlate_init(KX_SHELL_XLATE_DIR, "en"); }

  void WriteBranding(const QByteArray& root_attributes, const QByteArray& body = {}) {
    const QByteArray xml = "<kestrix version=\"2\" " + root_attributes +
                           "><oem ostrel=\"libostrel.so\" varnix=\"libvarnix.so\"/>" + body + "</kestrix>";
    WriteSignedBranding(xml);
  }

  void WriteSignedBranding(const QByteArray& xml) {
    const auto file = SignBrandingFile(keys_, std::vector<uint8_t>(xml.begin(), xml.end()));
    QFile f(dir_.filePath(QStringLiteral("share/kestrix/kestrix.exml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()));
  }

  // Runs the event loop until `ready` answers true, a minute at most (a started camera
  // delivers its frames on its own threads); answers `ready` at the end.
  static bool WaitFor(const std::function<bool()>& ready) {
    const uint64_t until = win::SteadyMs() + 60000;
    while (!ready() && win::SteadyMs() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      win::SleepMs(2);
    }
    return ready();
  }

  // A branding whose sibling library cannot be found: start-up ends after the branding.
  void WriteBrandingWithMissingLibrary() {
    WriteSignedBranding("<kestrix version=\"2\"><oem ostrel=\"libostrel.so\" varnix=\"libnone\"/></kestrix>");
  }

  static inline BrandingSigningKeys keys_;
  QTemporaryDir dir_;
  MemoryProfileStore profile_;
  MemoryProfileStore system_;
  AppEnvironment env_;
  AppState state_;
  QString opened_as_;
};

}  // namespace kestrix
