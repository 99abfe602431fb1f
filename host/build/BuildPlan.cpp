// BuildPlan.cpp - the steps of a build.
// SPDX-License-Identifier: Apache-2.0
#include "BuildPlan.h"

#include "path_search.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <strings.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EbcdicText.h"
#include "SourceDocument.h"

namespace {
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Shown(const std::vector<std::string>& argv) {
  std::string out;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i) out += ' ';
    out += i == 0 ? BaseName(argv[i]) : argv[i];
  }
  return out;
}

void ReplaceAll(std::string* s, const std::string& what, const std::string& with) {
  for (std::size_t at = s->find(what); at != std::string::npos; at = s->find(what, at + with.size()))
    s->replace(at, what.size(), with);
}

int KindOrder(SourceKind kind) {
  switch (kind) {
    case SourceKind::Dbd: return 0;
    case SourceKind::Psb: return 1;
    case SourceKind::Mfs: return 2;
    case SourceKind::Stage1: return 3;
    default: return 4;
  }
}
}  // namespace

std::vector<std::string> SplitCommandWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string FindProgram(const std::string& name, const std::string& searchPath) {
  return pathsearch::FindProgram(name, searchPath);
}

bool IsCobolProgram(const std::string& path) {
  for (const char* end : {".cbl", ".cob"})
    if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, end) == 0) return true;
  return false;
}

std::vector<BuildSource> BuildableSourcesIn(const std::string& dir, std::vector<std::string>* skipped) {
  static const char* const kSourceEndings[] = {".dbd", ".psb", ".mfs", ".asm", ".mac", ".src", ".txt", ".s1", ".stage1"};
  std::vector<BuildSource> found;
  std::vector<std::string> others;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    const bool sourceName = std::any_of(std::begin(kSourceEndings), std::end(kSourceEndings), [&](const char* end) {
      return name.size() > std::strlen(end) && strcasecmp(name.c_str() + name.size() - std::strlen(end), end) == 0;
    });
    if (!sourceName && !IsCobolProgram(name)) continue;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!sourceName) {
      found.push_back({path, SourceKind::Unknown, true});
      continue;
    }
    const SourceKind kind = SourceKindOfContent(path);
    if (IsBuildableKind(kind)) found.push_back({path, kind});
    else others.push_back(path);
  }
  closedir(d);
  std::sort(found.begin(), found.end(), [](const BuildSource& a, const BuildSource& b) {
    int ka = KindOrder(a.kind), kb = KindOrder(b.kind);
    return ka != kb ? ka < kb : BaseName(a.path) < BaseName(b.path);
  });
  std::sort(others.begin(), others.end());
  if (skipped) *skipped = std::move(others);
  return found;
}

namespace {

// The source reader's own test of a file's first bytes (EBCDIC records or lines).
bool FileLooksEbcdic(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(8192, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return !head.empty() && LooksLikeEbcdic(head);
}

bool HasWord(const std::vector<std::string>& words, const char* word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::vector<BuildRunner::Step> PlanBuild(const std::vector<BuildSource>& sources, const std::string& location,
                                         const std::string& command, const std::string& workDir,
                                         const std::string& searchPath, std::string* error,
                                         const BuildSettings& settings) {
  std::vector<BuildRunner::Step> steps;
  const bool goOn = sources.size() > 1;
  std::vector<std::string> words = SplitCommandWords(command.empty() ? kDefaultBuildCommand : command);
  // imscat gen takes the profile's code page and device sizes after its "gen".
  const bool imscatGen = words.size() >= 2 && BaseName(words[0]) == "imscat" && words[1] == "gen";
  std::string generator, imscat, translator, cobc;
  std::vector<std::vector<std::string>> addedOf;  // the options each step's sources add
  int decks = 0;
  for (const BuildSource& source : sources) {
    if (source.cobol) {
      if (translator.empty()) translator = FindProgram("imsexecdli", searchPath);
      if (cobc.empty()) cobc = FindProgram("cobc", searchPath);
      if (translator.empty() || cobc.empty()) {
        *error = std::string("the program ") + (translator.empty() ? "imsexecdli" : "cobc (GnuCOBOL)") + " cannot be found";
        return {};
      }
      const std::string& program = source.path;
      std::string name = BaseName(program);
      name.resize(name.size() - 4);
      // The translated program and its copybook (NAME.dib) in the build's own directory.
      const std::string translated = workDir + "/" + name + ".cbl", module = location + "/" + name + ".so";
      const std::size_t slash = program.rfind('/');
      const std::string sourceDir = slash == std::string::npos ? "." : program.substr(0, slash);
      BuildRunner::Step translate{{translator, "-o", translated, program}, program, {}, goOn, {}, {}, {}};
      translate.display = "imsexecdli -o " + name + ".cbl " + program;
      BuildRunner::Step compile{{cobc, "-m", "-I", workDir, "-I", sourceDir, "-o", module, translated}, program, {}, goOn, {}, translated, {}};
      compile.display = "cobc -m -o " + module + " " + name + ".cbl";
      steps.push_back(translate);
      steps.push_back(compile);
      continue;
    }
    if (source.kind != SourceKind::Stage1) {
      if (words.empty()) {
        *error = "the build command is empty";
        return {};
      }
      if (generator.empty()) generator = FindProgram(words[0], searchPath);
      if (generator.empty()) {
        *error = "the build program " + words[0] + " cannot be found";
        return {};
      }
      std::vector<std::string> added;
      if (imscatGen && !settings.codePage.empty() && !HasWord(words, "--encoding") && FileLooksEbcdic(source.path))
        added.insert(added.end(), {"--encoding", settings.codePage});
      if (imscatGen && source.kind == SourceKind::Mfs && !settings.deviceSizes.empty() &&
          !HasWord(words, "--device-sizes"))
        added.insert(added.end(), {"--device-sizes", settings.deviceSizes});
      // imscat gen takes many files in one run (one start, one catalog opened) and names each
      // on its lines: the sources in a row that need the same options share a step. Another
      // command is given one source at a time.
      addedOf.resize(steps.size());
      if (imscatGen && !steps.empty() && !steps.back().sources.empty() && addedOf.back() == added) {
        steps.back().sources.push_back(source.path);
      } else {
        BuildRunner::Step step;
        step.goOn = goOn;
        step.sources = {source.path};
        steps.push_back(step);
        addedOf.resize(steps.size());
        addedOf.back() = added;
      }
      continue;
    }
    if (imscat.empty()) imscat = FindProgram("imscat", searchPath);
    if (imscat.empty()) {
      *error = "the program imscat cannot be found";
      return {};
    }
    const std::string& deck = source.path;
    std::string transactions = workDir + "/" + std::to_string(++decks) + "-" + BaseName(deck) + ".transactions";
    // The transaction file lives in the build's own directory: shown by its name alone.
    BuildRunner::Step extract{{imscat, "extract-transactions", deck, transactions}, deck, {}, goOn, {}, {}, {}};
    const bool ebcdic = !settings.codePage.empty() && FileLooksEbcdic(deck);
    if (ebcdic) extract.argv.insert(extract.argv.begin() + 2, {"--encoding", settings.codePage});
    extract.display = "imscat extract-transactions " + (ebcdic ? "--encoding " + settings.codePage + " " : std::string()) +
                      deck + " " + BaseName(transactions);
    BuildRunner::Step import{{imscat, "import-transactions", "--location", location, "--replace", transactions},
                             deck, {}, goOn, {}, {}, {}};
    import.display = "imscat import-transactions --location " + location + " --replace " + BaseName(transactions);
    steps.push_back(extract);
    steps.push_back(import);
  }
  addedOf.resize(steps.size());
  // The generator steps' command lines: %f is each of their sources, %l the location.
  for (std::size_t n = 0; n < steps.size(); ++n) {
    BuildRunner::Step& step = steps[n];
    if (step.sources.empty()) continue;
    bool filePlaced = false;
    for (const std::string& word : words) {
      if (word == "%f") {
        step.argv.insert(step.argv.end(), step.sources.begin(), step.sources.end());
        filePlaced = true;
        continue;
      }
      std::string w = word;
      ReplaceAll(&w, "%l", location);
      step.argv.push_back(w);
    }
    if (!filePlaced) step.argv.insert(step.argv.end(), step.sources.begin(), step.sources.end());
    if (!addedOf[n].empty()) step.argv.insert(step.argv.begin() + 2, addedOf[n].begin(), addedOf[n].end());
    step.argv[0] = generator;
    if (step.sources.size() == 1) step.source = step.sources.front();
    step.display = Shown(step.argv);
  }
  return steps;
}
