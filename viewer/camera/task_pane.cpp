#include "task_pane.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrix::camera {

struct CMFCTasksPaneEx::Group {
  QWidget* box = nullptr;  // caption and body, owned by the list
  QToolButton* caption = nullptr;
  QWidget* body = nullptr;
  QVBoxLayout* bodyLayout = nullptr;
  QWidget* window = nullptr;  // the caller's
  uint32_t data = 0;
  bool collapsed = false;
  std::vector<TaskInfo> tasks;
  std::vector<QWidget*> taskWidgets;
};

CMFCTasksPaneEx::CMFCTasksPaneEx(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(4, 4, 4, 4);
  listLayout_->setSpacing(6);
  listLayout_->addStretch(1);
  setWidget(list_);
}

CMFCTasksPaneEx::~CMFCTasksPaneEx() {
  // Windows belong to the caller: take them out before the list goes.
  for (Group* g : groups_) {
    if (g->window != nullptr) {
      g->window->hide();
      g->window->setParent(nullptr);
    }
    delete g;
  }
}

CMFCTasksPaneEx::Group* CMFCTasksPaneEx::At(int group) const {
  return group >= 0 && group < int(groups_.size()) ? groups_[size_t(group)] : nullptr;
}

int CMFCTasksPaneEx::AddGroup(const QString& caption, const QIcon& icon) {
  auto* g = new Group;
  g->box = new QWidget(list_);
  auto* boxLayout = new QVBoxLayout(g->box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  boxLayout->setSpacing(0);
  g->caption = new QToolButton(g->box);
  g->caption->setText(caption);
  g->caption->setIcon(icon);
  g->caption->setIconSize(QSize(16, 16));
  g->caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  g->caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  g->caption->setAutoRaise(true);
  QFont bold = g->caption->font();
  bold.setBold(true);
  g->caption->setFont(bold);
  boxLayout->addWidget(g->caption);
  g->body = new QWidget(g->box);
  g->bodyLayout = new QVBoxLayout(g->body);
  g->bodyLayout->setContentsMargins(0, 2, 0, 2);
  g->bodyLayout->setSpacing(2);
  boxLayout->addWidget(g->body);
  listLayout_->insertWidget(listLayout_->count() - 1, g->box);
  groups_.push_back(g);
  connect(g->caption, &QToolButton::clicked, this, [this, g] {
    const int index = IndexOf(g);
    if (index < 0) return;
    CollapseGroup(index, !g->collapsed);
    OnGroupCaptionClicked(index);
  });
  return int(groups_.size()) - 1;
}

int CMFCTasksPaneEx::IndexOf(const Group* g) const {
  const auto it = std::find(groups_.begin(), groups_.end(), g);
  return it == groups_.end() ? -1 : int(it - groups_.begin());
}

void CMFCTasksPaneEx::OnTaskClicked(int /*group*/, int /*task*/, int command) { emit TaskClicked(command); }

void CMFCTasksPaneEx::AddWindow(int group, QWidget* window, int height, uint32_t userData) {
  Group* g = At(group);
  if (g == nullptr || window == nullptr) return;
  g->window = window;
  g->data = userData;
  window->setParent(g->body);
  window->setFixedHeight(height);
  window->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  g->bodyLayout->addWidget(window);
  window->show();
}

int CMFCTasksPaneEx::AddTask(int group, const QString& text, int image, int command) {
  Group* g = At(group);
  if (g == nullptr) return -1;
  auto* entry = new QToolButton(g->body);
  entry->setText(text);
  entry->setAutoRaise(true);
  entry->setToolButtonStyle(Qt::ToolButtonTextOnly);
  entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(entry, &QToolButton::clicked, this, [this, g, entry, command] {
    const auto it = std::find(g->taskWidgets.begin(), g->taskWidgets.end(), entry);
    OnTaskClicked(IndexOf(g), int(it - g->taskWidgets.begin()), command);
  });
  g->bodyLayout->addWidget(entry);
  g->tasks.push_back({TaskInfo::kEntry, text, image, command});
  g->taskWidgets.push_back(entry);
  return int(g->tasks.size()) - 1;
}

int CMFCTasksPaneEx::AddSeparator(int group) {
  Group* g = At(group);
  if (g == nullptr) return -1;
  auto* line = new QFrame(g->body);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  g->bodyLayout->addWidget(line);
  g->tasks.push_back({TaskInfo::kSeparator, {}, 0, 0});
  g->taskWidgets.push_back(line);
  return int(g->tasks.size()) - 1;
}

int CMFCTasksPaneEx::AddLabel(int group, const QString& text) {
  Group* g = At(group);
  if (g == nullptr) return -1;
  auto* label = new QLabel(text, g->body);
  label->setContentsMargins(6, 0, 6, 0);
  g->bodyLayout->addWidget(label);
  g->tasks.push_back({TaskInfo::kLabel, text, 0, 0});
  g->taskWidgets.push_back(label);
  return int(g->tasks.size()) - 1;
}

void CMFCTasksPaneEx::RemoveAllTasks(int group) {
  Group* g = At(group);
  if (g == nullptr) return;
  for (QWidget* w : g->taskWidgets) delete w;
  g->taskWidgets.clear();
  g->tasks.clear();
}

void CMFCTasksPaneEx::RemoveGroup(int group) {
  Group* g = At(group);
  if (g == nullptr) return;
  if (g->window != nullptr) {
    g->window->hide();
    g->window->setParent(nullptr);
  }
  delete g->box;
  groups_.erase(groups_.begin() + group);
  delete g;
}

QString CMFCTasksPaneEx::GroupCaption(int group) const {
  const Group* g = At(group);
  return g ? g->caption->text() : QString();
}

QWidget* CMFCTasksPaneEx::GroupWindow(int group) const {
  const Group* g = At(group);
  return g ? g->window : nullptr;
}

QWidget* CMFCTasksPaneEx::GroupBody(int group) const {
  const Group* g = At(group);
  return g != nullptr ? g->body : nullptr;
}

uint32_t CMFCTasksPaneEx::GroupData(int group) const {
  const Group* g = At(group);
  return g ? g->data : 0;
}

bool CMFCTasksPaneEx::IsGroupCollapsed(int group) const {
  const Group* g = At(group);
  return g == nullptr || g->collapsed;
}

void CMFCTasksPaneEx::CollapseGroup(int group, bool collapse) {
  Group* g = At(group);
  if (g == nullptr) return;
  g->collapsed = collapse;
  g->body->setVisible(!collapse);
}

void CMFCTasksPaneEx::CollapseAllGroups(bool collapse) {
  for (int i = 0; i < GroupCount(); ++i) CollapseGroup(i, collapse);
}

std::vector<CMFCTasksPaneEx::TaskInfo> CMFCTasksPaneEx::Tasks(int group) const {
  const Group* g = At(group);
  return g ? g->tasks : std::vector<TaskInfo>{};
}

QToolButton* CMFCTasksPaneEx::CaptionButton(int group) const {
  const Group* g = At(group);
  return g ? g->caption : nullptr;
}

QWidget* CMFCTasksPaneEx::TaskWidget(int group, int task) const {
  const Group* g = At(group);
  if (g == nullptr || task < 0 || task >= int(g->taskWidgets.size())) return nullptr;
  return g->taskWidgets[size_t(task)];
}

void CMFCTasksPaneEx::SetRedraw(bool on) {
  list_->setUpdatesEnabled(on);
  if (on) list_->update();
}

}  // namespace kestrix::camera
