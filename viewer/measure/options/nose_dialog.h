// The nosepiece window's serial-port box: the system's serial ports by name, with the
// stored port kept as typed when the system does not have it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace kestrix {

// The names of the system's serial ports, in name order. Tests put a scripted list in
// place of the system's; an empty function restores the system's.
QStringList SerialPortNames();
void SetSerialPortLister(std::function<QStringList()> lister);

// Fills `box` with the serial ports and selects `com` (letter case aside); a stored
// port the system lacks is appended and selected, so that it is kept as typed.
void FillNosePortBox(QComboBox& box, const QString& com);

// The port to store: the selected port, or the text typed in the box.
QString NosePortText(const QComboBox& box);

}  // namespace kestrix
