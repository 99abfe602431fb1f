// afx_app.cpp - the application object and the INI profile.
#include "afx_app.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "afx_doc.h"

namespace {
CWinApp* s_app = nullptr;

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

CWinApp* AfxGetApp() { return s_app; }
CWnd* AfxGetMainWnd() { return s_app ? s_app->m_pMainWnd : nullptr; }

CWinApp::CWinApp() { s_app = this; }

CWinApp::~CWinApp() {
  DeleteDocTemplates();
  if (s_app == this) s_app = nullptr;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  CString v;
  if (!m_pProfile || !m_pProfile->Get(section, entry, &v) || v.IsEmpty()) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(v, nullptr, 10));
}

bool CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!m_pProfile) return false;
  m_pProfile->Set(section, entry, std::to_string(value).c_str());
  return m_pProfile->Save();
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  CString v;
  if (!m_pProfile || !m_pProfile->Get(section, entry, &v)) return CString(defaultValue);
  return v;
}

bool CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!m_pProfile) return false;
  m_pProfile->Set(section, entry, value);
  return m_pProfile->Save();
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.push_back(docTemplate); }

void CWinApp::DeleteDocTemplates() {
  std::vector<CDocTemplate*> templates;
  templates.swap(m_templates);
  for (CDocTemplate* t : templates) delete t;
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  for (CDocTemplate* t : m_templates)
    if (t->MatchesPath(path)) return t->OpenDocumentFile(path, true);
  return nullptr;
}

void CWinApp::AddToRecentFileList(const char* path) {
  CString p(path);
  for (auto it = m_recent.begin(); it != m_recent.end(); ++it)
    if (*it == p) {
      m_recent.erase(it);
      break;
    }
  m_recent.insert(m_recent.begin(), p);
  if (m_recent.size() > 8) m_recent.resize(8);
}

bool CWinApp::OnIdle(long) { return false; }

bool CIniProfile::Load(const std::string& path) {
  m_path = path;
  m_sections.clear();
  std::ifstream in(path);
  m_new = !in.good();
  if (!in) return true;
  std::string line;
  Section* current = nullptr;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      m_sections.push_back({Trim(t.substr(1, t.size() - 2)), {}});
      current = &m_sections.back();
      continue;
    }
    auto eq = t.find('=');
    if (eq == std::string::npos || !current) continue;
    current->entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  }
  return true;
}

bool CIniProfile::Save() const {
  if (m_path.empty()) return true;
  std::ostringstream out;
  for (const Section& s : m_sections) {
    out << '[' << s.name << "]\n";
    for (const auto& [k, v] : s.entries) out << k << '=' << v << '\n';
    out << '\n';
  }
  // The new text goes to a file of a name nobody can guess, made here in the profile's own
  // directory, and replaces the profile in one step.
  std::string tmp = m_path + ".XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return false;
  struct stat old {};
  if (stat(m_path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 0777);
  const std::string text = out.str();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == text.size() && close(fd) == 0;
  if (!written || std::rename(tmp.c_str(), m_path.c_str()) != 0) {
    if (!written && done != text.size()) close(fd);
    unlink(tmp.c_str());
    return false;
  }
  return true;
}

CIniProfile::Section* CIniProfile::Find(const char* section) {
  for (Section& s : m_sections)
    if (strcasecmp(s.name.c_str(), section) == 0) return &s;
  return nullptr;
}

const CIniProfile::Section* CIniProfile::Find(const char* section) const {
  return const_cast<CIniProfile*>(this)->Find(section);
}

bool CIniProfile::Get(const char* section, const char* key, CString* value) const {
  const Section* s = Find(section);
  if (!s) return false;
  for (const auto& [k, v] : s->entries)
    if (strcasecmp(k.c_str(), key) == 0) {
      *value = CString(v);
      return true;
    }
  return false;
}

void CIniProfile::Set(const char* section, const char* key, const char* value) {
  Section* s = Find(section);
  if (!s) {
    m_sections.push_back({section, {}});
    s = &m_sections.back();
  }
  for (auto& [k, v] : s->entries)
    if (strcasecmp(k.c_str(), key) == 0) {
      v = value ? value : "";
      return;
    }
  s->entries.emplace_back(key, value ? value : "");
}
