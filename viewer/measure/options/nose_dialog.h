// The nosepiece window's rules: the serial-port box with the system's serial ports by
// name (the stored port kept as typed when the system does not have it), the number of
// objectives and the names they may take.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "objective_turret.h"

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

inline constexpr int kMinNoseSlots = 2;
inline constexpr int kMaxNoseSlots = 9;

// The number of objectives typed in the slot field, or the message that refuses it
// (not a whole number, or outside 2..9).
struct SlotCount {
  int count = 0;
  QString refusal;
};
SlotCount ReadSlotCount(const QString& typed);

// Shortens the objectives to `count` or appends uncalibrated ones; when the number
// changed, every objective without a name is named "#slot".
void ResizeObjectives(NosepieceTable& table, int count);

// The name objective `index` may take: the typed text without trailing white space, at
// most 127 characters; empty is allowed. Nothing when another objective has exactly
// that name or `magnification_exists` knows it.
std::optional<QString> AcceptObjectiveName(const NosepieceTable& table, size_t index, const QString& typed,
                                           const std::function<bool(const QString&)>& magnification_exists);

}  // namespace kestrix
