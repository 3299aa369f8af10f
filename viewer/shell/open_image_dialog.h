// Runs the open-image dialog. Kept apart from the main frame's headers: the dialog
// names the edition by the imaging library's type.
#pragma once

#include <QStringList>

class ProfileStore;
class QWidget;

namespace kestrix {

// The paths the user chose (empty when cancelled). The dialog starts on the
// all-supported filter, so that a folder shows every picture it can open.
QStringList RunOpenImageDialog(QWidget* parent, bool astronomy, ProfileStore& profile, const QStringList& filters);

}  // namespace kestrix
