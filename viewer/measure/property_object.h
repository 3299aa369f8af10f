#pragma once
// A measurement object as the property grid sees it: it describes itself in a
// property set, takes edited rows and coordinates back, and answers the segment
// queries of its segment lists. The measurement objects implement it.
#include <QString>

#include "property_set.h"

class IPropertyObject {
 public:
  virtual ~IPropertyObject() = default;

  // Fills the sections `set.mode` asks for; false when it has nothing to show.
  virtual bool BuildProperties(CPropertySet& set, bool useCachedValues) = 0;
  // Takes one changed appearance row, redraws and notifies as it requires; false
  // when the row is not one of the object's own.
  virtual bool ApplyPropertyEdit(const CPropertyRow& row) = 0;
  // Takes the changed coordinates of entry `which`; false when nothing changed.
  virtual bool ApplyPointEdit(int which, const CoordinateEntry& entry) = 0;
  // Runs the object's own text dialog for an edit-dialog row.
  virtual bool EditInDialog() = 0;
  virtual int GetMeasureType() const = 0;
  virtual int GetKind() const = 0;
  virtual QString GetName() const = 0;
  virtual void SetName(const QString& name) = 0;
  virtual void Invalidate() = 0;
  virtual void NotifyStyleChanged(int event) = 0;

  virtual int GetSegmentCount() const = 0;
  virtual bool GetSegmentLength(int index, double& length) const = 0;
  virtual int GetVertexAngleCount() const = 0;
  virtual bool GetVertexAngle(int index, double* radians) const = 0;
};
