// CommandSteps.h - script steps for what the host asks of its plug-ins on a person's behalf.
#pragma once

// Adds `fileproperties PATH` to the script front end. Call once before running a script.
void RegisterCommandSteps();
