// BuildPlan.h - what Build runs for a set of sources: the generator command for DBD, PSB and
// MFS sources (the profile's [Build] Command, "imscat gen --location %l %f" when none is
// set), and for a stage 1 deck the extract into a transaction file and its import into the
// location (transactions of the same name replaced).
#pragma once

#include <string>
#include <vector>

#include "BuildRunner.h"

inline constexpr const char* kDefaultBuildCommand = "imscat gen --location %l %f";

// A COBOL program: Build translates its EXEC DLI commands (imsexecdli) and compiles it with
// cobc into the module NAME.so in the location, where imsrun and Run Program find it.
bool IsCobolProgram(const std::string& path);

// Steps for `sources` into the catalog in `location`. In `command` the word %f stands for the
// generator sources (one argument each) and %l for the location; without %f they come last.
// `workDir` holds the stage 1 transaction files. Programs are looked up on `searchPath`.
// Empty with the reason in `error` when a program cannot be found or the command is empty.
std::vector<BuildRunner::Step> PlanBuild(const std::vector<std::string>& sources, const std::string& location,
                                         const std::string& command, const std::string& workDir,
                                         const std::string& searchPath, std::string* error);

// The sources of `dir` that Build generates (.dbd, .psb, .mfs, .asm) or compiles (.cbl, .cob),
// DBDs first, then PSBs, MFS formats, stage 1 decks and COBOL programs, each kind in name order.
std::vector<std::string> BuildableSourcesIn(const std::string& dir);

// `name` as a program on `searchPath` (':' separated); a name with '/' is taken as it is.
// Empty when there is no executable file of that name.
std::string FindProgram(const std::string& name, const std::string& searchPath);

// The words of a command line: split at blanks, double quotes keep blanks in a word.
std::vector<std::string> SplitCommandWords(const std::string& text);
