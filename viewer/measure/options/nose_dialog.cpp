#include "nose_dialog.h"

#include <QComboBox>
#include <QSerialPortInfo>

#include <algorithm>

#include "xlate_qt.h"

namespace kestrix {
namespace {

std::function<QStringList()>& Lister() {
  static std::function<QStringList()> lister;
  return lister;
}

}  // namespace

QStringList SerialPortNames() {
  QStringList names;
  if (Lister()) {
    names = Lister()();
  } else {
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) names << port.portName();
  }
  std::sort(names.begin(), names.end());
  names.removeDuplicates();
  return names;
}

void SetSerialPortLister(std::function<QStringList()> lister) { Lister() = std::move(lister); }

void FillNosePortBox(QComboBox& box, const QString& com) {
  box.clear();
  box.addItems(SerialPortNames());
  box.setCurrentIndex(-1);
  if (com.isEmpty()) return;
  // The whole name must match: a prefix would put another port (ttyS10 for ttyS1) in
  // the place of the stored one.
  int found = -1;
  for (int i = 0; i < box.count() && found < 0; ++i)
    if (box.itemText(i).compare(com, Qt::CaseInsensitive) == 0) found = i;
  if (found < 0) {
    box.addItem(com);
    found = box.count() - 1;
  }
  box.setCurrentIndex(found);
}

QString NosePortText(const QComboBox& box) { return box.currentText(); }

SlotCount ReadSlotCount(const QString& typed) {
  bool number = false;
  const int count = typed.trimmed().toInt(&number);
  if (!number) return {0, xlate_qstring("ids_integerinvalid")};
  if (count < kMinNoseSlots || count > kMaxNoseSlots)
    return {0, xlate_qformat("ids_intminmax", kMinNoseSlots, kMaxNoseSlots)};
  return {count, {}};
}

void ResizeObjectives(NosepieceTable& table, int count) {
  if (count < 0 || size_t(count) == table.vec.size()) return;
  table.vec.resize(size_t(count));
  for (size_t i = 0; i < table.vec.size(); ++i)
    if (table.vec[i].name.isEmpty()) table.vec[i].name = QStringLiteral("#%1").arg(i + 1);
}

std::optional<QString> AcceptObjectiveName(const NosepieceTable& table, size_t index, const QString& typed,
                                           const std::function<bool(const QString&)>& magnification_exists) {
  QString name = typed;
  while (!name.isEmpty() && name.back().isSpace()) name.chop(1);
  name.truncate(127);
  if (name.isEmpty()) return name;
  for (size_t i = 0; i < table.vec.size(); ++i)
    if (i != index && table.vec[i].name == name) return std::nullopt;
  if (magnification_exists && magnification_exists(name)) return std::nullopt;
  return name;
}

}  // namespace kestrix
