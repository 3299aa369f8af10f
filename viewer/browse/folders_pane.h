#pragma once
// The folders pane: a tree of the file system's folders with a small toolbar, in the
// main frame's pane 421. The folder selected in it is the folder the browse view
// shows. The tree is one top node "Computer" (no path of its own) holding the root
// folder and the home folder, each a directories-only QFileSystemModel.
//
// The back and forward lists (folder_history.h) follow the selection; the selection
// is kept across sessions as "titleext" / "bdir".
#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder_history.h"
#include "ui_style_commands.h"

class CMFCToolBarEx;
class ProfileStore;
class QAction;
class QFileSystemModel;
class QTreeView;

namespace kestrix::browse {

// The pane's commands (toolbar 292, in its order).
inline constexpr int kCmdFolderBack = 30204;
inline constexpr int kCmdFolderForward = 30205;
inline constexpr int kCmdBrowseFrame = 30207;
inline constexpr int kCmdQuickSaveFolder = 30206;
inline constexpr int kCmdExploreQuickSaveFolder = 31569;
inline constexpr int kCmdExploreRecordingFolder = 31570;

// The tree's model: row 0 at the top is "Computer"; below it one branch per root path,
// each the folders of its own QFileSystemModel below that path.
class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  FolderTreeModel(const QStringList& roots, QObject* parent = nullptr);
  ~FolderTreeModel() override;

  QModelIndex ComputerIndex() const { return index(0, 0); }
  // The folder's index (its branch: the last root that holds it), or invalid when it
  // does not exist. Creates the nodes down to it.
  QModelIndex IndexOfFolder(const QString& path) const;
  // The folder's path without trailing '/' ("/" for the root); empty for "Computer".
  QString FolderPath(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // The parent of a group of rows: a source folder of one branch.
  struct Node {
    int branch;
    QPersistentModelIndex source;
  };
  struct Branch {
    QFileSystemModel* model;
    QString path;
    QPersistentModelIndex root;
  };
  Node* NodeFor(int branch, const QModelIndex& sourceParent) const;
  // The branch of an index below "Computer", -1 for "Computer" itself.
  int BranchOf(const QModelIndex& index) const;
  QModelIndex ToSource(const QModelIndex& index) const;
  QModelIndex FromSource(int branch, const QModelIndex& source) const;
  // Whether `source` is the branch's root or below it.
  bool InBranch(int branch, const QModelIndex& source) const;
  void Connect(int branch);

  std::vector<Branch> branches_;
  mutable std::map<std::pair<int, const void*>, std::unique_ptr<Node>> nodes_;
  // The persistent indexes across a source's layout change.
  QModelIndexList layoutProxy_;
  std::vector<std::pair<int, QPersistentModelIndex>> layoutSource_;
  int computerTag_ = 0;  // the internal pointer of the branch roots
};

// What the pane needs of the program.
struct FoldersPaneServices {
  ProfileStore* profile = nullptr;
  // The browse frame is shown or made (30207, a double click).
  std::function<bool()> showBrowseFrame;
  // The selected folder changed: its path with trailing '/', empty for none.
  std::function<void(const std::string& folder)> folderChanged;
  // The quick-save folder ("Auto", or "Autoastro" in the astronomy edition), made
  // when `create`; none when it cannot be resolved.
  std::function<std::optional<std::string>(bool create)> quickSaveFolder;
  // The capture engine's recording folder; empty: none. Unset: 31570 is off.
  std::function<std::string()> recordingFolder;
  // Opens a folder in the desktop's file manager (empty: QDesktopServices).
  std::function<void(const QString& folder)> explore;
  // The tree's top paths below "Computer" (empty: "/" and the home folder).
  QStringList roots;
};

class CFoldersPane : public QWidget, public StyleFollower {
  Q_OBJECT
 public:
  explicit CFoldersPane(FoldersPaneServices services, QWidget* parent = nullptr);
  ~CFoldersPane() override;

  // The pane of the program (the last made), or null.
  static CFoldersPane* Current();

  // The selected folder with a trailing '/', or none when the selection has no path.
  std::optional<std::string> GetSelectedFolderPath() const;
  // Selects a folder in the tree (as a click does); false when it does not exist.
  bool SelectFolder(const std::string& path);
  // The folder kept across sessions, when it is on and still there; false otherwise
  // (the tree keeps its default selection).
  bool RestoreFolder();

  QTreeView* Tree() const { return tree_; }
  FolderTreeModel* Model() const { return model_; }
  CMFCToolBarEx* ToolBar() const { return toolbar_; }
  const FolderHistory& History() const { return history_; }
  // A toolbar command's action.
  QAction* Command(int id) const;
  bool CommandEnabled(int id) const;
  void RunCommand(int id);
  // The tooltip of a toolbar command (empty: none).
  QString CommandTooltip(int id) const;

  void RefreshColours() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnSelected(const QModelIndex& index);
  void UpdateCommands();
  void Explore(const QString& folder) const;

  FoldersPaneServices services_;
  FolderTreeModel* model_;
  QTreeView* tree_;
  CMFCToolBarEx* toolbar_;
  FolderHistory history_;
  std::map<int, QAction*> commands_;
};

// The tree's text and background colours: the scheme's under the scheme styles, else
// the application's window colours. Run when the pane is made and on a style change.
void ApplyFolderTreeColors(CFoldersPane& pane);

}  // namespace kestrix::browse
