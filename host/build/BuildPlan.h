// BuildPlan.h - what Build runs for a set of sources: the generator command for DBD, PSB and
// MFS sources (the profile's [Build] Command, "imscat gen --location %l %f" when none is
// set), and for a stage 1 deck the extract into a transaction file and its import into the
// location (transactions of the same name replaced).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "BuildRunner.h"
#include "SourceDocument.h"

inline constexpr const char* kDefaultBuildCommand = "imscat gen --location %l %f";

// A source to build and what its statements make it (SourceKindOfContent).
struct BuildSource {
  std::string path;
  SourceKind kind = SourceKind::Unknown;
  bool cobol = false;  // a COBOL program (IsCobolProgram)
};

// What the profile adds to the default generator command and the stage 1 extract: the code
// page of EBCDIC sources ([Editor] CodePage, as the editor reads them) and the 3270-An sizes
// no stage 1 deck gives ([MFS] DeviceSizes).
struct BuildSettings {
  std::string codePage;     // given as --encoding for a source in EBCDIC
  std::string deviceSizes;  // given as --device-sizes for an MFS source
};

// A COBOL program (.cbl, .cob): Build translates its EXEC DLI commands (imsexecdli) and
// compiles it with cobc into the module NAME.so in the location, where imsrun and Run Program
// find it.
bool IsCobolProgram(const std::string& path);

// Steps for `sources` into the catalog in `location`, one source after the other: the
// generator command for each DBD, PSB and MFS source, the extract and the import for each
// stage 1 deck. In `command` the word %f stands for the source and %l for the location;
// without %f the source comes last. imscat gen is given the sources in a row that take the
// same options in one step (%f is each of them, in order). `workDir` holds the stage 1 transaction files. Programs
// are looked up on `searchPath`. With more than one source a failed one does not end the
// build. Empty with the reason in `error` when a program cannot be found or the command is
// empty. When the command is imscat gen, `settings` add --encoding to an EBCDIC source and
// --device-sizes to an MFS source, unless the command gives them; the extract of an EBCDIC
// deck gets --encoding too.
std::vector<BuildRunner::Step> PlanBuild(const std::vector<BuildSource>& sources, const std::string& location,
                                         const std::string& command, const std::string& workDir,
                                         const std::string& searchPath, std::string* error,
                                         const BuildSettings& settings = {});

// The sources of `dir` that Build generates, by their statements whatever their names: DBDs
// first, then PSBs, MFS formats and stage 1 decks, each kind in name order. The files with a
// source's name (.dbd, .psb, .mfs, .asm, .mac, .src, .txt, .s1, .stage1) that are none of
// these go to `skipped`. COBOL programs come last, in name order.
std::vector<BuildSource> BuildableSourcesIn(const std::string& dir, std::vector<std::string>* skipped = nullptr);

// `name` as a program on `searchPath` (':' separated); a name with '/' is taken as it is.
// Empty when there is no executable file of that name.
std::string FindProgram(const std::string& name, const std::string& searchPath);

// The words of a command line: split at blanks, double quotes keep blanks in a word.
std::vector<std::string> SplitCommandWords(const std::string& text);
