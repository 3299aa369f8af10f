// The one save question for several closing frames (Close All, Close Temporary
// Images): the views inside the frames that can be saved go through PromptSaveViews,
// so one modified view leaves the question to its frame, several get the "Save Files"
// dialog once, and its Batch Save saves them all by automatic names.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "settings_table.h"
#include "window_commands.h"

namespace kestrix {

class AutoSaveNamer;
struct BatchSaveChoice;
struct SaveQuestions;

using BatchSaveDialog = std::function<std::optional<BatchSaveChoice>()>;

// The program's questions: "Save Files" is the save-prompt dialog; the batch-save
// dialog is the capture part's (none: Batch Save then saves only views that have
// files of their own).
SaveQuestions ProgramSaveQuestions(QWidget* parent, BatchSaveDialog batch_dialog = {});

// The prompt the tab commands take (the multi-save answer is set here); `namer`
// outlives it.
FramePrompt FrameSavePrompt(Edition edition, AutoSaveNamer* namer, SaveQuestions questions);
// The same with the program's questions, owned by `parent`.
FramePrompt FrameSavePrompt(Edition edition, AutoSaveNamer* namer, QWidget* parent,
                            BatchSaveDialog batch_dialog = {});

}  // namespace kestrix
