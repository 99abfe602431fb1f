// DialogSteps.h - the script steps for the controls of modal windows.
#pragma once

// Adds set, insert, caret, pick, check, click, page and focus to the script front end, and
// the dialogs' update handlers to the idle step. Call once before running a script.
void RegisterDialogSteps();
