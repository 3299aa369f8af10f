#pragma once
// The viewer's private event types, keeping their documented numbers inside Qt's
// user range. Types registered by name (RegisteredEventType) come from the top of
// the range and cannot collide with these.
#include <QEvent>

// Posted by CFocusEdit to its parent when editing ends (focus lost or Enter).
inline constexpr QEvent::Type EventFocusEditDone = QEvent::Type(1174);
// Sent by the tree option control to its parent when the user changes an item.
inline constexpr QEvent::Type EventTreeOptionChanged = QEvent::Type(1824);
// Posted by a background job to its progress dialog with the percentage.
inline constexpr QEvent::Type EventJobProgress = QEvent::Type(1929);
