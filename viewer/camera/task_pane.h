// A task pane: a scrolled vertical list of collapsible groups. Each group has a
// caption button with an icon and a text, and holds either one window (a camera
// dialog) or a list of task entries and separators. A click on a caption collapses
// or expands its group.
#pragma once

#include <QIcon>
#include <QScrollArea>
#include <QString>

#include <cstdint>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace kestrix::camera {

class CMFCTasksPaneEx : public QScrollArea {
  Q_OBJECT
 public:
  explicit CMFCTasksPaneEx(QWidget* parent = nullptr);
  ~CMFCTasksPaneEx() override;

  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& Caption() const { return caption_; }

  // The new group's index.
  int AddGroup(const QString& caption, const QIcon& icon);
  // Puts `window` into the group with its height; `userData` is the group's word.
  void AddWindow(int group, QWidget* window, int height, uint32_t userData);
  // A task entry that runs `command` when clicked; its index in the group.
  int AddTask(int group, const QString& text, int image, int command);
  int AddSeparator(int group);
  // A plain text line (not clickable).
  int AddLabel(int group, const QString& text);

  // Removes a group; its window is hidden and handed back to the caller's parent
  // keeping (the caller owns windows), its tasks are deleted.
  void RemoveGroup(int group);
  void RemoveAllTasks(int group);

  int GroupCount() const { return int(groups_.size()); }
  QString GroupCaption(int group) const;
  QWidget* GroupWindow(int group) const;
  // The widget holding a group's task entries (its palette is theirs), or null.
  QWidget* GroupBody(int group) const;
  uint32_t GroupData(int group) const;
  bool IsGroupCollapsed(int group) const;
  void CollapseGroup(int group, bool collapse);
  void CollapseAllGroups(bool collapse);

  struct TaskInfo {
    enum Kind { kEntry, kSeparator, kLabel } kind;
    QString text;
    int image;
    int command;
  };
  std::vector<TaskInfo> Tasks(int group) const;
  // The caption button of a group (for clicks in tests and the context menu).
  QToolButton* CaptionButton(int group) const;
  // The clickable widget of a task entry.
  QWidget* TaskWidget(int group, int task) const;

  // Switches repainting of the list off while groups are built.
  void SetRedraw(bool on);

 signals:
  void TaskClicked(int command);

 protected:
  // After a caption click collapsed or expanded its group.
  virtual void OnGroupCaptionClicked(int /*group*/) {}
  // A task entry clicked; the base tells TaskClicked.
  virtual void OnTaskClicked(int group, int task, int command);

 private:
  struct Group;
  Group* At(int group) const;
  int IndexOf(const Group* g) const;

  QWidget* list_;
  QVBoxLayout* listLayout_;
  std::vector<Group*> groups_;
  QString caption_;
};

}  // namespace kestrix::camera
