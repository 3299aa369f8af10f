// The picture commands' common frame on a real image view: the opening step, the
// enabling table, the dialog hook with previews that cancel or confirm, and the
// refusals that leave the picture and its history alone (offscreen).
#include "view/command_frame.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "foundation/processing_hooks.h"
#include "foundation/profile_store.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_tone.h"
#include "view/scope_view.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

Dib Deep48(int width, int height) {
  Dib dib = fixtures::Blank(width, height, 48);
  fixtures::Noise(dib, 7);
  return dib;
}

// Depths up to 8 bits draw through a colour table, so they get the ramp before the pixels are
// filled with noise.
Dib Noisy(int width, int height, int bits) {
  Dib dib = fixtures::Blank(width, height, bits);
  if (bits <= 8) fixtures::GreyRamp(dib);
  fixtures::Noise(dib, 3);
  return dib;
}

// Gives the view a real undo store, an in-memory profile and no picture dialogs; a test that needs
// dialogs installs its own run hook. One view is open at a time, and the history helpers look at
// that one.
class CommandFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheUndoStore(&store);
    services.profile = &profile;
    // The picture dialogs' entries as start-up installs them.
    ProcessingHooks hooks;
    // A dialog that cancels goes back through this hook. It is wired to the same undo store that
    // the view's opening snapshot goes to, so the two work together as in the program.
    hooks.revertToCurrentUndoStep = [](void* view) { return RevertToCurrentUndoStep(view); };
    hooks.pushUndoStep = [](void* view, const std::string& name, const Dib& picture) {
      return PushUndoStep(view, name, &picture, kUndoSnapshot, 0);
    };
    InstallProcessingHooks(std::move(hooks));
  }
  void TearDown() override {
    // The view goes first, while the hooks and the undo store are still installed. The global
    // store pointer is cleared last because it points at a member of this fixture.
    view.reset();
    InstallProcessingHooks({});
    SetTheUndoStore(nullptr);
  }
  CScopeView& Open(Dib picture, unsigned kind = kImageKind) {
    // Replaces the view opened before, so references from an earlier Open must not be used after
    // this call.
    view = std::make_unique<CScopeView>(nullptr, kind, &services);
    view->resize(200, 150);
    view->AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Test"), false, 0);
    return *view;
  }
  const UndoHistory& History() { return store.FindUndoHistory(view.get()); }
  std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const UndoStep& s : History().steps) names.push_back(s.name);
    return names;
  }
  // A dialog that confirms without touching the picture, giving `value` back.
  void ConfirmingDialogs(int value) {
    // The picture argument is ignored, so whatever changes afterwards is the work of the row's own
    // operation. The value is captured by copy and given back for every dialog id.
    services.pictureDialogs.run = [this, value](int id, CScopeView*, Dib&, const std::function<void(CScopeView*)>&,
                                                int& v) {
      shown.push_back(id);
      v = value;
      return true;
    };
  }
  UndoStore store;
  MemoryProfileStore profile;
  ViewServices services{.imageInterp = 0};
  std::unique_ptr<CScopeView> view;
  std::vector<int> shown;
};

TEST_F(CommandFrame, TheFirstChangeKeepsThePictureAsOpenedForUndo) {
  CScopeView& v = Open(Noisy(9, 5, 24));
  const std::vector<uint8_t> opened = fixtures::Pixels(v.Picture());
  ASSERT_EQ(History().steps.size(), 1u);
  EXPECT_TRUE(History().steps[0].data.empty()) << "the opening step carries no picture yet";
  // Attaching the picture may leave the flag set, so it is cleared to make sure that the command
  // is what sets it below.
  v.SetModified(false);

  ASSERT_TRUE(RunImageCommand(v, 30895));  // Invert
  EXPECT_NE(fixtures::Pixels(v.Picture()), opened);
  ASSERT_EQ(StepNames(), (std::vector<std::string>{"Open", "Invert"}));
  EXPECT_EQ(fixtures::Pixels(History().steps[0].data), opened);
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified);

  // A second change leaves the opening step as it is.
  const uint8_t* first = History().steps[0].data.data();
  ASSERT_TRUE(RunImageCommand(v, 30900));  // Flip Horizontal
  EXPECT_EQ(History().steps[0].data.data(), first);
  EXPECT_EQ(fixtures::Pixels(History().steps[0].data), opened);
  ASSERT_EQ(History().steps.size(), 3u);

  // One undo for the flip and one for the inversion lead back to the opening step, which can
  // restore the picture because the first change filled it.
  store.Undo();
  store.Undo();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), opened);
}

TEST_F(CommandFrame, DeepPicturesDisableTheCommandsThatCannotTakeThem) {
  // Without a run hook the dialog commands would be off for that reason, and the lists below would
  // no longer test the picture's depth.
  ConfirmingDialogs(1);
  CScopeView& v = Open(Deep48(6, 4));
  const std::set<int> refused = {30890, 30891, 30884, 30894, 30908, 30906, 30896,
                                 30897, 30898, 30899, 30885, 30886, 30905};
  const std::set<int> available = {30889, 30892, 30893, 30895, 30900, 30901, 30883, 30882, 30903, 30910};
  for (const ImageCommandRow& row : ImageCommandRows()) {
    // A sum of exactly 1 also rejects an id that stands in both lists, and it forces a new table
    // row to be placed in one of them.
    ASSERT_TRUE(refused.count(row.id) + available.count(row.id) == 1) << row.id << " is in neither list";
    EXPECT_EQ(ImageCommandEnabled(v, row.id), std::optional<bool>(available.count(row.id) == 1)) << row.id;
  }
  // Invoked anyway (a key, a button) they do nothing at all.
  v.SetModified(false);
  // Noise rather than an even fill, so that a turn or a flip that ran by mistake would show in the
  // bytes.
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  for (const int id : refused) {
    EXPECT_TRUE(RunImageCommand(v, id));
    EXPECT_EQ(fixtures::Pixels(v.Picture()), before) << id;
  }
  EXPECT_TRUE(shown.empty()) << "no dialog was shown";
  // Still the opening step alone: a refused command leaves before the snapshot and the undo step.
  EXPECT_EQ(History().steps.size(), 1u);
  EXPECT_FALSE(v.Flags() & CScopeView::kPictureModified);
  // An id outside the table gives the empty answer and a false run, unlike the refused commands
  // above, which are known and return true.
  EXPECT_EQ(ImageCommandEnabled(v, 30000), std::nullopt);
  EXPECT_FALSE(RunImageCommand(v, 30000));
}

TEST_F(CommandFrame, PictureFormsTheFilterSheetGreyScaleAndPseudoColourTake) {
  ConfirmingDialogs(0);
  struct Case {
    int bits;
    bool filters, pseudo;
  };
  // 1 and 4 bits separate the two rules: pseudo colour takes them and the filter sheet does not.
  // 32 and 48 bits do the same from above.
  for (const Case c : {Case{1, false, true}, Case{4, false, true}, Case{8, true, true}, Case{24, true, true},
                       Case{32, false, true}, Case{48, false, true}}) {
    CScopeView& v = Open(Noisy(5, 3, c.bits));
    EXPECT_EQ(ImageCommandEnabled(v, 30905), c.filters) << c.bits;
    EXPECT_EQ(ImageCommandEnabled(v, 30910), c.pseudo) << c.bits;
  }
  // Gray Scale: a grey table has nothing to change; one coloured entry makes it a colour picture.
  CScopeView& grey = Open(fixtures::Grey8Filled(4, 4, 9));
  EXPECT_EQ(ImageCommandEnabled(grey, 30883), false);
  EXPECT_TRUE(RunImageCommand(grey, 30883));
  EXPECT_EQ(History().steps.size(), 1u);
  Dib tinted = fixtures::Grey8Filled(4, 4, 9);
  // Entry 9 is the one the pixels use; the other entries stay grey, so a single colour decides the
  // rule.
  fixtures::SetColour(tinted, 9, 0, 0, 200);
  CScopeView& colour = Open(std::move(tinted));
  EXPECT_EQ(ImageCommandEnabled(colour, 30883), true);
  ASSERT_TRUE(RunImageCommand(colour, 30883));
  EXPECT_EQ(StepNames().back(), "Grey scale");
}

TEST_F(CommandFrame, SerViewsSegmentationAndCountingWindowsDisableEveryCommand) {
  ConfirmingDialogs(1);
  // Any value but 0 will do, since the test reads a non-zero Segmentation() as one that is
  // running.
  services.counting.segmentationInit = [](const Dib&) { return int64_t(5); };
  ManualCount manual;
  bool autoCount = false, manualCount = false;
  // Both hooks read their flag by reference, so the states can be switched while the same view
  // stays open.
  services.counting.autoCountAttached = [&](const CScopeView*) { return autoCount; };
  services.mouseCounting.manual = [&](const CScopeView*) { return manualCount ? &manual : nullptr; };
  const auto allOff = [](const CScopeView& v) {
    // An empty answer counts as a failure here: the commands must be known and off.
    for (const ImageCommandRow& row : ImageCommandRows())
      if (ImageCommandEnabled(v, row.id) != std::optional<bool>(false)) return false;
    return true;
  };
  CScopeView& ser = Open(Noisy(5, 3, 24), kSerKind);
  EXPECT_TRUE(allOff(ser));
  CScopeView& v = Open(Noisy(5, 3, 24));
  // Shows that this view has commands on to begin with, so that the states below are what turns
  // them off.
  EXPECT_FALSE(allOff(v));
  v.BeginSegmentation();
  ASSERT_NE(v.Segmentation(), 0);
  EXPECT_TRUE(allOff(v));
  v.EndSegmentation();
  autoCount = true;
  EXPECT_TRUE(allOff(v));
  // Cleared before the next state is set, so that each one is shown to be enough by itself.
  autoCount = false;
  manualCount = true;
  EXPECT_TRUE(allOff(v));
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  EXPECT_TRUE(RunImageCommand(v, 30895));
  EXPECT_EQ(fixtures::Pixels(v.Picture()), before);
}

TEST_F(CommandFrame, AutoFractionsUseStoredIntegersOnly) {
  CScopeView& v = Open(Noisy(5, 3, 24));
  EXPECT_EQ(AdjustFractions(v, false), std::make_pair(0.005, 0.995));
  // The entry written as a string is not taken as an integer, so low_level stays at 50 and gives
  // 0.005, not 0.003.
  profile.WriteProfileString("Adjust", "low_level", "30");
  profile.WriteProfileInt("Adjust", "high_level", 200);
  profile.WriteProfileInt("Adjust", "low_contrast", 0);
  // The pair is compared exactly, so the expected value is written as the same subtraction that
  // the code makes: 200 / 10000 is 0.02.
  EXPECT_EQ(AdjustFractions(v, false), std::make_pair(0.005, 1 - 0.02));
  // A stored 0 is kept as 0, while high_contrast, which was not written, falls back to 50 and
  // gives 0.995.
  EXPECT_EQ(AdjustFractions(v, true), std::make_pair(0.0, 0.995));
}

// 32 bits is not deep colour, so the command is on and its dialog appears, but there is neither a
// palette nor a 24-bit picture to extract from. The run has to end at the failed operation.
TEST_F(CommandFrame, AnExtractionThatCannotConvertRecordsNothing) {
  ConfirmingDialogs(2);
  CScopeView& v = Open(Noisy(5, 3, 32));
  int repaints = 0;
  services.measurement.pictureChanged = [&](CScopeView*) { ++repaints; };
  ASSERT_EQ(ImageCommandEnabled(v, 30894), true);
  v.SetModified(false);
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  ASSERT_TRUE(RunImageCommand(v, 30894));
  EXPECT_EQ(shown, std::vector<int>{529});
  EXPECT_EQ(fixtures::Pixels(v.Picture()), before);
  EXPECT_EQ(History().steps.size(), 1u);
  EXPECT_EQ(repaints, 0) << "no refresh";
  EXPECT_FALSE(v.Flags() & CScopeView::kPictureModified);
  // A 24-bit picture becomes the 8-bit picture of the chosen channel.
  CScopeView& rgb = Open(fixtures::Rgb24Filled(5, 3, 10, 20, 30));
  ASSERT_TRUE(RunImageCommand(rgb, 30894));
  EXPECT_EQ(rgb.Picture().bitCount(), 8);
  // The dialog chose channel 2, so the pixels hold the green value 20 out of 10, 20, 30.
  EXPECT_EQ(fixtures::Index(rgb.Picture(), 2, 1), 20u);
  EXPECT_EQ(StepNames().back(), "Extract colour: Green");
}

// Each row's update rule and step name, as the user sees them.
TEST_F(CommandFrame, EveryRowEnablesAndNamesItsStepAsTabled) {
  struct Expect {
    const char* step;  // nullptr: the dialog names its own step
    int dialog;
  };
  const std::map<int, Expect> expected = {
      {30889, {"Brightness/contrast", 519}}, {30890, {"Colour adjustment", 527}},
      {30891, {"Highlights, midtones and shadows", 509}}, {30892, {"Gamma: 1.3", 508}},
      {30884, {nullptr, 112}}, {30893, {"Filter colour: Blue", 529}}, {30894, {"Extract colour: Blue", 529}},
      {30895, {"Invert", 0}}, {30900, {"Flip horizontal", 0}}, {30901, {"Flip vertical", 0}},
      {30883, {"Grey scale", 0}}, {30882, {nullptr, 530}}, {30908, {nullptr, 150}}, {30906, {nullptr, 137}},
      {30903, {nullptr, 482}}, {30896, {"Rotation: 90\u00b0", 0}}, {30897, {"Rotation: 180\u00b0", 0}},
      {30898, {"Rotation: 270\u00b0", 0}}, {30899, {nullptr, 525}}, {30910, {"Pseudo colour", 507}},
      {30905, {nullptr, 30905}}, {30885, {"Auto level", 0}}, {30886, {"Auto contrast", 0}},
  };
  // Equal sizes together with at(), which throws for a missing id, make the table and this map
  // cover the same commands.
  ASSERT_EQ(ImageCommandRows().size(), expected.size());
  ConfirmingDialogs(3);
  services.pictureDialogs.run = [this](int id, CScopeView*, Dib&, const std::function<void(CScopeView*)>&, int& v) {
    shown.push_back(id);
    // The gamma dialog answers in tenths, so 13 must read 1.3. The colour choice gets 3 for blue,
    // and the sheet gets 0, because a 1 left in the value asks for a refresh.
    v = id == 508 ? 13 : id == kFilterSheetDialog ? 0 : 3;
    return true;
  };
  for (const ImageCommandRow& row : ImageCommandRows()) {
    SCOPED_TRACE(row.id);
    const Expect& e = expected.at(row.id);
    shown.clear();
    // A 24-bit noise picture meets every update rule at once: editable, not deep, coloured, and in
    // both lists of depths.
    CScopeView& v = Open(Noisy(8, 6, 24));
    ASSERT_EQ(ImageCommandEnabled(v, row.id), true);
    ASSERT_TRUE(RunImageCommand(v, row.id));
    EXPECT_EQ(shown, e.dialog ? std::vector<int>{e.dialog} : std::vector<int>{});
    if (e.step) {
      EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", e.step}));
    } else {
      // The one step is the opening one. These dialogs would record through the processing hooks,
      // which the replacement here does not do.
      EXPECT_EQ(History().steps.size(), 1u) << "the view records nothing itself";
    }
  }
}

TEST_F(CommandFrame, WithoutTheDialogsTheirCommandsAreOff) {
  // No run hook is set, so a row is on exactly when it names no dialog.
  CScopeView& v = Open(Noisy(8, 6, 24));
  for (const ImageCommandRow& row : ImageCommandRows())
    EXPECT_EQ(ImageCommandEnabled(v, row.id), std::optional<bool>(row.dialog == 0)) << row.id;
}

// A command whose dialog the program does not have yet stays off, the others on.
TEST_F(CommandFrame, OnlyTheCommandsOfDialogsThereAreAreOn) {
  CScopeView& v = Open(Noisy(8, 6, 24));
  ConfirmingDialogs(0);
  // Set after the view was opened: the services are asked again at every query, so dialogs that
  // appear later take effect at once.
  services.pictureDialogs.has = [](int id) { return id == 519; };
  for (const ImageCommandRow& row : ImageCommandRows())
    EXPECT_EQ(ImageCommandEnabled(v, row.id), std::optional<bool>(row.dialog == 0 || row.dialog == 519)) << row.id;
}

// The replacement dialog behaves like a real preview: it changes the live picture, repaints, and
// on cancel goes back through the hook. This works on a fresh view because the command fills the
// opening step before it shows the dialog.
TEST_F(CommandFrame, APreviewCancelledLeavesPictureAndHistoryAndAConfirmedOneRecordsOneStep) {
  CScopeView& v = Open(Noisy(8, 6, 24));
  const std::vector<uint8_t> opened = fixtures::Pixels(v.Picture());
  int repaints = 0;
  bool confirm = false;
  services.measurement.pictureChanged = [&](CScopeView*) { ++repaints; };
  services.pictureDialogs.run = [&](int id, CScopeView* view, Dib& slot,
                                    const std::function<void(CScopeView*)>& repaint, int&) {
    EXPECT_EQ(id, 519);
    EXPECT_EQ(&slot, &view->MutablePicture());
    DibInvert(slot);  // the preview works on the picture itself
    repaint(view);
    if (confirm) return true;
    // Cancelling is the dialog's own duty: the command returns without restoring anything once it
    // gets false.
    TheProcessingHooks().revertToCurrentUndoStep(view);
    return false;
  };
  ASSERT_TRUE(RunImageCommand(v, 30889));
  // At least one, not an exact number: the repaint passes through the layout update, and its count
  // of notices is not what is tested.
  EXPECT_GE(repaints, 1) << "the preview was shown";
  EXPECT_EQ(fixtures::Pixels(v.Picture()), opened);
  EXPECT_EQ(StepNames(), std::vector<std::string>{"Open"});

  confirm = true;
  ASSERT_TRUE(RunImageCommand(v, 30889));
  EXPECT_NE(fixtures::Pixels(v.Picture()), opened);
  EXPECT_EQ(StepNames(), (std::vector<std::string>{"Open", "Brightness/contrast"}));
  // A single undo must be enough, although the dialog changed the picture and the command recorded
  // it separately.
  store.Undo();
  EXPECT_EQ(fixtures::Pixels(v.Picture()), opened);
}

}  // namespace
}  // namespace kestrix
