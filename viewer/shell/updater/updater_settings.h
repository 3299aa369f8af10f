// Where the updater's machine-wide settings and files live: the system-scope group
// "Updater" gives the accepted publishers' public keys ("PublisherKeys", PEM, one text
// or a list) and an optional CA file ("CaFile"); setups go to
// <data home>/patchwell/<product>/ and the log is <documents>/<product>/patchwell.log.
#pragma once

#include "patchwell_client.h"

class QSettings;

namespace kestrix::updater {

// Fills the keys, the CA file, the setup folder and the wall clock of a config for
// `product` and `current_version`. `system` is the system-scope settings.
UpdaterConfig LoadUpdaterConfig(const QSettings& system, const std::string& product,
                                const std::string& current_version);

std::string UpdateLogPath(const std::string& product);

}  // namespace kestrix::updater
