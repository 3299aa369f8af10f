// The user's default save options per format, and the options dialog. The store keeps
// them in the settings file of the company and product (group "rastio"); the dialog is
// drawn from the options Rastio describes (save_options.h).
#pragma once

#include "rastio/image_info.h"

#include <cstdint>

class QWidget;

// Loads the stored defaults; call once at start-up, before the other iopt_ functions.
void iopt_init(const char* company, const char* product);
// Stores the defaults and forgets them.
void iopt_fini();

// The 32-byte format record with the user's defaults: format number at 0, then the
// format's options. Valid until the next iopt_ call that changes the defaults.
const uint8_t* iopt_get_default(uint32_t format);
// The defaults written into an ImageInfo: the 32-byte record and, for TFT, the form and
// ratio fields.
void iopt_apply_default(uint32_t format, ImageInfo* info);

// Non-zero when the format has options to edit.
int iopt_bDlg(uint32_t format);

// Runs the format's options dialog over `owner`. Mode 1 edits the stored defaults (and
// stores them on OK); mode 0 edits the options of one save, starting from `result` when
// its format number is this format, else from the defaults. On OK the options are
// written into `result` and the answer is 1; on cancel (or a format without options)
// nothing changes and the answer is 0.
int iopt_Dlg(ImageInfo* result, uint32_t format, QWidget* owner, int mode);
