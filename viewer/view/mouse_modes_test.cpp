/*
 * Drives the mode, tool and edit commands on a real CScopeView whose services are replaced by
 * recording lambdas. Make() wires the fakes to plain members of the fixture, so a test sets a
 * member such as layers to arrange the container and reads it back to see what a command did. Copy
 * and paste go through the application's real clipboard, so a test that depends on its content
 * clears or fills it first. The last test uses no fixture: it writes a small SER file, deletes
 * frames through a CScopeFrame and checks the file that remains.
 */
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "imaging/bayer_patterns.h"
#include "imaging/dib_fixtures.h"
#include "imaging/ser_reader.h"
#include "view/scope_frame.h"
#include "imaging/dib_mime.h"
#include "view/edit_commands.h"
#include "view/mouse_modes.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// A view with recording fakes of the tools and the layer container.
class ModeView : public ::testing::Test {
 protected:
  // Members that a case needs can be set after this call, since the lambdas read them when they
  // are called. Services without a fake here, such as pictureRectEmpty, keep their defaults.
  void Make(bool picture) {
    services.imageInterp = 0;
    services.tools.currentType = [this] { return currentType; };
    services.tools.setCurrentType = [this](int t) { currentType = t; };
    services.tools.setPreviousType = [this](int t) { previousType = t; };
    services.layers.count = [this](const CScopeView*) { return layers; };
    services.layers.currentIndex = [this](const CScopeView*) { return currentLayer; };
    services.layers.setCurrent = [this](CScopeView*, int i) { currentLayer = i; };
    // Like a new layer in the container, the added one becomes current: the first call gives count
    // 1 and index 0.
    services.layers.add = [this](CScopeView*) {
      ++layers;
      currentLayer = layers - 1;
    };
    services.layers.selectedObjects = [this](const CScopeView*) { return selected; };
    services.layers.clipboardHasObjects = [this] { return clipboardObjects; };
    services.layers.run = [this](CScopeView*, LayerOperation op, bool) { operations.push_back(op); };
    // The view gets a pointer to the fixture's services, not a set of its own, so a later change
    // to the edition reaches it too.
    view = std::make_unique<CScopeView>(nullptr, kImageKind, &services);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    view->resize(200, 150);
    if (picture) {
      Dib p = fixtures::Blank(60, 40, 24);
      fixtures::Noise(p, 11);
      view->SetPicture(std::move(p));
    }
  }

  // Declared before the view, and so destroyed after it.
  ViewServices services;
  std::unique_ptr<CScopeView> view;
  int currentType = 0;
  int previousType = 0;
  int layers = 0;
  int currentLayer = -1;
  int selected = 0;
  bool clipboardObjects = false;
  std::vector<LayerOperation> operations;
};

TEST_F(ModeView, WithoutContentToolsChangeNothingAndAreDisabled) {
  Make(false);
  for (const ToolCommand& t : ToolCommands()) {
    // True means the command was recognised, not that it did anything. The checks after the loop
    // show that neither type nor mode moved.
    EXPECT_TRUE(RunMouseModeCommand(*view, t.command));
    EXPECT_EQ(MouseModeCommandState(*view, t.command), (CommandState{false, false})) << t.command;
  }
  for (const ToolGroup& g : ToolGroups()) EXPECT_EQ(MouseModeCommandState(*view, g.id), (CommandState{false, false}));
  EXPECT_EQ(currentType, 0);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeTrack);
}

TEST_F(ModeView, ObjectSelectNeedsALayerAndThePreviousToolIsRemembered) {
  Make(true);
  // 30864 is tool type 1, and the view has a picture but no layer yet, so the refusal comes from
  // the layer count alone.
  RunMouseModeCommand(*view, 30864);
  EXPECT_EQ(currentType, 0);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeTrack);
  EXPECT_FALSE(MouseModeCommandState(*view, 30864)->enabled);

  RunMouseModeCommand(*view, 30930);  // Circle, 2 points
  EXPECT_EQ(currentType, 14);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeTool);
  EXPECT_EQ(services.currentMouseMode, CScopeView::kMouseModeTool);
  RunMouseModeCommand(*view, 30851);  // Angle, 3 points
  // Circle type 14 was current when the angle tool was chosen, so it becomes the previous one.
  EXPECT_EQ(previousType, 14);
  layers = 1;
  RunMouseModeCommand(*view, 30864);
  EXPECT_EQ(currentType, 1);
  // Choosing type 1 stores the angle tool's 3, since any type above 1 is remembered.
  EXPECT_EQ(previousType, 3);
  EXPECT_EQ(currentLayer, 0);  // the first layer made current
}

TEST_F(ModeView, TheToolTableAndGroupsAgreeWithTheUpdateHandlers) {
  Make(true);
  const auto tools = ToolCommands();
  ASSERT_EQ(tools.size(), 43u);
  std::set<int> commands, types;
  for (const ToolCommand& t : tools) {
    commands.insert(t.command);
    types.insert(t.toolType);
  }
  // With 43 unique types between 1 and 43, every number in that range is present exactly once. A
  // new tool changes the count and the upper end.
  EXPECT_EQ(commands.size(), tools.size());
  EXPECT_EQ(types.size(), tools.size());
  EXPECT_EQ(*types.begin(), 1);
  EXPECT_EQ(*types.rbegin(), 43);
  // Spot rows of the table: command, type, name, connection.
  const ToolCommand* polygon = FindToolCommand(31192);
  ASSERT_TRUE(polygon);
  EXPECT_EQ(polygon->toolType, 34);
  EXPECT_STREQ(polygon->textKey, "ids_polygon");
  EXPECT_STREQ(polygon->second, "ids_randomcon");
  EXPECT_EQ(FindToolCommand(31474)->textKey, nullptr);
  EXPECT_STREQ(FindToolCommand(31019)->textKey, "ids_hline");

  const std::vector<int> ids = {1261, 30849, 30854, 30856, 30857, 30927, 30933, 30944, 30947, 31661};
  std::vector<int> groupIds;
  for (const ToolGroup& g : ToolGroups()) groupIds.push_back(g.id);
  // The table keeps its own order, so the ids are sorted before the comparison with the sorted
  // list.
  std::sort(groupIds.begin(), groupIds.end());
  EXPECT_EQ(groupIds, ids);

  // Type 1 could neither be chosen nor shown enabled without a layer.
  layers = 1;
  for (const ToolCommand& t : tools) {
    RunMouseModeCommand(*view, t.command);
    // Stops at the first mismatch, because the state checks below depend on this type being
    // current.
    ASSERT_EQ(currentType, t.toolType);
    EXPECT_EQ(MouseModeCommandState(*view, t.command), (CommandState{true, true})) << t.command;
    for (const ToolGroup& g : ToolGroups()) {
      const bool member = std::count(g.toolTypes.begin(), g.toolTypes.end(), t.toolType) > 0;
      // Each tool is tried against every group, so a type listed in the wrong group fails as
      // surely as a missing one.
      EXPECT_EQ(MouseModeCommandState(*view, g.id), (CommandState{true, member})) << g.id << " " << t.toolType;
      for (int type : g.toolTypes) {
        // A type in a group without a command of its own could never be chosen from that group.
        EXPECT_TRUE(std::any_of(tools.begin(), tools.end(), [&](const ToolCommand& c) { return c.toolType == type; }));
      }
    }
  }
  // Another mode unchecks the tools.
  RunMouseModeCommand(*view, kCmdTrack);
  EXPECT_EQ(MouseModeCommandState(*view, 30851), (CommandState{true, false}));
  EXPECT_EQ(MouseModeCommandState(*view, kCmdTrack), (CommandState{true, true}));
}

TEST_F(ModeView, ImageSelectAgainDropsTheSelectionAndLeavesTheLayer) {
  Make(true);
  layers = 1;
  currentLayer = 0;
  RunMouseModeCommand(*view, kCmdImageSelect);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeImageSelect);
  // Entering the mode leaves the layer, and that is why the select all below marks the picture's
  // 60 x 40 pixels and runs no layer operation.
  EXPECT_EQ(currentLayer, -1);
  RunMouseModeCommand(*view, kCmdSelectAll);
  ASSERT_TRUE(view->Mouse().SelectionValid());
  EXPECT_EQ(view->Mouse().Selection(), (AreaRect{0, 0, 60, 40}));
  EXPECT_TRUE(MouseModeCommandState(*view, kCmdSelectNone)->enabled);
  // The mode is already current, so this call does nothing but drop the selection.
  RunMouseModeCommand(*view, kCmdImageSelect);
  EXPECT_FALSE(view->Mouse().SelectionValid());
  EXPECT_FALSE(MouseModeCommandState(*view, kCmdSelectNone)->enabled);
}

// ---- Edit commands ----

Dib ClipboardPicture() {
  // Takes the same way back as a paste would: the packed block from the clipboard data, then a
  // picture made from it.
  return DibFromClipboardBlock(ClipboardPackedDib(QGuiApplication::clipboard()->mimeData()));
}

TEST(SelectionCopyRegion, CoordinatesRoundHalfUp) {
  // The edges are rounded, not the size: 3.5 goes to 4 and 13.9 to 14, which makes a width of 10,
  // and 7.2 goes to 7 and 27.8 to 28, which makes a height of 21.
  EXPECT_EQ(SelectionCopyRegion({3.5f, 7.2f, 13.9f, 27.8f}), (CopyRegion{4, 7, 10, 21}));
  // 0.4 goes down to 0 and 0.5 up to 1, so the region may come out with no width.
  EXPECT_EQ(SelectionCopyRegion({0, 0, 0.4f, 0.5f}), (CopyRegion{0, 0, 0, 1}));
}

TEST_F(ModeView, CopyPutsTheSelectedRegionOnTheClipboard) {
  Make(true);
  view->Mouse().SetSelection({3.5f, 7.2f, 13.9f, 27.8f});
  // The answer is optional, and comparing it with true also fails for a command that is not known.
  ASSERT_EQ(EditCommandEnabled(*view, kCmdCopy), true);
  RunEditCommand(*view, kCmdCopy, false);
  const Dib back = ClipboardPicture();
  ASSERT_TRUE(back);
  ASSERT_EQ(back.width(), 10u);
  ASSERT_EQ(back.height(), 21u);
  const Dib& p = view->Picture();
  // x and y count from the top left of the region. For y = 0 the copy's row is 20, the top of its
  // 21 rows, and the picture's row is 39 - 7 = 32 of 40.
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 10; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Stored rows run bottom-up.
        ASSERT_EQ(fixtures::Byte(back, x, 20 - y, c), fixtures::Byte(p, x + 4, 39 - (y + 7), c)) << x << "," << y;
      }
    }
  }
  // Without a selection: the whole picture.
  view->Mouse().DropSelection();
  RunEditCommand(*view, kCmdCopy, false);
  EXPECT_EQ(fixtures::Pixels(ClipboardPicture()), fixtures::Pixels(p));
}

TEST_F(ModeView, PasteIntoAPictureWithoutLayersMakesOneAndChoosesObjectSelect) {
  Make(true);
  // The clipboard offers no objects yet; setting the flag is all that changes before the next
  // check.
  EXPECT_EQ(EditCommandEnabled(*view, kCmdPaste), false);
  clipboardObjects = true;
  EXPECT_EQ(EditCommandEnabled(*view, kCmdPaste), true);
  RunEditCommand(*view, kCmdPaste, false);
  EXPECT_EQ(layers, 1);
  EXPECT_EQ(operations, std::vector<LayerOperation>{LayerOperation::kPaste});
  // Type 1 is refused while there is no layer, so this also shows that the layer was there before
  // the tool was chosen.
  EXPECT_EQ(currentType, 1);
  EXPECT_EQ(view->MouseMode(), CScopeView::kMouseModeTool);
}

TEST_F(ModeView, EnablingAndRunningFollowTheObjectsCase) {
  struct Case {
    const char* name;
    Edition edition;
    int currentLayer;
    int selected;
    bool clipboardObjects;
    bool cut, copy, paste, del;
    std::vector<LayerOperation> run;  // Cut, Copy, Paste, Delete in turn
  };
  using Op = LayerOperation;
  // In the second row copy is disabled and yet runs, as the running does not ask for the enabled
  // state. An empty run list means that the commands took the picture's way instead of the
  // layer's.
  const Case cases[] = {
      {"no layer: the picture", Edition::kStandard, -1, 0, false, false, true, false, false, {}},
      {"a layer, nothing selected", Edition::kStandard, 0, 0, true, false, false, true, false, {Op::kCut, Op::kCopy, Op::kPaste, Op::kDelete}},
      {"a layer with a selection", Edition::kStandard, 0, 2, false, true, true, false, true, {Op::kCut, Op::kCopy, Op::kPaste, Op::kDelete}},
      {"astronomy: always the picture", Edition::kAstronomy, 0, 2, false, false, true, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new view for each row, so no selection or mode is carried over from the row before.
    Make(true);
    services.edition = c.edition;
    layers = 1;
    currentLayer = c.currentLayer;
    selected = c.selected;
    clipboardObjects = c.clipboardObjects;
    EXPECT_EQ(EditCommandEnabled(*view, kCmdCut), c.cut);
    EXPECT_EQ(EditCommandEnabled(*view, kCmdCopy), c.copy);
    EXPECT_EQ(EditCommandEnabled(*view, kCmdPaste), c.paste);
    EXPECT_EQ(EditCommandEnabled(*view, kCmdDelete), c.del);
    // A picture left by an earlier row would otherwise pass for this row's copy.
    QGuiApplication::clipboard()->clear();
    for (int command : {kCmdCut, kCmdCopy, kCmdPaste, kCmdDelete}) RunEditCommand(*view, command, false);
    EXPECT_EQ(operations, c.run);
    // Copy of the picture: on the clipboard exactly when no layer operation ran.
    EXPECT_EQ(bool(ClipboardPicture()), c.run.empty());
    // The list belongs to the fixture and would grow from row to row.
    operations.clear();
  }
  EXPECT_EQ(EditCommandEnabled(*view, 12345), std::nullopt);
}

TEST_F(ModeView, CopyOfAFormWithoutABitmapLeavesTheClipboard) {
  Make(false);
  view->SetPicture(fixtures::Blank(8, 8, 32));
  // The clipboard takes ownership in setMimeData, so the test does not delete it.
  auto* before = new QMimeData;
  before->setText(QStringLiteral("kept"));
  QGuiApplication::clipboard()->setMimeData(before);
  RunEditCommand(*view, kCmdCopy, false);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// Grey 8-bit frames as 24-bit pictures, for SER files in tests.
int32_t GreyToBgr(uint32_t, int32_t width, int32_t height, const void* in, void* out, uint8_t, uint8_t) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  // Rows are padded to a multiple of 4 bytes: a width of 8 gives 24, and a width of 5 gives 15
  // bytes padded to 16.
  const int32_t stride = (width * 3 + 3) & ~3;
  for (int32_t y = 0; y < height; ++y) {
    // Blue, green and red get the same value, so a test can read a frame's grey from any channel.
    for (int32_t x = 0; x < width; ++x) std::memset(dst + y * stride + x * 3, src[y * width + x], 3);
  }
  return 0;
}

// An 8 x 8 grey SER file of `frames` frames; frame k holds k + 1 everywhere.
QByteArray SerFileBytes(uint32_t frames) {
  // Starts as zeros, so header fields that are not written below read as 0.
  QByteArray out(kSerHeaderSize, '\0');
  std::memcpy(out.data(), "LUCAM-RECORDER", 14);
  // Six 32-bit values placed from byte 18 on, in the host's byte order. The 8 x 8 size and the
  // depth of 8 must match the 64 bytes appended for each frame.
  const uint32_t fields[] = {0, 0, 8, 8, 8, frames};
  std::memcpy(out.data() + 18, fields, sizeof fields);
  for (uint32_t k = 0; k < frames; ++k) out.append(QByteArray(64, char(k + 1)));
  return out;
}

TEST(SerDelete, YesRemovesTheCurrentFrameAndShowsTheNextAndTwoFramesAreTheLeast) {
  BindDemosaic(&GreyToBgr);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("three.ser"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(SerFileBytes(3));
  }
  ViewServices services;
  services.edition = Edition::kAstronomy;  // the edition that opens SER files
  bool answer = false;
  std::vector<std::string> asked;
  // Captures answer by reference, so the test can change the reply between two deletions.
  services.askYesNo = [&](CScopeView*, const char* key) {
    asked.push_back(key);
    return answer;
  };
  {
    CScopeFrame frame(kSerKind, nullptr, &services);
    CScopeView& view = *frame.View();
    ASSERT_EQ(view.OnOpenPath(path), 1);
    ASSERT_TRUE(view.Ser());
    // The first frame holds 1, so the pixel value tells which frame is shown.
    EXPECT_EQ(fixtures::Byte(view.Picture(), 0, 0), 1);
    EXPECT_EQ(EditCommandEnabled(view, kCmdDelete), true);

    RunEditCommand(view, kCmdDelete, false);  // No
    EXPECT_EQ(view.Ser()->frameCount(), 3u);
    answer = true;
    RunEditCommand(view, kCmdDelete, false);
    // Both attempts asked the question, the refused one as well as the accepted one.
    EXPECT_EQ(asked, (std::vector<std::string>{"ids_pddeletesure", "ids_pddeletesure"}));
    EXPECT_EQ(view.Ser()->frameCount(), 2u);
    EXPECT_EQ(frame.Slider()->maximum(), 2);
    // The frames held 1, 2 and 3; with the first one removed, the value 2 has taken its place.
    EXPECT_EQ(fixtures::Byte(view.Picture(), 3, 3), 2);  // the frame that moved up
    // The answer is still yes, and going from two frames to one is the last deletion that is
    // allowed.
    RunEditCommand(view, kCmdDelete, false);
    EXPECT_EQ(view.Ser()->frameCount(), 1u);
    EXPECT_EQ(EditCommandEnabled(view, kCmdDelete), false);
  }
  QFile f(path);
  // The header and one frame of 8 x 8 bytes: the deletions shortened the file itself, not just the
  // view's count.
  EXPECT_EQ(f.size(), kSerHeaderSize + 64);
  // The binding is shared by the whole program, so it is taken back for the tests that follow.
  BindDemosaic(nullptr);
}

}  // namespace
}  // namespace kestrix
