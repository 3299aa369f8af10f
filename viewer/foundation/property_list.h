#pragma once
// The measurement property grid: four fixed groups (appearance, geometry,
// intensity, coordinates) showing the selected object, combination or pair of
// the active view; edits go straight back to the object, combination or layer.
// User-interface thread only.
#include <QDockWidget>
#include <optional>

#include "property_grid_ctrl.h"
#include "property_list_host.h"
#include "property_set.h"

class CMFCPropertyGridPropertyLabel;

class CPropertyList : public PropertyGridCtrl {
  Q_OBJECT
 public:
  enum Group { kAppearanceGroup = 0, kGeometryGroup = 1, kIntensityGroup = 2, kCoordinateGroup = 3 };
  // Data words of the rows: the high nibble says what they edit, the rest is an index.
  static constexpr quint64 kAppearanceData = 0x10000000;
  static constexpr quint64 kCoordinateData = 0x20000000;
  static constexpr quint64 kResultData = 0x40000000;
  static constexpr quint64 kDataKindMask = 0xF0000000;

  CPropertyList(PropertyListHost* host, QWidget* parent = nullptr);

  void ShowSelection();
  void RefreshGeometry(bool useCachedValues);
  void RefreshResults();
  void RefreshAfterUnitChange();
  void RefreshAttributes();
  // Forgets what is shown (the groups keep their captions).
  void Clear();
  void ClearAllGroups();
  // Empties the cached property set.
  void ForgetCache() { cache_ = CPropertySet(); }
  // Forgets the shown object only, so the next ShowSelection shows afresh.
  void ForgetObject() { object_ = nullptr; }

  PropertyGridProperty* GroupProperty(int group) const { return GetProperty(group); }
  IPropertyObject* ShownObject() const { return object_; }
  const CCombination& ShownCombination() const { return combination_; }
  bool ShowsRelation() const { return relationA_ != nullptr; }
  const CPropertySet& Cache() const { return cache_; }

  void OnPropertyChanged(PropertyGridProperty* property) override;

  // Fills `set` with the rows of a combination (sections by its mode).
  void AddCombinationRows(CPropertySet& set, CCombination& combination, bool useCachedValues);

 protected:
  bool event(QEvent* event) override;

 private:
  void ShowObject(IPropertyObject* object);
  void ShowCombination(const CCombination& combination);
  void ShowRelation(IPropertyObject* a, IPropertyObject* b);
  void ClearGroup(int group);
  void BuildAppearance(const std::vector<CPropertyRow>& rows);
  void BuildResults(const std::vector<ResultRow>& rows);
  void BuildIntensity(const std::vector<QString>& texts);
  void BuildCoordinates(const std::vector<CoordinateEntry>& entries);
  PropertyGridProperty* MakeRowProperty(const CPropertyRow& row, quint64 data);
  void FillLabel(CMFCPropertyGridPropertyLabel& label, const CPropertyRow& row);
  void UpdateAppearanceInPlace(const std::vector<CPropertyRow>& rows);
  void UpdateResultsInPlace(const std::vector<ResultRow>& rows);
  void UpdateIntensityInPlace(const std::vector<QString>& texts);
  void UpdateCoordinatesInPlace(const std::vector<CoordinateEntry>& entries);
  // A fresh property set from the shown object (empty sections when it declines).
  CPropertySet AskObject(uint32_t mode, bool useCachedValues);
  // Compares new rows with the cache and rebuilds or updates the group; the rows become the cache.
  void TakeAppearanceRows(std::vector<CPropertyRow>&& rows);
  // As above for the result rows; true when group 1 was rebuilt.
  bool TakeResultRows(std::vector<ResultRow>&& rows);
  // Result rows of a shown combination or relation; true when group 1 was rebuilt.
  bool RefreshResultRows(bool useCachedValues);
  void FillSegment(PropertyGridProperty* property, const ResultRow& row);
  void ApplyRow(const CPropertyRow& row);
  void ApplyCombinationRow(const CPropertyRow& row);
  void EditAppearance(PropertyGridProperty* property, size_t index);
  void EditCoordinate(PropertyGridProperty* property, size_t index);
  void EditResult(PropertyGridProperty* property, size_t index);
  void EditName();
  PropertyGridProperty* FindInGroup(int group, quint64 data) const;
  // The sibling of `property` in group 3 with the same entry and `tag`.
  PropertyGridProperty* CoordinateSibling(quint64 data, char tag) const;
  void Relayout();

  PropertyListHost* host_;
  IPropertyObject* object_ = nullptr;
  IPropertyObject* relationA_ = nullptr;
  IPropertyObject* relationB_ = nullptr;
  CCombination combination_;
  CPropertySet cache_;
};

// The dockable pane holding the grid; showing it rebuilds the grid from the
// current selection, hiding it empties the cache.
class CPropertyPane : public QDockWidget {
  Q_OBJECT
 public:
  CPropertyPane(PropertyListHost* host, QWidget* parent = nullptr);
  CPropertyList* List() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  CPropertyList* list_;
};
