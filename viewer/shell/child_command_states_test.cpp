#include "child_command_states.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>

#include <map>

#include "imaging/dib_fixtures.h"
#include "main_frame.h"
#include "view/mouse_modes.h"
#include "view/reticles.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"

namespace kestrix {
namespace {

// A widget that handles the commands of its table and no others.
class Handler : public QLabel, public ChildCommandHandler {
 public:
  explicit Handler(std::map<int, bool> states, QWidget* parent = nullptr) : QLabel(parent), states_(std::move(states)) {}
  std::optional<bool> CommandEnabled(int command) const override {
    const auto it = states_.find(command);
    return it == states_.end() ? std::nullopt : std::optional<bool>(it->second);
  }
  void RunCommand(int) override {}

 private:
  std::map<int, bool> states_;
};

// Child frames: a plain one, one that handles two commands itself, one whose view
// handles a command the frame's own handler leaves alone.
QWidget* MakeChild(const QString& kind) {
  if (kind == QLatin1String("handler")) return new Handler({{30927, true}, {30985, false}});
  if (kind == QLatin1String("view")) {
    auto* frame = new Handler({{30985, true}});
    new Handler({{30849, true}, {30985, false}}, frame);  // the frame's own answer wins
    return frame;
  }
  return new QLabel;
}

TEST(ChildCommandStates, TheActiveChildOrItsViewEnablesWhatItHandles) {
  CMainFrame frame(Branding{}, QStringLiteral("en"), {});
  frame.SetChildFrameFactory([](const QString& kind, int) { return MakeChild(kind); });
  auto* states = new ChildCommandStates(&frame);
  const auto enabled = [&frame] {
    std::map<int, bool> on;
    for (const int command : ChildHandledCommands())
      if (frame.Action(command)->isEnabled()) on[command] = true;
    return on;
  };
  for (const int command : ChildHandledCommands()) frame.Action(command)->setEnabled(true);
  states->Update();
  EXPECT_TRUE(enabled().empty()) << "no child: all off";

  struct Case {
    const char* kind;
    std::map<int, bool> on;
  } cases[] = {
      {"plain", {}},
      {"handler", {{30927, true}}},
      {"view", {{30849, true}, {30985, true}}},
  };
  std::vector<QWidget*> children;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    children.push_back(frame.CreateChildFrame(QString::fromLatin1(c.kind), 130, false));
    FrameMessage update(kUpdateCommandStates, 0);
    QCoreApplication::sendEvent(&frame, &update);
    EXPECT_EQ(enabled(), c.on);
  }
  // Another child in front: its answers count, at the next pass.
  frame.TabGroups()->Activate(children[1]);
  states->Update();
  EXPECT_EQ(enabled(), (std::map<int, bool>{{30927, true}}));
  // The front child closes: the states follow the one now in front.
  frame.TabGroups()->Activate(children[2]);
  states->Update();
  frame.TabGroups()->CloseChild(children[2]);
  ASSERT_EQ(frame.TabGroups()->ActiveChild(), children[1]);
  QCoreApplication::processEvents();
  EXPECT_EQ(enabled(), (std::map<int, bool>{{30927, true}}));
}

// The measurement drop-downs follow the active image view: on with a picture, off
// without one and on the idle frame.
TEST(ChildCommandStates, TheMeasurementDropDownsFollowTheActiveImageView) {
  CMainFrame frame(Branding{}, QStringLiteral("en"), {});
  frame.SetChildFrameFactory([](const QString& kind, int) -> QWidget* {
    auto* image = new CScopeFrame(kImageKind);
    if (kind == QLatin1String("picture")) image->View()->SetPicture(fixtures::Rgb24Filled(40, 30, 1, 2, 3));
    return image;
  });
  auto* states = new ChildCommandStates(&frame);
  QAction* angle = frame.Action(30849);
  angle->setEnabled(true);
  states->Update();
  EXPECT_FALSE(angle->isEnabled()) << "the idle frame";

  QWidget* empty = frame.CreateChildFrame(QStringLiteral("empty"), 130, false);
  states->Update();
  EXPECT_FALSE(angle->isEnabled()) << "an image frame without a picture";
  QWidget* picture = frame.CreateChildFrame(QStringLiteral("picture"), 130, false);
  frame.TabGroups()->Activate(picture);
  states->Update();
  EXPECT_TRUE(angle->isEnabled());
  EXPECT_TRUE(frame.Action(1261)->isEnabled());
  // The mode commands show which mode is current; the selection commands carry no mark.
  for (const int mode : {kCmdImageSelect, kCmdPipette, kCmdTrack}) {
    SCOPED_TRACE(mode);
    frame.Action(mode)->trigger();
    states->Update();
    for (const int command : {kCmdImageSelect, kCmdPipette, kCmdTrack}) EXPECT_EQ(frame.Action(command)->isChecked(), command == mode) << command;
    EXPECT_FALSE(frame.Action(kCmdSelectAll)->isCheckable());
  }
  frame.TabGroups()->Activate(empty);
  states->Update();
  EXPECT_FALSE(angle->isEnabled());
}

// The reticle commands reach the active view through the routing: on in a video
// view only, the mode command checked while its reticle is moved, run on that view.
TEST(ChildCommandStates, TheReticleCommandsFollowTheActiveVideoView) {
  CMainFrame frame(Branding{}, QStringLiteral("en"), {});
  frame.SetChildFrameFactory([](const QString& kind, int) -> QWidget* {
    return new CScopeFrame(kind == QLatin1String("video") ? kVideoKind : kImageKind);
  });
  auto* states = new ChildCommandStates(&frame);
  const auto shown = [&frame] {
    std::map<int, std::pair<bool, bool>> s;  // enabled, checked
    for (const ReticleCommand& c : kReticleCommands) s[c.id] = {frame.Action(c.id)->isEnabled(), frame.Action(c.id)->isChecked()};
    return s;
  };
  using Shown = std::map<int, std::pair<bool, bool>>;
  for (const ReticleCommand& c : kReticleCommands) frame.Action(c.id)->setEnabled(true);
  states->Update();
  EXPECT_EQ(shown(), (Shown{{31441, {false, false}}, {31447, {false, false}}, {31450, {false, false}}, {31458, {false, false}}}))
      << "no child";

  QWidget* image = frame.CreateChildFrame(QStringLiteral("image"), 130, false);
  states->Update();
  EXPECT_EQ(shown(), (Shown{{31441, {false, false}}, {31447, {false, false}}, {31450, {false, false}}, {31458, {false, false}}}))
      << "an image view";
  QWidget* video = frame.CreateChildFrame(QStringLiteral("video"), 130, false);
  frame.TabGroups()->Activate(video);
  states->Update();
  CScopeView* view = qobject_cast<CScopeFrame*>(video)->View();
  struct Step {
    int command;
    int mode;  // the view's mouse mode after it
    Shown shown;
  } steps[] = {
      {31441, 3, {{31441, {true, true}}, {31447, {true, false}}, {31450, {true, false}}, {31458, {true, false}}}},
      {31450, 5, {{31441, {true, false}}, {31447, {true, false}}, {31450, {true, true}}, {31458, {true, false}}}},
      {31458, 5, {{31441, {true, false}}, {31447, {true, false}}, {31450, {true, true}}, {31458, {true, false}}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    frame.Action(step.command)->trigger();
    states->Update();
    EXPECT_EQ(view->MouseMode(), step.mode);
    EXPECT_EQ(shown(), step.shown);
  }
  EXPECT_EQ(view->CrossCircleMode(), kReticleCircleWithHole);
  EXPECT_FALSE(frame.Action(31458)->isCheckable()) << "the centre command is no mode";
  // The image view in front again: the commands are off.
  frame.TabGroups()->Activate(image);
  states->Update();
  EXPECT_FALSE(frame.Action(31441)->isEnabled());
}

}  // namespace
}  // namespace kestrix
