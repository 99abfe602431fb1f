// BuildSteps.h - script steps for the build and the Problems list.
#pragma once

// Adds `wait build [SECONDS]`, `show problems` and `problems open N` to the script front end.
void RegisterBuildSteps();
