// The install command of the about box and of message 1165: the recorded update is
// verified again and its folder shown in the file manager, with a note that the
// package is installed with the system's package tools. The package is never run.
#pragma once

class QWidget;

namespace kestrix {
namespace updater {
class PatchwellClient;
}

// True when a verified package was shown.
bool ShowUpdatePackage(QWidget* parent, updater::PatchwellClient& client);

}  // namespace kestrix
