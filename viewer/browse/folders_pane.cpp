/*
 * Joins several QFileSystemModel sources, one per root folder, into a single tree under a computer
 * node, and builds the folders pane around it. The model translates indexes both ways between
 * itself and the sources and relays their change signals. In the pane a change of the current tree
 * item goes through OnSelected, which updates the profile, the history, the owner's callback and
 * the buttons. Back and Forward only take a folder from the history and select it, so they come
 * through that same path.
 */
#include "folders_pane.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "colorref.h"
#include "profile_store.h"
#include "toolbar_ex.h"
#include "visual_style.h"
#include "xlate_qt.h"

namespace kestrix::browse {

// ---- The tree's model ----

FolderTreeModel::FolderTreeModel(const QStringList& roots, QObject* parent) : QAbstractItemModel(parent) {
  // The branch is stored before Connect runs, because Connect looks it up by number. The handlers
  // keep that number rather than a reference, which would dangle when a later push_back moves the
  // vector's contents.
  for (const QString& root : roots) {
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setReadOnly(true);
    model->setRootPath(root);
    branches_.push_back({model, QDir::cleanPath(root), QPersistentModelIndex(model->index(root))});
    Connect(int(branches_.size()) - 1);
  }
}

FolderTreeModel::~FolderTreeModel() = default;

// Gives the record that an index below a root points to: its branch and its parent folder in the
// source. One record per source parent keeps the pointer equal for equal indexes, which
// QModelIndex comparison relies on. Records stay in nodes_ until a source is reset, so pointers
// held by the view's indexes remain valid meanwhile.
FolderTreeModel::Node* FolderTreeModel::NodeFor(int branch, const QModelIndex& sourceParent) const {
  // A source folder that went may leave its address to a new one: the node follows.
  auto& node = nodes_[{branch, sourceParent.internalPointer()}];
  if (!node) node = std::make_unique<Node>(Node{branch, QPersistentModelIndex(sourceParent)});
  else if (node->source != sourceParent) node->source = QPersistentModelIndex(sourceParent);
  return node.get();
}

// The internal pointer tells three kinds of index apart: null is the computer node, the address of
// computerTag_ is a root folder whose row is its branch number, and anything else is a Node. The
// computer and invalid indexes give -1, so callers must test for it before using the result to
// index branches_.
int FolderTreeModel::BranchOf(const QModelIndex& index) const {
  if (!index.isValid() || !index.internalPointer()) return -1;
  if (index.internalPointer() == &computerTag_) return index.row();
  return static_cast<const Node*>(index.internalPointer())->branch;
}

// Below a root the row number is the same in both models, so the source index is that row under
// the node's stored parent. The computer node has no source counterpart and gives an invalid
// index.
QModelIndex FolderTreeModel::ToSource(const QModelIndex& index) const {
  if (!index.isValid() || !index.internalPointer()) return {};
  if (index.internalPointer() == &computerTag_)
    return index.row() < int(branches_.size()) ? QModelIndex(branches_[size_t(index.row())].root) : QModelIndex();
  const Node* node = static_cast<const Node*>(index.internalPointer());
  return branches_[size_t(node->branch)].model->index(index.row(), 0, node->source);
}

// The reverse of ToSource, for a source index inside the branch. The root is tested first because
// its parent in the source lies outside the branch: with root /home/u, the source also knows
// /home, which this branch does not show.
QModelIndex FolderTreeModel::FromSource(int branch, const QModelIndex& source) const {
  if (!source.isValid()) return {};
  if (source == branches_[size_t(branch)].root) return createIndex(branch, 0, &computerTag_);
  return createIndex(source.row(), 0, NodeFor(branch, source.parent()));
}

// Climbs the source's parents until it meets the branch root. A source can report changes in
// folders above its root, and passing those on would name rows that this tree does not have.
bool FolderTreeModel::InBranch(int branch, const QModelIndex& source) const {
  const QModelIndex root = branches_[size_t(branch)].root;
  for (QModelIndex i = source; i.isValid(); i = i.parent())
    if (i == root) return true;
  return false;
}

// Relays one source's signals as this model's own. Begin and end handlers make the same InBranch
// test on the same parent, so a begin is matched by its end.
void FolderTreeModel::Connect(int b) {
  QFileSystemModel* m = branches_[size_t(b)].model;
  // The source's own signals come in pairs before the next one starts; each branch has
  // its own source, so the begin and end calls here never interleave.
  connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this, [this, b](const QModelIndex& p, int first, int last) {
    if (InBranch(b, p)) beginInsertRows(FromSource(b, p), first, last);
  });
  connect(m, &QAbstractItemModel::rowsInserted, this, [this, b](const QModelIndex& p) {
    if (InBranch(b, p)) endInsertRows();
  });
  connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this, b](const QModelIndex& p, int first, int last) {
    if (InBranch(b, p)) beginRemoveRows(FromSource(b, p), first, last);
  });
  connect(m, &QAbstractItemModel::rowsRemoved, this, [this, b](const QModelIndex& p) {
    if (InBranch(b, p)) endRemoveRows();
  });
  connect(m, &QAbstractItemModel::dataChanged, this,
          [this, b](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
            // This model has one column, so changes that start in the size, type or date columns
            // are dropped.
            if (topLeft.column() != 0 || !InBranch(b, topLeft)) return;
            emit dataChanged(FromSource(b, topLeft), FromSource(b, bottomRight.siblingAtColumn(0)), roles);
          });
  connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
    // The signal goes out first, because views may create persistent indexes in answer to it and
    // those must be in the list taken next. Each is then paired with a persistent index of the
    // source, which the source itself keeps up to date while it sorts.
    emit layoutAboutToBeChanged();
    layoutProxy_ = persistentIndexList();
    layoutSource_.clear();
    for (const QModelIndex& i : layoutProxy_) layoutSource_.push_back({BranchOf(i), QPersistentModelIndex(ToSource(i))});
  });
  connect(m, &QAbstractItemModel::layoutChanged, this, [this] {
    QModelIndexList moved;
    // Builds the new indexes in the order of layoutProxy_, since changePersistentIndexList matches
    // the two lists by position. Branch -1 was recorded for the computer node, which does not
    // move.
    for (const auto& [branch, source] : layoutSource_)
      moved.push_back(branch < 0 ? ComputerIndex() : FromSource(branch, source));
    changePersistentIndexList(layoutProxy_, moved);
    layoutProxy_.clear();
    layoutSource_.clear();
    emit layoutChanged();
  });
  connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(m, &QAbstractItemModel::modelReset, this, [this, b] {
    Branch& branch = branches_[size_t(b)];
    // The old root index died with the reset, so it is looked up again by path. This and the
    // clearing of nodes_ must come before endResetModel, as views query the model again from
    // there.
    branch.root = QPersistentModelIndex(branch.model->index(branch.path));
    nodes_.clear();
    endResetModel();
  });
}

// Finds the tree index of an existing folder, or an invalid one for a path that is no folder or
// lies under no root. With roots / and /home/u, both hold /home/u/pics and the longer one wins.
// /home/u2 belongs to / alone, because the prefix compared ends in a slash.
QModelIndex FolderTreeModel::IndexOfFolder(const QString& path) const {
  const QString clean = QDir::cleanPath(path);
  if (!QFileInfo(clean).isDir()) return {};
  // The deepest root that holds the folder: the home folder's branch for what is in it.
  int best = -1;
  for (int b = 0; b < int(branches_.size()); ++b) {
    const QString& root = branches_[size_t(b)].path;
    const bool holds = clean == root || clean.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'));
    if (holds && (best < 0 || root.size() > branches_[size_t(best)].path.size())) best = b;
  }
  if (best < 0) return {};
  return FromSource(best, branches_[size_t(best)].model->index(clean));
}

QString FolderTreeModel::FolderPath(const QModelIndex& index) const {
  const int b = BranchOf(index);
  if (b < 0) return {};
  return QDir::cleanPath(branches_[size_t(b)].model->filePath(ToSource(index)));
}

// Makes indexes level by level: the computer node at the top, then one row per branch, then the
// source's folders. The source is asked for its row count so that a row it has not loaded gives an
// invalid index.
QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) return row == 0 ? createIndex(0, 0, nullptr) : QModelIndex();
  if (!parent.internalPointer()) return row < int(branches_.size()) ? createIndex(row, 0, &computerTag_) : QModelIndex();
  const int b = BranchOf(parent);
  const QModelIndex source = ToSource(parent);
  if (row >= branches_[size_t(b)].model->rowCount(source)) return {};
  return createIndex(row, 0, NodeFor(b, source));
}

// A node's stored source is the parent folder itself; FromSource turns it into a root entry when
// it is the branch root, which joins the source's levels to the ones made here.
QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || !child.internalPointer()) return {};
  if (child.internalPointer() == &computerTag_) return ComputerIndex();
  const Node* node = static_cast<const Node*>(child.internalPointer());
  return FromSource(node->branch, node->source);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return 1;
  if (parent.column() != 0) return 0;
  if (!parent.internalPointer()) return int(branches_.size());
  return branches_[size_t(BranchOf(parent))].model->rowCount(ToSource(parent));
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

// QFileSystemModel loads folders on demand, so a row count of 0 may only mean not read yet. Asking
// the source's hasChildren lets the view offer to expand such a folder.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid() || !parent.internalPointer()) return rowCount(parent) > 0;
  return branches_[size_t(BranchOf(parent))].model->hasChildren(ToSource(parent));
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  if (!parent.isValid() || !parent.internalPointer()) return false;
  return branches_[size_t(BranchOf(parent))].model->canFetchMore(ToSource(parent));
}

// The source reads the folder in the background; its rows arrive later through the insert handlers
// set up in Connect.
void FolderTreeModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() && parent.internalPointer())
    branches_[size_t(BranchOf(parent))].model->fetchMore(ToSource(parent));
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (!index.internalPointer()) {
    if (role == Qt::DisplayRole) return xlate_qstring("ids_computer");
    if (role == Qt::DecorationRole) return QFileIconProvider().icon(QFileIconProvider::Computer);
    return {};
  }
  const int b = BranchOf(index);
  // The root folder reads as "/" (the source shows it without a name).
  if (role == Qt::DisplayRole && index.internalPointer() == &computerTag_ && branches_[size_t(b)].path == "/")
    return QStringLiteral("/");
  return branches_[size_t(b)].model->data(ToSource(index), role);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- The pane ----

namespace {

CFoldersPane* g_pane = nullptr;

struct PaneButton {
  int command;  // 0: a separator
  QStyle::StandardPixmap image;
};
// Toolbar order from left to right; an entry with command 0 becomes a null action in the list
// given to the toolbar.
constexpr PaneButton kButtons[] = {
    {kCmdFolderBack, QStyle::SP_ArrowBack},
    {kCmdFolderForward, QStyle::SP_ArrowForward},
    {0, {}},
    {kCmdBrowseFrame, QStyle::SP_FileDialogContentsView},
    {kCmdQuickSaveFolder, QStyle::SP_DialogSaveButton},
    {0, {}},
    {kCmdExploreQuickSaveFolder, QStyle::SP_DirOpenIcon},
    {kCmdExploreRecordingFolder, QStyle::SP_DirLinkIcon},
};
// The fixed tooltips; the three folder buttons name their folder (CommandTooltip).
constexpr TooltipTextEntry kTooltips[] = {
    {kCmdFolderBack, "ids_back"}, {kCmdFolderForward, "ids_forward"}, {kCmdBrowseFrame, "ids_browse"}, {0, nullptr}};

QString WithFolder(const char* key, const std::string& folder) {
  return xlate_qstring(key) + QLatin1Char(' ') + QString::fromStdString(folder);
}

}  // namespace

// Builds the tree, then the toolbar and its actions, then the connections. With no roots given it
// shows / and the home folder. UpdateCommands comes after the actions are in commands_, and g_pane
// is set last, so Current() does not return a pane that is half built.
CFoldersPane::CFoldersPane(FoldersPaneServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  QStringList roots = services_.roots;
  if (roots.isEmpty()) roots = {QStringLiteral("/"), QDir::homePath()};
  model_ = new FolderTreeModel(roots, this);
  tree_ = new QTreeView(this);
  tree_->setObjectName(QStringLiteral("1"));
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setFrameShape(QFrame::NoFrame);  // the pane draws the border around it
  tree_->expand(model_->ComputerIndex());
  // A right click only focuses the tree (it selects nothing).
  tree_->setContextMenuPolicy(Qt::PreventContextMenu);
  tree_->viewport()->installEventFilter(this);
  setFocusProxy(tree_);

  toolbar_ = new CMFCToolBarEx(xlate_qstring("ids_folders"), this);
  toolbar_->setIconSize(QSize(16, 16));
  toolbar_->SetOwner(this);
  std::vector<QAction*> buttons;
  for (const PaneButton& b : kButtons) {
    if (b.command == 0) {
      buttons.push_back(nullptr);
      continue;
    }
    auto* action = new QAction(style()->standardIcon(b.image), QString(), this);
    action->setObjectName(QString::number(b.command));
    const int command = b.command;
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    commands_[command] = action;
    buttons.push_back(action);
  }
  toolbar_->LoadToolBarWithTexts(buttons, true, kTooltips);
  // Before the toolbar's own filter (the last installed runs first).
  for (const int id : {kCmdQuickSaveFolder, kCmdExploreQuickSaveFolder, kCmdExploreRecordingFolder})
    if (QWidget* button = toolbar_->widgetForAction(commands_[id])) button->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar_);
  // The tree, one pixel in on every side for the border.
  auto* inset = new QVBoxLayout;
  inset->setContentsMargins(1, 1, 1, 1);
  inset->addWidget(tree_);
  layout->addLayout(inset, 1);

  // Connected after setModel, which gives the view a new selection model; a connection to the
  // earlier one would hear nothing.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnSelected(current); });
  connect(tree_, &QTreeView::doubleClicked, this, [this] {
    // Without a profile the double click counts as switched on, the same as the default of 1. The
    // computer node has no path, so a double click on it opens nothing.
    const bool onDouble = !services_.profile || services_.profile->GetProfileInt("Settings", "DblclickFolders", 1) != 0;
    if (onDouble && GetSelectedFolderPath() && services_.showBrowseFrame) services_.showBrowseFrame();
  });
  ApplyFolderTreeColors(*this);
  UpdateCommands();
  g_pane = this;
}

CFoldersPane::~CFoldersPane() {
  // If a second pane has been created since, g_pane points to that one and must stay.
  if (g_pane == this) g_pane = nullptr;
}

CFoldersPane* CFoldersPane::Current() { return g_pane; }

// The path ends in exactly one slash: /home/u gives /home/u/, while / stays as it is. Nothing is
// returned when the computer node or no item is current.
std::optional<std::string> CFoldersPane::GetSelectedFolderPath() const {
  const QString path = model_->FolderPath(tree_->currentIndex());
  if (path.isEmpty()) return std::nullopt;
  const std::string folder = path.toStdString();
  return folder.back() == '/' ? folder : folder + '/';
}

// Opens the folders above the target and makes it current, which runs OnSelected through
// currentChanged. False means the folder was not found in the tree and the selection is unchanged.
bool CFoldersPane::SelectFolder(const std::string& path) {
  const QModelIndex index = model_->IndexOfFolder(QString::fromStdString(path));
  if (!index.isValid()) return false;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
  // Selecting the selected folder again changes nothing, as a click on it.
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index);
  return true;
}

bool CFoldersPane::RestoreFolder() {
  if (!services_.profile) return false;
  const std::optional<std::string> folder = RestoredBrowseFolder(*services_.profile);
  return folder && SelectFolder(*folder);
}

// Runs for selections by click, by command and by restoring alike. The computer node has an empty
// path: the history ignores it, the profile stores it as empty, which restores as no folder, and
// the callback receives an empty string. The buttons are updated last because their state depends
// on the history.
void CFoldersPane::OnSelected(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString path = model_->FolderPath(index);
  if (services_.profile) RememberBrowseFolder(*services_.profile, path.toStdString());
  history_.Selected(path.toStdString());
  if (services_.folderChanged) services_.folderChanged(GetSelectedFolderPath().value_or(std::string()));
  UpdateCommands();
}

QAction* CFoldersPane::Command(int id) const {
  const auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second;
}

bool CFoldersPane::CommandEnabled(int id) const {
  switch (id) {
    case kCmdFolderBack: return history_.CanGoBack();
    case kCmdFolderForward: return history_.CanGoForward();
    case kCmdBrowseFrame: return bool(services_.showBrowseFrame);
    case kCmdQuickSaveFolder:
    case kCmdExploreQuickSaveFolder: return bool(services_.quickSaveFolder);
    case kCmdExploreRecordingFolder: return bool(services_.recordingFolder);
    default: return false;
  }
}

void CFoldersPane::RunCommand(int id) {
  // This test also protects the calls below: an enabled command has its callback set, and calling
  // an empty std::function would throw.
  if (!CommandEnabled(id)) return;
  switch (id) {
    case kCmdFolderBack:
      // Back has already taken the folder off the list; the selection made here appends it again
      // through OnSelected.
      if (const std::optional<std::string> folder = history_.Back()) SelectFolder(*folder);
      break;
    case kCmdFolderForward:
      if (const std::optional<std::string> folder = history_.Forward()) SelectFolder(*folder);
      break;
    case kCmdBrowseFrame: services_.showBrowseFrame(); break;
    case kCmdQuickSaveFolder:
      if (const std::optional<std::string> folder = services_.quickSaveFolder(true)) SelectFolder(*folder);
      break;
    case kCmdExploreQuickSaveFolder:
      if (const std::optional<std::string> folder = services_.quickSaveFolder(true))
        Explore(QString::fromStdString(*folder));
      break;
    case kCmdExploreRecordingFolder:
      if (const std::string folder = services_.recordingFolder(); !folder.empty()) Explore(QString::fromStdString(folder));
      break;
    default: break;
  }
  // OnSelected has updated the buttons if the current item changed; this covers the commands and
  // outcomes where it did not.
  UpdateCommands();
}

// Asks the services for the folder at the time of the call, so the text follows a changed folder.
// A missing callback or folder gives an empty tooltip; the other commands use the toolbar's fixed
// text.
QString CFoldersPane::CommandTooltip(int id) const {
  // The quick-save folder is not made for a tooltip.
  switch (id) {
    case kCmdQuickSaveFolder:
    case kCmdExploreQuickSaveFolder: {
      const std::optional<std::string> folder =
          services_.quickSaveFolder ? services_.quickSaveFolder(false) : std::nullopt;
      return folder ? WithFolder(id == kCmdQuickSaveFolder ? "ids_browse" : "ids_open", *folder) : QString();
    }
    case kCmdExploreRecordingFolder: {
      const std::string folder = services_.recordingFolder ? services_.recordingFolder() : std::string();
      return folder.empty() ? QString() : WithFolder("ids_open", folder);
    }
    default: return toolbar_->ButtonTooltip(Command(id));
  }
}

void CFoldersPane::UpdateCommands() {
  for (const auto& [id, action] : commands_) action->setEnabled(CommandEnabled(id));
}

// Watches the tree's viewport and the three folder buttons. Right-button events end here, since
// the view would otherwise select the item under the pointer. The tooltip event is passed on after
// the action's text is refreshed, so what is shown is the new text.
bool CFoldersPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                       event->type() == QEvent::MouseButtonDblClick ||
                                       event->type() == QEvent::MouseButtonRelease)) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      tree_->setFocus(Qt::MouseFocusReason);
      return true;
    }
  }
  // The folder buttons' tooltips are asked for when shown: the folders may have moved.
  if (event->type() == QEvent::ToolTip)
    if (auto* button = qobject_cast<QToolButton*>(watched); button && button->defaultAction())
      button->defaultAction()->setToolTip(CommandTooltip(int(CommandIdOf(button->defaultAction()))));
  return QWidget::eventFilter(watched, event);
}

void CFoldersPane::Explore(const QString& folder) const {
  if (services_.explore) services_.explore(folder);
  else QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CFoldersPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height, so
  // only the top left corner is moved. A tree of 100 x 50 at (1, 1) gives a rectangle of 101 x 51
  // at (0, 0), whose lines fall on columns 0 and 101, just outside the tree.
  painter.drawRect(tree_->geometry().adjusted(-1, -1, 0, 0));
}

void CFoldersPane::RefreshColours() { ApplyFolderTreeColors(*this); }

// Changes only the text and base colours of the tree's own palette, leaving its other roles alone.
// Outside the scheme styles the colours come from the application's palette, because the tree's
// may still hold those of a scheme applied before.
void ApplyFolderTreeColors(CFoldersPane& pane) {
  QPalette palette = pane.Tree()->palette();
  const QPalette window = QApplication::palette();
  const QColor text = IsSchemeStyle() ? ToQColor(GetThemeTextColor()) : window.color(QPalette::Text);
  const QColor back = IsSchemeStyle() ? ToQColor(GetThemeBackColor()) : window.color(QPalette::Base);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Base, back);
  }
  pane.Tree()->setPalette(palette);
}

}  // namespace kestrix::browse
