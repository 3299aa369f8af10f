#pragma once
// A user-made group of objects of one layer with a label of its own.
#include <QRect>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class IPropertyObject;

struct CCombination {
  struct CachedValue {
    QString text;
    std::optional<double> value;  // the script's number, when it gave one
  };

  std::string typeKey;  // key of its user measurement type; empty for none
  bool bLabel = false;
  bool bMemberLabels = true;
  QString name;
  QRect labelRect;
  QPoint labelOffset;
  uint32_t labelColor = 0;
  std::vector<IPropertyObject*> members;  // not owned
  std::vector<std::string> labelKeys;
  std::map<std::string, CachedValue> valueCache;

  bool HasKey() const { return !typeKey.empty(); }
  // The user name; else, with automatic naming on, the user type's name followed by
  // the number of earlier combinations of that type in the layer plus one. False when
  // there is no name.
  bool GetName(QString& out) const;
  // The label is enabled and shows the name or a script value; hidden while its
  // members are dragged with "HideMoving" on.
  bool HasLabel() const;
  // Same combination as far as the grid is concerned: key and member list.
  bool SameAs(const CCombination& other) const { return typeKey == other.typeKey && members == other.members; }
};
