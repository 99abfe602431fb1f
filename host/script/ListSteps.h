// ListSteps.h - script steps for the list's filter box, the status bar and the clipboard.
#pragma once

// Adds `filter TEXT`, `show status` and `show clipboard` to the script front end.
void RegisterListSteps();
