// The layer pane: a toolbar above a list of the active container's layers, with a
// first row for the picture itself. Each layer row has its visibility check box,
// the current-layer mark and the name.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

namespace kestrix {

class CLayerContainer;
struct LayerServices;

// Commands of the list's context menu and of the pane's toolbar.
enum LayerPaneCommand : int {
  kCmdLayerNew = 30505,
  kCmdLayerRemove = 31105,
  kCmdLayerCurrent = 31106,
  kCmdLayerShowHide = 30200,
  kCmdLayerRename = 30503,
  kCmdPaneNewLayer = 30333,
  kCmdPaneRemoveLayer = 30334,
  kCmdPaneRenameLayer = 30335,
  kCmdPaneToggleLayer = 30336,
  kCmdPaneCurrentLayer = 30337,
  kCmdClearLayers = 30245,
  kCmdClearObjects = 30328,
};

// Rows: 0 the background, k the layer k - 1. Columns: shown, current, name.
class LayerListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit LayerListModel(LayerServices& services, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A click on a check box: column 0 toggles a layer's visibility, column 1 makes
  // the row current (row 0: no current layer).
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The rows follow a container event.
  void OnContainerEvent(const CLayerContainer* container, int event);
  void ResetRows();

 private:
  CLayerContainer* Active() const;
  LayerServices& services_;
};

class CLayerList final : public QTableView {
  Q_OBJECT
 public:
  explicit CLayerList(LayerServices& services, QWidget* parent = nullptr);
  LayerListModel& Model() { return model_; }
  // The single selected row, or -1.
  int SelectedRow() const;
  // Delete on a layer row removes it, asking unless Shift is held.
  void DeleteSelectedLayer(bool shiftHeld);
  // The pane lays its columns out again when the list's size changes.
  std::function<void()> resized;

  // The context menu for the row a right click hit (-1: none): New always; Current
  // for rows 0 to the layer count; Show/Hide and Rename for a layer row; Remove for
  // a layer row that is not the current layer's.
  void FillContextMenu(QMenu& menu, int row);
  // A command of that menu on the remembered row; dialogs open over `dialogParent`.
  void OnContextCommand(int command);
  int ContextRow() const { return contextRow_; }
  QWidget* dialogParent = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool IsLayerRow(int row) const;
  LayerServices& services_;
  LayerListModel model_;
  int contextRow_ = -1;
};

class CLayerPane final : public QWidget {
  Q_OBJECT
 public:
  explicit CLayerPane(LayerServices& services, QWidget* parent = nullptr);
  CLayerList& List() { return *list_; }
  QToolBar& Toolbar() { return *toolbar_; }
  // The toolbar's commands are enabled as the active container and the row allow.
  void UpdateCommands();
  // The name column takes the width the other two leave, when above 64 pixels.
  void AdjustLayout();

  QAction* newLayer;
  QAction* removeLayer;
  QAction* renameLayer;
  QAction* toggleLayer;
  QAction* currentLayer;
  QAction* clearLayers;
  QAction* clearObjects;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  LayerServices& services_;
  QToolBar* toolbar_;
  CLayerList* list_;
};

}  // namespace kestrix
