#pragma once
// What the measurement property grid needs from the measurement side beyond the
// objects themselves: the selection, combinations and their presets, label
// items, the custom calculations, relations, exports and the program's state.
// The measurement and layer code implement it.
#include <QRect>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "calculation_label.h"
#include "colorref.h"
#include "combination.h"
#include "property_object.h"

class PropertyListHost {
 public:
  virtual ~PropertyListHost() = default;

  // The selection of the active layer container, in selection order.
  virtual std::vector<IPropertyObject*> Selection() const = 0;
  // The combination exactly formed by the selection, if any.
  virtual std::optional<CCombination> FindGroupOfSelection() const = 0;
  // The image rectangle of the object's layer container (inclusive edges).
  virtual QRect ImageRect(const IPropertyObject* object) const = 0;

  virtual bool AddRelationRows(CPropertySet& set, IPropertyObject* a, IPropertyObject* b) = 0;
  virtual void ExportObjectValues(IPropertyObject* object, bool lengths, int entry) = 0;
  virtual std::vector<int> GetLabelItemsForKind(int kind) const = 0;
  virtual QString LabelItemName(int bit) const = 0;
  virtual std::vector<CalculationLabel> CalculationLabels() const = 0;
  virtual bool FindCombinationPreset(const std::string& key) const = 0;
  virtual std::optional<QString> EvaluateLuaColumn(const CCombination& combination, const std::string& typeKey) = 0;
  virtual QString AbbreviateText(const QString& text) const = 0;
  virtual COLORREF DefaultLabelColour() const = 0;

  // Applies a combination's changed label row in its layer.
  virtual void ApplyCombinationRow(const CCombination& combination, const CPropertyRow& row) = 0;
  // Stores a combination's new name in its layer and redraws it.
  virtual void RenameCombination(const CCombination& combination, const QString& name) = 0;
  // The layer name dialog; true with the edited text on OK.
  virtual bool RunLayerNameDlg(QString& name) = 0;

  virtual bool MeasurementsLoading() const = 0;
  virtual bool NoMeasurementModules() const = 0;
  virtual void MeasurementEventHook(int event) = 0;

  // The program's number of decimals (0..6) and angle unit (0 radian, 1 degree, 2 half-turn).
  virtual int DecimalsIndex() const = 0;
  virtual int AngleUnit() const = 0;
};
