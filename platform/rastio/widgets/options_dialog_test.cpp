#include "rastio/iopt.h"
#include "rastio/rastio.h"
#include "rastio/widgets/options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// One application for the program, offscreen, with its settings in a scratch folder.
QApplication& App() {
  static int argc = 1;
  static char name[] = "options_dialog_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const char* base = std::getenv("OSTREL_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "options_config";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

QString SettingsFile() {
  return QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + "/TestCompany/TestProduct.ini";
}

// Runs `act` on the dialog once it is shown modally.
void WhenShown(std::function<void(QDialog*)> act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(dialog);
  });
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    QFile::remove(SettingsFile());
    iopt_init("TestCompany", "TestProduct");
  }
  void TearDown() override { iopt_fini(); }
};

uint32_t U32At(const uint8_t* record, size_t at) {
  uint32_t v;
  std::memcpy(&v, record + at, 4);
  return v;
}

TEST_F(Options, DefaultsPerFormatSitAtTheirBytePlaces) {
  const uint8_t* jpeg = iopt_get_default(RASTIO_FMT_JPEG);
  EXPECT_EQ(U32At(jpeg, 0), RASTIO_FMT_JPEG);
  EXPECT_EQ(U32At(jpeg, 4), 90u);
  EXPECT_EQ(iopt_get_default(RASTIO_FMT_PNG)[8], 3);
  EXPECT_EQ(iopt_get_default(RASTIO_FMT_TIFF)[9], 1) << "LZW";
  const uint8_t* webp = iopt_get_default(RASTIO_FMT_WEBP);
  EXPECT_EQ(U32At(webp, 4), 90u);
  EXPECT_EQ(webp[11], 0);
  const uint8_t* bmp = iopt_get_default(RASTIO_FMT_BMP);
  EXPECT_EQ(U32At(bmp, 0), RASTIO_FMT_BMP);
  for (size_t i = 4; i < 32; ++i) EXPECT_EQ(bmp[i], 0) << i;

  ImageInfo tft{};
  iopt_apply_default(RASTIO_FMT_TFT, &tft);
  EXPECT_EQ(tft.FormatNumber(), RASTIO_FMT_TFT);
  EXPECT_EQ(tft.tftForm, 1u);
  EXPECT_EQ(tft.tftRatio, 100u);

  const struct {
    uint32_t format;
    int has;
  } dialogs[] = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {16, 1}, {17, 0}, {9, 0}};
  for (const auto& d : dialogs) EXPECT_EQ(iopt_bDlg(d.format), d.has) << d.format;
}

TEST_F(Options, JpegDialogShowsOneQualityFieldAndStoresItInMode1) {
  ImageInfo result{};
  WhenShown([](QDialog* d) {
    const auto spins = d->findChildren<QSpinBox*>();
    ASSERT_EQ(spins.size(), 1);
    EXPECT_EQ(spins[0]->objectName(), "quality");
    EXPECT_EQ(spins[0]->value(), 90);
    EXPECT_TRUE(d->findChildren<QComboBox*>().isEmpty());
    EXPECT_TRUE(d->findChildren<QCheckBox*>().isEmpty());
    spins[0]->setValue(42);
    d->accept();
  });
  ASSERT_EQ(iopt_Dlg(&result, RASTIO_FMT_JPEG, nullptr, 1), 1);
  EXPECT_EQ(result.FormatNumber(), RASTIO_FMT_JPEG);
  EXPECT_EQ(result.Quality(), 42u);
  EXPECT_EQ(U32At(iopt_get_default(RASTIO_FMT_JPEG), 4), 42u);

  // The stored value survives a restart of the store.
  iopt_fini();
  iopt_init("TestCompany", "TestProduct");
  EXPECT_EQ(U32At(iopt_get_default(RASTIO_FMT_JPEG), 4), 42u);
}

TEST_F(Options, Mode0EditsOneSaveAndLeavesTheDefaults) {
  ImageInfo result{};
  result.SetFormatNumber(RASTIO_FMT_WEBP);
  result.SetQuality(55);
  WhenShown([](QDialog* d) {
    auto* quality = d->findChild<QSpinBox*>("quality");
    auto* lossless = d->findChild<QCheckBox*>("lossless");
    ASSERT_TRUE(quality && lossless);
    EXPECT_EQ(quality->value(), 55) << "starts from the caller's record";
    lossless->setChecked(true);
    d->accept();
  });
  ASSERT_EQ(iopt_Dlg(&result, RASTIO_FMT_WEBP, nullptr, 0), 1);
  EXPECT_TRUE(result.WebpLossless());
  EXPECT_EQ(result.Quality(), 55u);
  EXPECT_EQ(iopt_get_default(RASTIO_FMT_WEBP)[11], 0) << "defaults untouched";
}

TEST_F(Options, CancelAndFormatsWithoutOptionsChangeNothing) {
  ImageInfo result{};
  result.SetQuality(7);
  WhenShown([](QDialog* d) {
    d->findChild<QComboBox*>("compression")->setCurrentIndex(2);
    d->reject();
  });
  EXPECT_EQ(iopt_Dlg(&result, RASTIO_FMT_TIFF, nullptr, 1), 0);
  EXPECT_EQ(result.Quality(), 7u);
  EXPECT_EQ(iopt_get_default(RASTIO_FMT_TIFF)[9], 1);
  EXPECT_EQ(iopt_Dlg(&result, RASTIO_FMT_BMP, nullptr, 1), 0);
  EXPECT_EQ(iopt_Dlg(nullptr, RASTIO_FMT_JPEG, nullptr, 1), 0);
}

TEST_F(Options, OutOfRangeStoredValuesKeepTheDefault) {
  iopt_fini();
  {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "TestCompany", "TestProduct");
    s.setValue("rastio/jpg/quality", 500);
    s.setValue("rastio/png/compression", 7);
  }
  iopt_init("TestCompany", "TestProduct");
  EXPECT_EQ(U32At(iopt_get_default(RASTIO_FMT_JPEG), 4), 90u);
  EXPECT_EQ(iopt_get_default(RASTIO_FMT_PNG)[8], 7);
}

}  // namespace
