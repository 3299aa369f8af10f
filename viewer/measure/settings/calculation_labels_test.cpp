/*
 * Runs three calculations through the label builder, one for each kind of target: a user type, a
 * measurement type and a custom row. Captions are checked through Caption, which covers both the
 * custom column's name and the translated built-in titles. The same input without its columns, and
 * no input at all, cover the absent lists.
 */
#include "calculation_labels.h"

#include <gtest/gtest.h>

#include "xlate_qt.h"

namespace kestrix {
namespace {

TEST(CalculationLabels, NameTheirColumnAndSayWhatTheyApplyTo) {
  const CustomColumnList columns =
      std::vector<CustomColumnType>{{"col", QStringLiteral("Gap"), false}};
  const auto calculation = [](const char* guid, int32_t column, int32_t object_type,
                              const char* custom_column, const char* user_type, const char* row) {
    return CustomCalculation{.kind = ValueKind::kReal,
                             .guid = guid,
                             .code = "return 1",
                             .column = column,
                             .objectType = object_type,
                             .customColumn = custom_column,
                             .userType = user_type,
                             .customRow = row};
  };
  const CustomCalculationList calculations = std::vector<CustomCalculation>{
      calculation("of-pair", 0, kUserTypeObject, "col", "pair", ""),
      calculation("of-lines", 5, 5, "", "", ""),
      calculation("of-row", 16, kCustomRowObject, "", "", "total"),
  };
  const std::vector<CalculationLabel> labels = CalculationLabelsOf(calculations, columns);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].key, "of-pair");
  EXPECT_EQ(labels[0].presetKey, "pair");
  // The -1 is the label's untouched default, since a user type sets presetKey only.
  EXPECT_EQ(labels[0].measureType, -1);
  EXPECT_EQ(Caption(labels[0]), QStringLiteral("Gap"));

  EXPECT_EQ(labels[1].presetKey, "");
  EXPECT_EQ(labels[1].measureType, 5);
  // Guards the next comparison, which would also hold if the title were missing on both sides.
  ASSERT_FALSE(xlate_qstring("ids_sheet5").isEmpty());
  EXPECT_EQ(Caption(labels[1]), xlate_qstring("ids_sheet5"));

  EXPECT_EQ(labels[2].presetKey, "");
  EXPECT_EQ(labels[2].measureType, -1) << "a custom row's calculation labels no object";
  EXPECT_EQ(Caption(labels[2]), xlate_qstring("ids_radius"));

  // An absent list is accepted like an empty one.
  EXPECT_TRUE(CalculationLabelsOf(std::nullopt, columns).empty());
  // A custom column that is gone leaves the calculation without a caption.
  EXPECT_TRUE(Caption(CalculationLabelsOf(calculations, std::nullopt)[0]).isEmpty());
}

}  // namespace
}  // namespace kestrix
