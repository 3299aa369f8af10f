// The undo steps the picture commands leave on a real view, each named as the
// language texts say, one table for every command whose dialog the view runs.
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "adjust_dialogs.h"
#include "imaging/dib_fixtures.h"
#include "modal_helper.h"
#include "picture_view_fixture.h"
#include "xlate.h"

namespace kestrix {
namespace {

// The format must take a string and then a double: "%s: %.1f" with 1.5 gives the translated text
// followed by ": 1.5". Text beyond 159 characters is cut off.
std::string Texts(const char* format, const char* key, double value) {
  char text[160];
  std::snprintf(text, sizeof text, format, xlate_string(key), value);
  return text;
}

class PictureStepNames : public PictureViewTest {};

// All cases run on one view, so the history grows by one step per case. Comparing the whole list
// each time also catches a doubled or a missing step.
TEST_F(PictureStepNames, TheAdjustmentDialogsNameTheirSteps) {
  struct Case {
    int command;
    std::function<void(CAdjustPreviewDlg&)> edit;
    std::string name;
  };
  // The index and the value are captured by copy, because the returned function outlives this
  // call.
  const auto slide = [](int index, int value) {
    return [index, value](CAdjustPreviewDlg& d) { d.Slider(index)->setValue(value); };
  };
  const Case cases[] = {
      {30889, slide(0, 50), xlate_string("ids_pdbcadj")},
      {30890, slide(1, 20), xlate_string("ids_pdcoloradj")},
      {30891, slide(2, -30), xlate_string("ids_pdhmsadj")},
      {30892, slide(0, 15), Texts("%s: %.1f", "ids_pdgammaadj", 1.5)},
  };
  Dib picture = fixtures::Blank(12, 8, 24);
  fixtures::Noise(picture, 31);
  CScopeView& v = Open(std::move(picture));
  std::vector<std::string> expected = {"Open"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bool seen = false;
    // Set up before the command runs, because the command blocks in the modal dialog. A dialog of
    // another type is rejected so that the test can't hang, and `seen` then stays false.
    WhenModalOpens([&](QDialog* d) {
      auto* dialog = qobject_cast<CAdjustPreviewDlg*>(d);
      if (!dialog) return d->reject();
      seen = true;
      c.edit(*dialog);
      dialog->accept();
    });
    ASSERT_TRUE(RunImageCommand(v, c.command));
    EXPECT_TRUE(seen);
    expected.push_back(c.name);
    EXPECT_EQ(StepNames(), expected);
  }
  // Position 0 is "Open" and the gamma case is the fourth, so its name is at 4. The literal text
  // also checks the translation, which the other names take from xlate_string.
  EXPECT_EQ(expected[4], "Gamma: 1.5");
}

}  // namespace
}  // namespace kestrix
