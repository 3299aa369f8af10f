#include "view/overlay_resources.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(OverlayResources, TheApplicationFontAndItsBoldFormMadeOnce) {
  const QFont application = QApplication::font();
  const OverlayResources& r = TheOverlayResources();
  EXPECT_EQ(r.standardFont, application);
  EXPECT_FALSE(r.standardFont.bold());
  EXPECT_TRUE(r.secondFont.bold());
  EXPECT_EQ(r.secondFont.family(), application.family());
  EXPECT_EQ(r.secondFont.pointSizeF(), application.pointSizeF());

  // A later change of the application's font leaves the made fonts as they were.
  QApplication::setFont(QFont(application.family(), application.pointSize() + 5));
  const OverlayResources& again = TheOverlayResources();
  EXPECT_EQ(&again, &r);
  EXPECT_EQ(again.standardFont, application);
  QApplication::setFont(application);
}

}  // namespace
}  // namespace kestrix
