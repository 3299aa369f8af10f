// The controls every capture naming page shares: the name-format, sub-folder and
// file-type lists, the folder field, and the showing of a failed check (message
// and focus). The rules behind them are the capture profile's.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imaging/edition.h"

class CMFCEditBrowseCtrlEx;
class ProfileStore;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace kestrix {

struct FolderCheck;

// A control named by its id, and a static text named for the language tables.
template <class W>
W* Control(QWidget* parent, int id) {
  auto* w = new W(parent);
  w->setObjectName(QString::number(id));
  return w;
}
QLabel* StaticLabel(QWidget* parent, const char* name);

// The seven name formats: six time-stamp styles and the four-digit counter.
void FillNameFormatList(QComboBox* list, int selected);
// Sub-folder styles: three in the standard edition, eight in the astronomy edition.
void FillSubFolderList(QComboBox* list, Edition edition, int selected);
// "ext (description)" entries of the ordinary image formats a naming page offers;
// "fit (FITS)" ends the astronomy list, "bmp (BMP)" the standard one when "Auto"
// "BMP" is set.
void FillImageFormatList(QComboBox* list, Edition edition, const ProfileStore& profile);
QStringList ImageFormatEntries(Edition edition, const ProfileStore& profile);
// The extension a file-type code names files with: "fit" for FITS, "raw" for the
// program's raw file, else the image library's; empty when the code names none.
std::string FileTypeExtension(int code);
// "fit (FITS)" in the astronomy edition; "dng (DNG)" and "raw (RAW)" otherwise.
void FillRawFormatList(QComboBox* list, Edition edition);
// Selects the last entry whose text begins with the stored extension, else the first.
void SelectStoredExtension(QComboBox* list, const std::string& extension);

// A folder field with its folder browse button.
CMFCEditBrowseCtrlEx* MakeFolderField(QWidget* parent, int id);

// Shows the message of a failed check with an information icon and moves the focus.
void RefuseField(QWidget* page, QWidget* field, const char* key);
// The system error box of a folder that could not be made (errno).
using SystemErrorBox = std::function<void(int error_number)>;
// True when the check passed; else its message (or the system error box) is shown
// and the focus moved to `field`.
bool AcceptFolderCheck(QWidget* page, QWidget* field, const FolderCheck& check, const SystemErrorBox& system_error);

// Spin buttons for a number edit: they step the edit's number within [minimum,
// maximum]; the edit keeps any text typed, which its page checks itself.
QSpinBox* AttachSpin(QLineEdit* edit, int id, int minimum, int maximum);

// A whole number: the trimmed text read whole in base 10 (no sign but a leading '-');
// nothing when it holds anything else or does not fit in 64 bits.
std::optional<int64_t> ParseWholeNumber(const QString& text);
// A whole number typed in an edit: "ids_integerinvalid" when it holds none,
// "ids_outofrange" outside [minimum, maximum]; the focus goes to the edit.
bool ReadNumberField(QWidget* page, QWidget* edit, const QString& text, int minimum, int maximum, int* value);

}  // namespace kestrix
