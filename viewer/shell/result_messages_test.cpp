#include "result_messages.h"

#include <gtest/gtest.h>

#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(ResultMessages, FocusStackingOutcomes) {
  const QString file = "/data/a b.tif";
  struct Case {
    int code;
    QString text;
    std::optional<MessageIcon> icon;
  } cases[] = {
      {-3, xlate_qstring("ids_memory"), MessageIcon::Warning},
      {-4, xlate_qstring("ids_actioncanceld"), MessageIcon::Warning},
      {-8, xlate_qstring("ids_erropenfile") + ": " + file, MessageIcon::Information},
      {-9, xlate_qformat("ids_imagesizenotsame", file), std::nullopt},
      {-10, xlate_qstring("ids_watermarkdlg24bit"), MessageIcon::Information},
      {-11, xlate_qformat("ids_maxedf", 512), std::nullopt},
      {-1, xlate_qstring("ids_errgeneric"), MessageIcon::Warning},
      {-12, xlate_qstring("ids_errgeneric"), MessageIcon::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_FALSE(c.text.isEmpty());
    const auto box = FocusStackingOutcomeBox(c.code, file);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->icon, c.icon);
  }
  EXPECT_TRUE(FocusStackingOutcomeBox(-9, file)->text.contains(file));
  EXPECT_TRUE(FocusStackingOutcomeBox(-11, {})->text.contains("512"));
  EXPECT_FALSE(FocusStackingOutcomeBox(0, file));
  EXPECT_FALSE(FocusStackingOutcomeBox(7, file));
}

}  // namespace
}  // namespace kestrix
