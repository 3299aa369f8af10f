/*
 * Passes or fails a test by comparing a picture pixel by pixel with the stored PNG of the given
 * name. Both sides are brought to 32-bit ARGB first, so a difference in storage format alone does
 * not count. In update mode the picture is saved and reported as a success without any comparison.
 */
#pragma once
// Test helper: compares a picture with a small PNG kept beside the tests
// (testdata/golden). KX_UPDATE_GOLDENS=1 rewrites the PNG instead; review the
// change in the diff.
#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

inline ::testing::AssertionResult MatchesGolden(const QImage& picture, const char* name) {
  const QString path = QString::fromUtf8(KX_GOLDEN_DIR) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
  const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
  if (qEnvironmentVariableIntValue("KX_UPDATE_GOLDENS") == 1) {
    QDir().mkpath(QString::fromUtf8(KX_GOLDEN_DIR));
    if (!actual.save(path)) return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    return ::testing::AssertionSuccess();
  }
  QImage golden;
  if (!golden.load(path))
    return ::testing::AssertionFailure() << "no golden " << path.toStdString()
                                         << " (run once with KX_UPDATE_GOLDENS=1 and review it)";
  golden = golden.convertToFormat(QImage::Format_ARGB32);
  // The sizes must agree first, because the loop reads both pictures at the golden's coordinates.
  if (golden.size() != actual.size())
    return ::testing::AssertionFailure() << name << ": size differs from the golden";
  for (int y = 0; y < golden.height(); ++y)
    for (int x = 0; x < golden.width(); ++x)
      if (golden.pixel(x, y) != actual.pixel(x, y))
        return ::testing::AssertionFailure() << name << ": first difference at " << x << "," << y;
  return ::testing::AssertionSuccess();
}
