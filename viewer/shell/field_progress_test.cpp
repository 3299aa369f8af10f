// The correction dialogs while the capture engine collects a dark or flat field, over
// a real engine handle: the progress text, then the field's commands exactly when the
// engine holds a field.
#include "field_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/engine_test_env.h"

namespace kestrix {
namespace {

class RecordingDialog : public CorrectionFieldDialog {
 public:
  void SetProgressText(const QString& text) override { calls.push_back("text '" + text.toStdString() + "'"); }
  void EnableFieldCommands(bool enable) override { calls.push_back(enable ? "enable" : "disable"); }
  std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

class FieldProgressTest : public vgrab::testing::EngineTest {};

TEST_F(FieldProgressTest, ProgressTextWhileCollectingThenCommandsFollowTheEnginesField) {
  vgrab::testing::Script script;
  HVgrab h = Start(script);
  RecordingDialog dark, flat;

  ShowFieldProgress(CorrectionField::kDark, &dark, false, h, 3, 10);
  EXPECT_EQ(dark.calls, Calls{"text '3 / 10'"});

  // Finished without a field: emptied and disabled.
  dark.calls.clear();
  ShowFieldProgress(CorrectionField::kDark, &dark, false, h, 0, 0);
  EXPECT_EQ(dark.calls, (Calls{"text ''", "disable"}));

  ASSERT_EQ(vgrab_dfc_once(h, 2), 0);
  Stream(3);
  ASSERT_TRUE(WaitUntil([&] { return vgrab_has_dfc(h) != 0; }));
  dark.calls.clear();
  ShowFieldProgress(CorrectionField::kDark, &dark, false, h, 0, 0);
  EXPECT_EQ(dark.calls, (Calls{"text ''", "enable"}));
  // The flat-field dialog asks about its own field, which the engine still lacks.
  ShowFieldProgress(CorrectionField::kFlat, &flat, false, h, 0, 0);
  EXPECT_EQ(flat.calls, (Calls{"text ''", "disable"}));
}

TEST_F(FieldProgressTest, AnOstrelCameraWithItsObjectOpenReportsItselfAndNothingIsShown) {
  vgrab::testing::Script script;
  HVgrab h = Start(script);
  RecordingDialog dialog;
  ShowFieldProgress(CorrectionField::kDark, &dialog, true, h, 3, 10);
  ShowFieldProgress(CorrectionField::kDark, &dialog, true, h, 0, 0);
  ShowFieldProgress(CorrectionField::kFlat, &dialog, true, h, 0, 0);
  EXPECT_TRUE(dialog.calls.empty());
  // No dialog open: nothing to show, nothing to crash on.
  ShowFieldProgress(CorrectionField::kFlat, nullptr, false, h, 0, 0);
}

}  // namespace
}  // namespace kestrix
