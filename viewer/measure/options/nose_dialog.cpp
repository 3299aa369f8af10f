#include "nose_dialog.h"

#include <QComboBox>
#include <QSerialPortInfo>

#include <algorithm>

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

}  // namespace kestrix
