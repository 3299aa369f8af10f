// Colour Composite on image windows: which open views give channels, their frames held
// busy while the dialog uses them, the update rules, and the hand-over (offscreen).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/dib_fixtures.h"
#include "view/composite_dyeing.h"
#include "view/exposure_state.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// A colour palette picture: entry i is (i, 0, 255 - i).
Dib ColourPalette8(int width, int height) {
  Dib d = fixtures::Grey8Filled(width, height, 1);
  RGBQUAD* table = DibColours(d);
  // RGBQUAD holds blue first, so the values run blue, green, red: entry 1, the one the picture is
  // filled with, becomes blue 254, red 1. Green is 0 and red never equals blue, so no entry is
  // grey.
  for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(255 - i), 0, uint8_t(i), 0};
  return d;
}

// Plays the part of the program around the command. The open views are listed in the order they
// were opened, and the image dialog is replaced by a recorder that keeps what it is handed and
// answers with opens. The two dialog flags are read on every call, so a test can switch them at
// any point.
class ColourComposite : public ::testing::Test {
 protected:
  void SetUp() override {
    services.openImageViews = [this] {
      std::vector<CScopeView*> views;
      for (const auto& f : frames) views.push_back(f->View());
      return views;
    };
    services.composite.openImage = [this](const std::vector<CompositeChannel>& channels) {
      handed.push_back(channels);
      // The busy state has to be sampled here, inside the hand-over, because a failed hand-over
      // releases the views again before the command returns.
      for (const CompositeChannel& c : channels) heldWhenHanded.push_back(CompositeBusy(*c.view));
      return opens;
    };
    services.composite.imageOpen = [this] { return imageDialogOpen; };
    services.composite.liveOpen = [this] { return liveDialogOpen; };
  }
  CScopeView& Open(Dib picture, const QString& title, double resolution = 0, unsigned kind = kImageKind) {
    // The frame lives on the heap, so the returned view reference stays good while the vector
    // grows. It ends when the frame is popped, which is how tests close the window opened last.
    frames.push_back(std::make_unique<CScopeFrame>(kind, nullptr, &services));
    CScopeView& v = *frames.back()->View();
    v.AttachImage(std::move(picture), {}, 1, 1, title, false, resolution);
    return v;
  }
  CScopeFrame& FrameOf(const CScopeView& v) { return *qobject_cast<CScopeFrame*>(v.parentWidget()); }

  // Declared before frames so that it is destroyed after them: every frame keeps a pointer to it.
  ViewServices services{.imageInterp = 0};
  std::vector<std::unique_ptr<CScopeFrame>> frames;
  std::vector<std::vector<CompositeChannel>> handed;
  std::vector<bool> heldWhenHanded;
  bool opens = true;
  bool imageDialogOpen = false;
  bool liveDialogOpen = false;
};

// Called from the second of three 1024 x 768 pictures, with an 800 x 600 one opened between them,
// so both the size filter and the list order show in the result.
TEST_F(ColourComposite, TheChannelsAreTheOpenPicturesOfTheActiveOnesSize) {
  CScopeView& a = Open(fixtures::Grey8Filled(1024, 768, 10), QStringLiteral("*A"), 2e5);
  CScopeView& small = Open(fixtures::Grey8Filled(800, 600, 20), QStringLiteral("*Small"));
  CScopeView& b = Open(fixtures::Grey8Filled(1024, 768, 30), QStringLiteral("*B"), 3e5);
  CScopeView& c = Open(fixtures::Grey8Filled(1024, 768, 40), QStringLiteral("*C"));

  ASSERT_EQ(ColourCompositeEnabled(b, kCmdColourComposite), true);
  ASSERT_TRUE(RunColourComposite(b, kCmdColourComposite));
  ASSERT_EQ(handed.size(), 1u);
  const std::vector<CompositeChannel>& list = handed[0];
  ASSERT_EQ(list.size(), 3u) << "the 800 x 600 picture is not of the active picture's size";
  const CScopeView* order[] = {&a, &b, &c};  // the list's order, not the active view first
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].view, order[i]);
    EXPECT_EQ(list[i].picture, &order[i]->Picture()) << "the view's own picture, not a copy";
    EXPECT_EQ(list[i].pixelScale, order[i]->Resolution());
    EXPECT_TRUE(heldWhenHanded[i]) << "held before the dialog gets it";
    EXPECT_TRUE(CompositeBusy(*order[i]));
  }
  // The title given was "*A", so the leading star is dropped.
  EXPECT_EQ(list[0].path, QStringLiteral("A")) << "a picture without a file goes by its title";
  EXPECT_FALSE(CompositeBusy(small));

  // Held views refuse to close, are neither dyed nor offered again; the dialog lets them go.
  EXPECT_FALSE(FrameOf(a).QueryClose());
  // value_or(true) makes an empty answer fail as well: the command must be known and reported as
  // off.
  EXPECT_EQ(DyeingEnabled(a, kCmdDyeing).value_or(true), false);
  EXPECT_EQ(ColourCompositeEnabled(a, kCmdColourComposite), false);
  EXPECT_TRUE(CompositeChannels(services, &small).size() == 1u);
  // All three views of this size are held, so even the picture asked about gives no channel, while
  // the small one still gives itself.
  EXPECT_TRUE(CompositeChannels(services, &a).empty());
  // This loop must come before the next hand-over: list refers into handed, and adding to that
  // vector may move its elements.
  for (const CompositeChannel& ch : list) ReleaseCompositeChannel(*ch.view);
  EXPECT_TRUE(FrameOf(a).QueryClose());
  EXPECT_EQ(ColourCompositeEnabled(a, kCmdColourComposite), true);

  // From the small picture: a list of one.
  ASSERT_TRUE(RunColourComposite(small, kCmdColourComposite));
  ASSERT_EQ(handed.size(), 2u);
  ASSERT_EQ(handed[1].size(), 1u);
  EXPECT_EQ(handed[1][0].view, &small);
}

// The command still returns true when the dialog does not open. What counts is that it undoes its
// own holds, since no dialog is there to release them and a held frame refuses to close.
TEST_F(ColourComposite, AHandOverThatFailsLetsTheViewsGo) {
  CScopeView& a = Open(fixtures::Rgb24Filled(8, 6, 1, 2, 3), QStringLiteral("*A"));
  CScopeView& b = Open(fixtures::Rgb24Filled(8, 6, 4, 5, 6), QStringLiteral("*B"));
  opens = false;
  ASSERT_TRUE(RunColourComposite(a, kCmdColourComposite));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].size(), 2u);
  EXPECT_FALSE(CompositeBusy(a));
  EXPECT_FALSE(CompositeBusy(b));
  EXPECT_TRUE(FrameOf(b).QueryClose());

  // Without a dialog at all the same holds.
  services.composite.openImage = nullptr;
  ASSERT_TRUE(RunColourComposite(b, kCmdColourComposite));
  EXPECT_FALSE(CompositeBusy(a));
  EXPECT_FALSE(CompositeBusy(b));
}

// Depth alone does not decide: the grey and the colour palette picture both have 8 bits and differ
// in their tables. Nor is a higher depth enough, as 24 and 30 bits pass but 32 does not.
TEST_F(ColourComposite, OnlyChannelPicturesQualify) {
  struct Case {
    const char* form;
    Dib picture;
    bool qualifies;
  };
  Case cases[] = {
      {"grey 8", fixtures::Grey8Filled(4, 4, 1), true},
      {"24", fixtures::Blank(4, 4, 24), true},
      {"30", fixtures::Blank(4, 4, 30), true},
      {"33", fixtures::Blank(4, 4, 33), true},
      {"36", fixtures::Blank(4, 4, 36), true},
      {"42", fixtures::Blank(4, 4, 42), true},
      {"48", fixtures::Blank(4, 4, 48), true},
      {"colour palette 8", ColourPalette8(4, 4), false},
      {"32", fixtures::Blank(4, 4, 32), false},
      {"16", fixtures::Blank(4, 4, 16), false},
      {"1", fixtures::Blank(4, 4, 1), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Tested before Open, which moves the picture out of the case.
    EXPECT_EQ(IsCompositeChannelImage(&c.picture), c.qualifies);
    CScopeView& v = Open(std::move(c.picture), QStringLiteral("*P"));
    EXPECT_EQ(ColourCompositeEnabled(v, kCmdColourComposite), c.qualifies);
    // Closes the window so that the next case is again judged with a single picture open.
    frames.pop_back();
  }
  EXPECT_FALSE(IsCompositeChannelImage(nullptr));
}

TEST_F(ColourComposite, AnOpenCompositeDialogDisablesTheCommandAndItDoesNothing) {
  CScopeView& a = Open(fixtures::Grey8Filled(8, 6, 1), QStringLiteral("*A"));
  for (bool live : {false, true}) {
    SCOPED_TRACE(live ? "live dialog" : "image dialog");
    // One flag at a time, so that either dialog is shown to be enough to block both ways into the
    // command.
    imageDialogOpen = !live;
    liveDialogOpen = live;
    EXPECT_EQ(ColourCompositeEnabled(a, kCmdColourComposite), false);
    EXPECT_FALSE(ColourCompositeOfImagesEnabled(services));
    ASSERT_TRUE(RunColourComposite(a, kCmdColourComposite));
    RunColourCompositeOfImages(services);
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(CompositeBusy(a));
  }
}

// The thumbnail view gives the command for the open image views: all of them must be
// channel pictures of one size, and the first one's size picks the channels.
TEST_F(ColourComposite, FromOutsideTheImageWindowsEveryPictureMustQualifyAtOneSize) {
  EXPECT_FALSE(ColourCompositeOfImagesEnabled(services)) << "no picture open";
  // An 8-bit and a 24-bit picture go together: the size has to agree, not the depth.
  Open(fixtures::Grey8Filled(6, 4, 1), QStringLiteral("*A"));
  Open(fixtures::Rgb24Filled(6, 4, 1, 2, 3), QStringLiteral("*B"));
  EXPECT_TRUE(ColourCompositeOfImagesEnabled(services));
  RunColourCompositeOfImages(services);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].size(), 2u);
  // Lets the views go, so that no leftover hold can influence the enabled checks that follow.
  for (const CompositeChannel& c : handed[0]) ReleaseCompositeChannel(*c.view);

  // A view without a picture does not count against it.
  frames.push_back(std::make_unique<CScopeFrame>(kImageKind, nullptr, &services));
  EXPECT_TRUE(ColourCompositeOfImagesEnabled(services));

  Open(fixtures::Grey8Filled(7, 4, 1), QStringLiteral("*Other size"));
  EXPECT_FALSE(ColourCompositeOfImagesEnabled(services));
  // Takes the 7 x 4 picture away again, leaving the colour palette as the one reason for the next
  // refusal.
  frames.pop_back();
  Open(ColourPalette8(6, 4), QStringLiteral("*Colour palette"));
  EXPECT_FALSE(ColourCompositeOfImagesEnabled(services));
  RunColourCompositeOfImages(services);
  // Still the single hand-over from above, so the refused run passed nothing on.
  EXPECT_EQ(handed.size(), 1u);
}

// Kind 3 is the one kind here whose answer depends on subKind: 1 and 3 are mono, 0 and 2 are not.
// The other kinds are mono with subKind 0.
TEST(LiveCompositeSource, OneChannelUnlessAColourEngineDevice) {
  struct Case {
    uint32_t kind, subKind;
    bool mono;
  } cases[] = {
      {1, 0, true},   // camera library
      {2, 0, true},   // sibling library
      {4, 0, true},   // video file
      {3, 1, true},   // engine FBS family
      {3, 3, true},   // engine SAM family
      {3, 2, false},  // engine HIS family, colour output
      {3, 0, false},  // plain engine device, colour output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.subKind);
    LiveSourceRef source;
    source.kind = c.kind;
    source.subKind = c.subKind;
    EXPECT_EQ(LiveCompositeMonoSource(source), c.mono);
  }
}

}  // namespace
}  // namespace kestrix
