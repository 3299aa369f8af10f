#include "tab_group_commands.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "command_routing.h"
#include "main_frame.h"
#include "tab_group_area.h"
#include "ui_style_commands.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix {
namespace {

struct CommandEntry {
  int id;
  const char* text;
};
// English texts of the commands the tab menus show; the language table translates them.
constexpr CommandEntry kTabCommands[] = {
    {kCmdCloseTemporary, "Close All &Temporary Images"}, {kCmdCloseAll, "&Close All"},
    {kCmdNewHorizontalGroup, "New &Horizontal Tab Group"}, {kCmdNewVerticalGroup, "New &Vertical Tab Group"},
    {kCmdMoveToNextGroup, "Move to Ne&xt Tab Group"},     {kCmdMoveToPreviousGroup, "Move to P&revious Tab Group"},
};

// Kind messages of the frame classes whose view is an image view (images, SER,
// live and playback video, live stitching and focus stacking).
constexpr int kImageViewKinds[] = {1132, 1134, 1162, 1163};

// Close All over the tab area's children; what it cannot see of a view it asks.
class TabAreaFrames : public ChildFrames {
 public:
  TabAreaFrames(TabGroupArea* tabs, const ChildFrameStateQuery& states) : tabs_(tabs), states_(states) {}
  std::vector<QWidget*> Frames() const override { return tabs_->Children(); }
  bool Unsaved(QWidget* frame) const override { return states_ && states_(frame).unsaved; }
  bool Temporary(QWidget* frame) const override {
    return states_ && IsImageViewFrame(frame) && states_(frame).temporary;
  }
  void Close(QWidget* frame) override { tabs_->CloseChild(frame); }

 private:
  TabGroupArea* tabs_;
  const ChildFrameStateQuery& states_;
};

}  // namespace

ChildFrameState AskChildFrame(QWidget* frame) {
  const auto* source = dynamic_cast<const ChildFrameStateSource*>(frame);
  return source ? source->FrameState() : ChildFrameState{};
}

bool IsImageViewFrame(const QWidget* child) {
  if (!child) return false;
  const int kind = KindMessageOfClass(child->property(kFrameClassProperty).toString());
  return std::find(std::begin(kImageViewKinds), std::end(kImageViewKinds), kind) != std::end(kImageViewKinds);
}

QTabBar::ButtonPosition CloseButtonSide(const QTabBar* bar) {
  return QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
}

void RelabelTabButtons(TabGroupArea* tabs) {
  const QString left = xlate_qstring("ids_scrleft"), right = xlate_qstring("ids_scrright");
  const QString close = xlate_qstring("ids_close");
  for (int g = 0; g < tabs->GroupCount(); ++g) {
    QTabBar* bar = tabs->Group(g)->tabBar();
    // The bar's two scroll buttons, left first.
    const QList<QToolButton*> scroll = bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    for (QToolButton* button : scroll) {
      if (button->arrowType() == Qt::LeftArrow || button->objectName() == QLatin1String("ScrollLeftButton"))
        button->setToolTip(left);
      else if (button->arrowType() == Qt::RightArrow || button->objectName() == QLatin1String("ScrollRightButton"))
        button->setToolTip(right);
    }
    for (int i = 0; i < bar->count(); ++i)
      if (QWidget* button = bar->tabButton(i, CloseButtonSide(bar))) button->setToolTip(close);
  }
}

TabGroupCommands::TabGroupCommands(CMainFrame* frame) : QObject(frame), frame_(frame) {
  for (const CommandEntry& c : kTabCommands) {
    QAction* action = frame->Action(c.id);
    if (action->text().isEmpty()) action->setText(QString::fromUtf8(c.text));
    HandleCommand(frame, c.id, this, [this, id = c.id] { Run(id); });
  }
  // Rename is the active image view's own command; the menu only shows it.
  if (QAction* rename = frame->Action(kCmdRenamePicture); rename->text().isEmpty())
    rename->setText(QStringLiteral("&Rename..."));
  connect(frame->TabGroups(), &TabGroupArea::TabMenuRequested, this, &TabGroupCommands::ShowTabMenu);
  connect(frame, &CMainFrame::CommandStatesDue, this, &TabGroupCommands::UpdateStates);
  // Closing the program and 1924 ask one "Save Files" question, as Close All does.
  frame->SetCloseChildFrames([self = QPointer<TabGroupCommands>(this), tabs = frame->TabGroups()](QWidget* keep) {
    return self ? self->CloseAll(keep) : tabs->CloseAll(keep);
  });
  UpdateStates();
}

void TabGroupCommands::Run(int command) {
  TabGroupArea* tabs = frame_->TabGroups();
  const unsigned allowed = tabs->AllowedGroupMoves();
  // A "horizontal" group lies below the others: the splitter stacks them vertically.
  switch (command) {
    case kCmdCloseAll:
      CloseAll(nullptr);
      return;
    case kCmdCloseTemporary:
      CloseTemporary();
      return;
    case kCmdNewHorizontalGroup:
      if (allowed & kTabAllowHorizontal) tabs->MoveToNewGroup(Qt::Vertical);
      break;
    case kCmdNewVerticalGroup:
      if (allowed & kTabAllowVertical) tabs->MoveToNewGroup(Qt::Horizontal);
      break;
    case kCmdMoveToNextGroup:
      if (allowed & kTabAllowNext) tabs->MoveToNextGroup();
      break;
    case kCmdMoveToPreviousGroup:
      if (allowed & kTabAllowPrevious) tabs->MoveToPreviousGroup();
      break;
    default:
      return;
  }
  // A tab that moved lost its buttons: the dark style's images come back with the labels.
  if (IsDarkStyle())
    SetTabButtonImages(tabs, true);
  else
    RelabelTabButtons(tabs);
}

QMenu* TabGroupCommands::MakeTabMenu(QWidget* parent) const {
  const TabGroupArea* tabs = frame_->TabGroups();
  QWidget* active = tabs->ActiveChild();
  if (!active) return nullptr;
  auto* menu = new QMenu(parent);
  menu->setObjectName(QString::number(IsImageViewFrame(active) ? 314 : 315));
  for (const int id : TabMenuItems(IsImageViewFrame(active), true, tabs->AllowedGroupMoves())) {
    if (id == 0)
      menu->addSeparator();
    else
      menu->addAction(frame_->Action(id));
  }
  xlate_menu(menu);
  return menu;
}

void TabGroupCommands::ShowTabMenu(const QPoint& global) {
  UpdateStates();
  if (QMenu* menu = MakeTabMenu(frame_)) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
  }
}

bool TabGroupCommands::CloseAll(QWidget* keep) {
  TabGroupArea* tabs = frame_->TabGroups();
  TabAreaFrames frames(tabs, states_);
  CloseAllChildFrames(frames, Prompt(), &answer_, keep);
  UpdateStates();
  return tabs->ChildCount() == (keep && tabs->FindChild(keep) ? 1 : 0);
}

void TabGroupCommands::CloseTemporary() {
  TabAreaFrames frames(frame_->TabGroups(), states_);
  CloseTemporaryImages(frames, Prompt(), &answer_);
  UpdateStates();
}

FramePrompt TabGroupCommands::Prompt() const {
  // Without the question each frame's own close asks about its image.
  if (prompt_) return prompt_;
  return [](const std::vector<QWidget*>&, int*) { return true; };
}

bool TabGroupCommands::HasTemporary() const {
  TabAreaFrames frames(frame_->TabGroups(), states_);
  return HasTemporaryImages(frames);
}

void TabGroupCommands::UpdateStates() { frame_->Action(kCmdCloseTemporary)->setEnabled(HasTemporary()); }

}  // namespace kestrix
