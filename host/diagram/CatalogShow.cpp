// CatalogShow.cpp - running `imscat show` and reading its JSON.
#include "CatalogShow.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// Runs argv and collects its standard output; the exit status, -1 when it cannot start.
int Run(const std::vector<std::string>& args, std::string* out, std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    *error = "cannot start " + args[0] + ": " + std::strerror(rc);
    return -1;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A small reader for the JSON imscat writes: objects, arrays, strings, numbers, words.
class Json {
 public:
  explicit Json(const std::string& text) : m_text(text) {}

  bool FindArray(const std::string& name) {
    std::string key = "\"" + name + "\"";
    std::size_t at = m_text.find(key);
    if (at == std::string::npos) return false;
    m_at = at + key.size();
    Blanks();
    if (!Take(':')) return false;
    Blanks();
    return Take('[');
  }

  // The objects of the array just entered.
  bool Objects(std::vector<Fields>* objects) {
    Blanks();
    if (Take(']')) return true;
    for (;;) {
      Fields fields;
      if (!Object(&fields)) return false;
      objects->push_back(std::move(fields));
      Blanks();
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

 private:
  bool Object(Fields* fields) {
    Blanks();
    if (!Take('{')) return false;
    Blanks();
    if (Take('}')) return true;
    for (;;) {
      std::string key, value;
      Blanks();
      if (!String(&key)) return false;
      Blanks();
      if (!Take(':')) return false;
      Blanks();
      if (Peek() == '"') {
        if (!String(&value)) return false;
        fields->emplace_back(key, value);
      } else if (Peek() == '{' || Peek() == '[') {
        if (!Skip()) return false;
      } else {
        // A number or a word, kept as its text ("null" as nothing).
        std::size_t start = m_at;
        while (m_at < m_text.size() && !std::strchr(",}] \t\r\n", m_text[m_at])) ++m_at;
        value = m_text.substr(start, m_at - start);
        fields->emplace_back(key, value == "null" ? std::string() : value);
      }
      Blanks();
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }
  bool String(std::string* out) {
    if (!Take('"')) return false;
    while (m_at < m_text.size()) {
      char c = m_text[m_at++];
      if (c == '"') return true;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (m_at >= m_text.size()) return false;
      char e = m_text[m_at++];
      switch (e) {
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          if (m_at + 4 > m_text.size()) return false;
          *out += static_cast<char>(std::strtol(m_text.substr(m_at, 4).c_str(), nullptr, 16));
          m_at += 4;
          break;
        }
        default: *out += e; break;
      }
    }
    return false;
  }
  // A value that is not a string: a number, a word, or a nested object or array.
  bool Skip() {
    int depth = 0;
    while (m_at < m_text.size()) {
      char c = m_text[m_at];
      if (c == '"') {
        std::string ignored;
        if (!String(&ignored)) return false;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (depth == 0) return true;
        --depth;
      }
      if (c == ',' && depth == 0) return true;
      ++m_at;
    }
    return false;
  }
  void Blanks() {
    while (m_at < m_text.size() && std::strchr(" \t\r\n", m_text[m_at])) ++m_at;
  }
  char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++m_at;
    return true;
  }

  const std::string& m_text;
  std::size_t m_at = 0;
};

std::string Field(const Fields& fields, const char* name) {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return {};
}

int Number(const Fields& fields, const char* name) { return std::atoi(Field(fields, name).c_str()); }

bool Show(const std::string& imscat, const std::string& dir, const char* what, const std::string& name,
          const char* array, std::vector<Fields>* objects, std::string* error) {
  std::string out;
  int status = Run({imscat, "show", "--location", dir, what, name, "--format", "json"}, &out, error);
  if (status < 0) return false;
  if (status != 0) {
    *error = std::string(what == std::string("dbd") ? "the DBD " : "the PSB ") + name + " is not in the catalog of " + dir;
    return false;
  }
  if (!JsonArrayObjects(out, array, objects)) {
    *error = "imscat wrote what cannot be read";
    return false;
  }
  return true;
}
}  // namespace

bool JsonArrayObjects(const std::string& json, const std::string& array, std::vector<Fields>* objects) {
  Json reader(json);
  return reader.FindArray(array) && reader.Objects(objects);
}

bool ShowDbdSegments(const std::string& imscat, const std::string& dir, const std::string& name,
                     std::vector<HierarchyNode>* segments, std::string* error) {
  std::vector<Fields> records;
  if (!Show(imscat, dir, "dbd", name, "segment_records", &records, error)) return false;
  for (const Fields& r : records) {
    HierarchyNode n;
    n.name = Field(r, "name");
    n.parent = Field(r, "parent");
    n.level = Number(r, "level");
    n.length = Number(r, "length");
    n.minLength = Number(r, "min_length");
    n.keyName = Field(r, "key_name");
    n.keyLength = Number(r, "key_length");
    n.keyStart = Number(r, "key_start");
    segments->push_back(n);
  }
  return true;
}

bool ShowPsbPcbs(const std::string& imscat, const std::string& dir, const std::string& name,
                 std::vector<PcbRecord>* pcbs, std::string* error) {
  std::vector<Fields> records;
  if (!Show(imscat, dir, "psb", name, "pcb_records", &records, error)) return false;
  for (const Fields& r : records) {
    PcbRecord p;
    p.number = Number(r, "number");
    p.kind = Field(r, "kind");
    p.pcbName = Field(r, "pcb_name");
    p.senseg = Field(r, "senseg");
    p.parent = Field(r, "parent");
    p.procopt = Field(r, "procopt");
    p.target = Field(r, "dbd_or_lterm");
    pcbs->push_back(p);
  }
  return true;
}
