// The Process menu's filters and corrections on real views: the enabling rules, the
// formats each command runs on, ignores or refuses with a message, the routines'
// failures and the steps they record (offscreen; the routines' error answers come
// from recording stand-ins, the rest from the processing library itself).
#include "view/view_process_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "imaging/dib_fixtures.h"
#include "test_message_sink.h"
#include "view/scope_view.h"
#include "view/undo_store.h"

namespace kestrix {
namespace {

// A grey ramp makes low-depth pictures grey; recolouring a single entry is enough to turn an 8-bit
// one into a colour-palette picture, which the acceptance rules treat differently.
Dib Picture(int bits, bool colourPalette = false) {
  Dib dib = fixtures::Blank(8, 6, bits);
  if (bits <= 8) fixtures::GreyRamp(dib);
  if (colourPalette) fixtures::SetColour(dib, 3, 0, 0, 250);
  fixtures::Noise(dib, 11);
  return dib;
}

class ProcessCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTheUndoStore(&store);
    saved = TheProcessRoutines();
    // Answers as if the user applied the dialog, so a dialog command records a step although the
    // pixels stay the same.
    services.pictureDialogs.run = [this](int id, CScopeView*, Dib&, const std::function<void(CScopeView*)>&, int&) {
      dialogs.push_back(id);
      return true;
    };
    // Keeps the rectangle and the bits per channel it was called with, and returns 0, which the
    // command takes as success.
    services.cameraLibrary.awbOnce = [this](void*, int32_t, int32_t, int32_t l, int32_t t, int32_t r, int32_t b,
                                            int32_t bits) {
      balanced.push_back({l, t, r, b, bits});
      return 0;
    };
  }
  void TearDown() override {
    // The view goes first, while the undo store and the services it points to are still in place.
    view.reset();
    TheProcessRoutines() = saved;
    SetTheUndoStore(nullptr);
  }
  // Replaces any earlier view, and clears the dialogs and message texts so a test sees just what
  // its commands cause. The routine counter, the white balance calls and the message icons carry
  // over from one Open to the next.
  CScopeView& Open(Dib picture) {
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->resize(200, 150);
    view->AttachImage(std::move(picture), {}, 1, 1, QStringLiteral("*Test"), false, 0);
    dialogs.clear();
    boxes.texts.clear();
    return *view;
  }
  // Opening a picture already leaves one step, so a count of 1 means no command has recorded
  // anything.
  size_t Steps() { return store.FindUndoHistory(view.get()).steps.size(); }
  std::string LastStep() { return store.FindUndoHistory(view.get()).steps.back().name; }
  // Each in-place routine answers `result` and counts its calls.
  void RecordingRoutines(int32_t result) {
    // One closure serves all four entries, so `routineCalls` is their sum. Decolorization keeps
    // the library routine.
    const auto record = [this, result](BITMAPINFOHEADER*) {
      ++routineCalls;
      return result;
    };
    TheProcessRoutines().awf = record;
    TheProcessRoutines().laplacian = record;
    TheProcessRoutines().amsr = record;
    TheProcessRoutines().deinterlace = record;
  }

  UndoStore store;
  ViewServices services{.imageInterp = 0};
  RecordingMessageSink boxes;
  ProcessRoutines saved;
  std::unique_ptr<CScopeView> view;
  std::vector<int> dialogs;
  std::vector<std::array<int32_t, 5>> balanced;
  int routineCalls = 0;
};

const QString kUnsupported = QStringLiteral("The colour layout of this file is not supported.");

TEST_F(ProcessCommands, ThirtyTwoBitPicturesRunWhatTheirRulesDisableAndRefuseTheRest) {
  RecordingRoutines(0);
  CScopeView& v = Open(Picture(32));
  // These rows accept under kA, which takes 32 bits, while their rule kU1 does not. A std::set
  // iterates in ascending order, which fixes the order of the dialogs checked below.
  const std::set<int> runs = {31444, 30264, 31403, 31401, 31445, 31449};
  for (const int id : runs) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ProcessCommandEnabled(v, id), false);
    const size_t before = Steps();
    ASSERT_TRUE(RunProcessCommand(v, id));
    EXPECT_EQ(Steps(), before + 1) << "invoked anyway, it runs";
  }
  // Four of the six ids are in-place commands; the other two open dialogs.
  EXPECT_EQ(routineCalls, 4);
  EXPECT_EQ(dialogs, (std::vector<int>{1362, 1365}));
  EXPECT_TRUE(boxes.texts.isEmpty());
  // Three kB rows and the kC row: both classes refuse 32 bits, so each must show the message and
  // leave dialogs and history alone.
  for (const int id : {30263, 31400, 30955, 31524}) {
    SCOPED_TRACE(id);
    boxes.texts.clear();
    dialogs.clear();
    const size_t before = Steps();
    ASSERT_TRUE(RunProcessCommand(v, id));
    EXPECT_EQ(boxes.texts, QStringList{kUnsupported});
    EXPECT_EQ(boxes.icons.back(), MessageIcon::Information);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(Steps(), before);
  }
}

TEST_F(ProcessCommands, PaletteAndTrueColourPicturesMeetTheirRules) {
  CScopeView& rgb = Open(Picture(24));
  // Rule kU3 enables the command for more than 8 bits, yet class kC refuses 24 bits, so an enabled
  // command ends in the message.
  EXPECT_EQ(ProcessCommandEnabled(rgb, 31524), true);
  ASSERT_TRUE(RunProcessCommand(rgb, 31524));
  EXPECT_EQ(boxes.texts, QStringList{kUnsupported}) << "BM3D takes grey pictures only";

  RecordingRoutines(0);
  CScopeView& colour = Open(Picture(8, true));
  EXPECT_EQ(ProcessCommandEnabled(colour, 30263), true);
  ASSERT_TRUE(RunProcessCommand(colour, 30263));
  // Rows of class kB and class kA both refuse a colour palette, hence two messages in a row.
  ASSERT_TRUE(RunProcessCommand(colour, 31444));
  EXPECT_EQ(boxes.texts, (QStringList{kUnsupported, kUnsupported}));
  EXPECT_EQ(routineCalls, 0);
  // Refusal comes before the snapshot and the routine, leaving just the step from opening.
  EXPECT_EQ(Steps(), 1u);

  // The same depth with a grey palette now passes kC and kB.
  CScopeView& grey = Open(Picture(8));
  ASSERT_TRUE(RunProcessCommand(grey, 31524));
  EXPECT_EQ(dialogs, std::vector<int>{1588});
  EXPECT_EQ(LastStep(), "BM3D") << "the name is not translated";
  ASSERT_TRUE(RunProcessCommand(grey, 31400));
  EXPECT_EQ(LastStep(), "Histogram equalization");
}

TEST_F(ProcessCommands, DeepPicturesIgnoreTheEightBitFiltersAndRunTheCorrections) {
  CScopeView& v = Open(Picture(48));
  // Class kB ignores deep pictures: the call is handled, but unlike a refusal it shows no message.
  for (const int id : {30263, 31400, 30955}) {
    EXPECT_EQ(ProcessCommandEnabled(v, id), false) << id;
    ASSERT_TRUE(RunProcessCommand(v, id));
  }
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(Steps(), 1u);
  ASSERT_TRUE(RunProcessCommand(v, 30781));
  ASSERT_TRUE(RunProcessCommand(v, 30782));
  EXPECT_EQ(dialogs, (std::vector<int>{1367, 1366}));
  EXPECT_EQ(LastStep(), "Detail enhance");
  EXPECT_EQ(ProcessCommandEnabled(v, 31577), false) << "no selection";
  // Fractional selection edges, so the integer rectangle checked below also covers the conversion
  // to pixels.
  v.Mouse().SetSelection({2.4f, 1.6f, 6.5f, 5.2f});
  EXPECT_EQ(ProcessCommandEnabled(v, 31577), true);
  ASSERT_TRUE(RunProcessCommand(v, 31577));
  ASSERT_EQ(balanced.size(), 1u);
  // The last number is the depth per channel, 48 / 3 = 16; the first four are the converted
  // rectangle.
  EXPECT_EQ(balanced[0], (std::array<int32_t, 5>{2, 2, 6, 4, 16}));
  EXPECT_EQ(LastStep(), "White Balance");
  // Narrower than a pixel once rounded: nothing at all.
  v.Mouse().SetSelection({2.6f, 1, 3.4f, 5});
  // Edges 2.6 and 3.4 both round to 3, so the width is 0 and the command returns before calling
  // the library.
  const size_t before = Steps();
  ASSERT_TRUE(RunProcessCommand(v, 31577));
  EXPECT_EQ(balanced.size(), 1u);
  EXPECT_EQ(Steps(), before);
  // Without the camera library the command is off.
  services.cameraLibrary.awbOnce = {};
  // The view was given a pointer to `services`, so clearing the callback is seen without opening
  // it again.
  EXPECT_EQ(ProcessCommandEnabled(v, 31577), false);
}

TEST_F(ProcessCommands, FailedRoutinesWarnAndRecordNothing) {
  struct Case {
    int32_t result;
    const char* text;
  };
  // All three results are negative as int32_t. The out of memory code has a text of its own; the
  // invalid argument code and the unspecific -1 share the general one, which a null text stands
  // for.
  for (const Case c : {Case{int32_t(0x8007000Eu), "There is not enough memory."},
                       Case{int32_t(0x80070057u), "The action could not be completed."}, Case{-1, nullptr}}) {
    RecordingRoutines(c.result);
    CScopeView& v = Open(Picture(24));
    const std::vector<uint8_t> pixels = fixtures::Pixels(v.Picture());
    ASSERT_TRUE(RunProcessCommand(v, 31445));
    // Open clears the texts on each pass, so one box per failure is expected, not a growing list.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.text ? c.text : "The action could not be completed."));
    EXPECT_EQ(boxes.icons.back(), MessageIcon::Warning);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(fixtures::Pixels(v.Picture()), pixels);
  }
}

TEST_F(ProcessCommands, TheLibraryRoutinesChangeThePictureAndNameTheirSteps) {
  CScopeView& v = Open(Picture(24));
  const std::vector<uint8_t> before = fixtures::Pixels(v.Picture());
  ASSERT_TRUE(RunProcessCommand(v, 31449));
  EXPECT_NE(fixtures::Pixels(v.Picture()), before);
  EXPECT_EQ(LastStep(), "Deinterlace");
  // Step 0 holds the picture as opened; it must not follow the in-place change.
  EXPECT_EQ(fixtures::Pixels(store.FindUndoHistory(view.get()).steps[0].data), before) << "the opened picture kept";

  // Decolorization replaces the picture by an 8-bit grey one of the same size.
  ASSERT_EQ(ProcessCommandEnabled(v, 31021), true);
  ASSERT_TRUE(RunProcessCommand(v, 31021));
  EXPECT_EQ(v.Picture().bitCount(), 8);
  EXPECT_EQ(v.Picture().width(), 8u);
  EXPECT_EQ(LastStep(), "Contrast preserving decolorization");
  EXPECT_TRUE(v.Flags() & CScopeView::kPictureModified);
  // The picture is now 8 bits, so kU5 disables the command and kE ignores it when run anyway; the
  // last step is still the earlier one.
  EXPECT_EQ(ProcessCommandEnabled(v, 31021), false) << "no longer 24 bits";
  EXPECT_TRUE(RunProcessCommand(v, 31021));
  EXPECT_EQ(LastStep(), "Contrast preserving decolorization");
}

TEST_F(ProcessCommands, AcceptanceClassesAsTabled) {
  using enum ProcessAcceptance;
  using enum ProcessVerdict;
  // One row gives the depth, whether the palette is grey, and the verdict expected from each class
  // kA to kE.
  struct Case {
    int bits;
    bool grey;
    ProcessVerdict a, b, c, d, e;
  };
  // 8 bits appears twice because the palette flag changes the verdict there. 36 and 48 are deep
  // depths and must behave alike.
  const Case cases[] = {
      {1, false, kRefuse, kRefuse, kIgnore, kIgnore, kIgnore},  {4, false, kRefuse, kRefuse, kIgnore, kIgnore, kIgnore},
      {8, false, kRefuse, kRefuse, kIgnore, kIgnore, kIgnore},  {8, true, kRun, kRun, kRun, kIgnore, kIgnore},
      {24, false, kRun, kRun, kRefuse, kRun, kRun},             {32, false, kRun, kRefuse, kRefuse, kIgnore, kIgnore},
      {36, false, kRun, kIgnore, kRefuse, kRun, kIgnore},       {48, false, kRun, kIgnore, kRefuse, kRun, kIgnore},
  };
  // Accept depends on just its arguments, so the classes are checked directly without opening a
  // view.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(Accept(kA, c.bits, c.grey), c.a);
    EXPECT_EQ(Accept(kB, c.bits, c.grey), c.b);
    EXPECT_EQ(Accept(kC, c.bits, c.grey), c.c);
    EXPECT_EQ(Accept(kD, c.bits, c.grey), c.d);
    EXPECT_EQ(Accept(kE, c.bits, c.grey), c.e);
  }
}

}  // namespace
}  // namespace kestrix
