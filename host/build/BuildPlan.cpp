// BuildPlan.cpp - the steps of a build.
#include "BuildPlan.h"

#include "path_search.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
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

bool IsCobolProgram(const std::string& path) { return EndsWith(path, ".cbl") || EndsWith(path, ".cob"); }

std::vector<std::string> BuildableSourcesIn(const std::string& dir) {
  std::vector<std::string> found;
  DIR* d = opendir(dir.c_str());
  if (!d) return found;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || (!IsBuildableKind(SourceKindOfPath(name)) && !IsCobolProgram(name))) continue;
    std::string path = dir + (dir.back() == '/' ? "" : "/") + name;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(path);
  }
  closedir(d);
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    int ka = KindOrder(SourceKindOfPath(a)), kb = KindOrder(SourceKindOfPath(b));
    return ka != kb ? ka < kb : BaseName(a) < BaseName(b);
  });
  return found;
}

std::vector<BuildRunner::Step> PlanBuild(const std::vector<std::string>& sources, const std::string& location,
                                         const std::string& command, const std::string& workDir,
                                         const std::string& searchPath, std::string* error) {
  std::vector<BuildRunner::Step> steps;
  std::vector<std::string> generated, decks, programs;
  for (const std::string& s : sources)
    (IsCobolProgram(s) ? programs : SourceKindOfPath(s) == SourceKind::Stage1 ? decks : generated).push_back(s);
  if (!generated.empty()) {
    std::vector<std::string> words = SplitCommandWords(command.empty() ? kDefaultBuildCommand : command);
    if (words.empty()) {
      *error = "the build command is empty";
      return {};
    }
    BuildRunner::Step step;
    bool filesPlaced = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] == "%f") {
        step.argv.insert(step.argv.end(), generated.begin(), generated.end());
        filesPlaced = true;
        continue;
      }
      std::string w = words[i];
      ReplaceAll(&w, "%l", location);
      step.argv.push_back(w);
    }
    if (!filesPlaced) step.argv.insert(step.argv.end(), generated.begin(), generated.end());
    std::string program = FindProgram(step.argv[0], searchPath);
    if (program.empty()) {
      *error = "the build program " + step.argv[0] + " cannot be found";
      return {};
    }
    step.argv[0] = program;
    step.display = Shown(step.argv);
    steps.push_back(step);
  }
  if (!decks.empty()) {
    std::string imscat = FindProgram("imscat", searchPath);
    if (imscat.empty()) {
      *error = "the program imscat cannot be found";
      return {};
    }
    int n = 0;
    for (const std::string& deck : decks) {
      std::string transactions = workDir + "/" + std::to_string(++n) + "-" + BaseName(deck) + ".transactions";
      // The transaction file lives in the build's own directory: shown by its name alone.
      BuildRunner::Step extract{{imscat, "extract-transactions", deck, transactions}, deck, {}, {}};
      extract.display = "imscat extract-transactions " + deck + " " + BaseName(transactions);
      BuildRunner::Step import{{imscat, "import-transactions", "--location", location, "--replace", transactions}, deck, {}, {}};
      import.display = "imscat import-transactions --location " + location + " --replace " + BaseName(transactions);
      steps.push_back(extract);
      steps.push_back(import);
    }
  }
  if (!programs.empty()) {
    const std::string translator = FindProgram("imsexecdli", searchPath), cobc = FindProgram("cobc", searchPath);
    if (translator.empty() || cobc.empty()) {
      *error = std::string("the program ") + (translator.empty() ? "imsexecdli" : "cobc (GnuCOBOL)") + " cannot be found";
      return {};
    }
    for (const std::string& program : programs) {
      std::string name = BaseName(program);
      name.resize(name.size() - 4);
      // The translated program and its copybook (NAME.dib) in the build's own directory.
      const std::string translated = workDir + "/" + name + ".cbl";
      const std::string module = location + "/" + name + ".so";
      const std::string sourceDir = program.find('/') == std::string::npos ? "." : program.substr(0, program.rfind('/'));
      BuildRunner::Step translate{{translator, "-o", translated, program}, program, {}, {}};
      translate.display = "imsexecdli -o " + name + ".cbl " + program;
      BuildRunner::Step compile{{cobc, "-m", "-I", workDir, "-I", sourceDir, "-o", module, translated}, program, {}, translated};
      compile.display = "cobc -m -o " + module + " " + name + ".cbl";
      steps.push_back(translate);
      steps.push_back(compile);
    }
  }
  return steps;
}
