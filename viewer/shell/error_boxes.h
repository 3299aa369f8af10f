// Error boxes after a failed system call: the system's text for the error code and
// the code in hexadecimal, in a warning box owned by the main window. The system
// texts come from the project's one errno table (the code's errno, its strerror).
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace kestrix {

// Composed texts hold at most this many characters.
inline constexpr qsizetype kErrorBoxMaxChars = 1023;

// The system's text for a Win32 error code, ending with a line break; empty when the
// system has none (an empty text counts as none).
QString GetSystemErrorText(uint32_t code);

// The texts the boxes show (the functions below show exactly these).
QString LastErrorBoxText(int error_number);
QString SystemErrorBoxText(uint32_t code);
QString PrefixedSystemErrorBoxText(uint32_t code, const QString& prefix);

// The owner of the boxes (the main window once it exists; null before).
void SetErrorBoxOwner(QWidget* owner);

// The last error is the calling thread's errno, read first thing.
void ShowLastErrorBox();
void ShowSystemErrorBox(uint32_t code);
// The system error box of an errno (a folder or file the program could not make).
void ShowErrnoErrorBox(int error_number);
void ShowPrefixedSystemErrorBox(uint32_t code, const QString& prefix);

}  // namespace kestrix
