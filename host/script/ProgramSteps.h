// ProgramSteps.h - script steps for the programs the host started: wait for them and show
// what they wrote, as the output pane shows it.
#pragma once

// Adds `wait programs` to the script front end. Call once before running a script.
void RegisterProgramSteps();
