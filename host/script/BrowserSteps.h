// BrowserSteps.h - the script steps of a document window's category tree and detail list.
#pragma once

// Adds the steps (tree, list, activate, show list, show tree, refresh, F1 and Shift+F1) to
// the script front end; once is enough, more calls change nothing.
void RegisterBrowserSteps();
