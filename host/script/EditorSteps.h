// EditorSteps.h - script steps for the source window: typing, moving the caret, keys with
// Ctrl and Alt, and what the window shows.
#pragma once

// Adds `editor ...`, `show editor`, `show source` and `key CTRL+...` to the script front end.
void RegisterEditorSteps();
