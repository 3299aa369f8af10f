#pragma once
// The one table of the picture commands' dialogs by template id, run for the image
// view's commands: `value` goes in and comes back as the command reads it (the
// colour channel, the gamma in tenths, the bit count).
#include <functional>

class ImageSettings;
class QWidget;

namespace kestrix {
class Dib;
}

// The image-processing settings the dialogs read and write (the application's, kept
// for the program's life); null: closed settings, defaults read and nothing written.
void SetPictureDialogSettings(ImageSettings* settings);
// Whether the table holds the dialog of `templateId`.
bool HasPictureDialog(int templateId);
// Runs the dialog of `templateId` modally over `owner` on the picture in `slot` of
// `view`; true for OK. The commands that record their own undo steps (curves,
// rotation, size, quantization) answer true when they recorded one, also after an
// Apply followed by Cancel. For a template id it does not know: no dialog, `value` 0
// (nothing applied), false.
bool RunPictureDialog(int templateId, void* view, QWidget* owner, kestrix::Dib& slot,
                      const std::function<void(void* view)>& repaint, int& value);
