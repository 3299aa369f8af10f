#pragma once
// The image composite's "Source Images": the order of the sources decides which preset
// entry applies to which of them and the order of the composite's lists, so the user
// may reorder them and drop some. Works on a copy of the composite's channels; the
// composite decides what to do with the result.
#include <vector>

#include "composite_render.h"
#include "foundation/resizable_dialog.h"

class QPushButton;
class QTreeWidget;

namespace kestrix::composite {

class CCompositeAvaDlg : public CResizableDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplateId = 1569;
  static constexpr int kList = 1136, kRemove = 1343, kUp = 1346, kDown = 1350;

  explicit CCompositeAvaDlg(std::vector<CompositeChannel> channels, QWidget* parent = nullptr);

  // The edited channels (after OK the caller takes them).
  const std::vector<CompositeChannel>& Channels() const { return channels_; }
  std::vector<CompositeChannel> TakeChannels() { return std::move(channels_); }
  QTreeWidget* List() const { return list_; }
  QPushButton* Button(int id) const;

  // One row per channel, its name as text, in vector order.
  void FillList();
  void OnUp() { MoveSelected(-1); }
  void OnDown() { MoveSelected(+1); }
  void OnRemove();

 private:
  // Each selected channel swaps with its neighbour in `direction`; nothing moves when a
  // selected row is already at that end.
  void MoveSelected(int direction);
  std::vector<int> SelectedRows() const;  // ascending
  void Select(const std::vector<int>& rows);
  bool CanEdit() const;
  void UpdateButtons();

  std::vector<CompositeChannel> channels_;
  QTreeWidget* list_ = nullptr;
};

// Whether an edited source list is the one it was made from: as many channels holding
// the same pictures in the same order (the composite then changes nothing).
bool SameSources(const std::vector<CompositeChannel>& a, const std::vector<CompositeChannel>& b);

}  // namespace kestrix::composite
