// afx_resource.cpp - parser of the resource text form.
// SPDX-License-Identifier: Apache-2.0
#include "afx_resource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// A word or quoted text of a line: a view of the line, or of its own copy when escapes in
// a quoted text made it differ from what the line holds.
struct Token {
  std::string_view text;
  std::string own;
  bool quoted = false;
  bool owned = false;
};

// Splits one line into words and quoted texts; false on an unterminated quote. Every
// module's resources are parsed when the module registers: a token is a view of the line.
bool Tokenize(std::string_view line, std::vector<Token>* out) {
  std::size_t i = 0;
  const std::size_t first = out->size();
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token& t = out->emplace_back();
    if (c == '"') {
      t.quoted = true;
      const std::size_t start = ++i;
      while (i < line.size() && line[i] != '"' && line[i] != '\\') ++i;
      if (i >= line.size()) return false;
      if (line[i] == '"') {
        t.text = line.substr(start, i - start);
        ++i;
        continue;
      }
      // Escapes: the text is made in the token's own copy.
      t.owned = true;
      t.own.assign(line.data() + start, i - start);
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          switch (e) {
            case 'n': t.own += '\n'; break;
            case 't': t.own += '\t'; break;
            case 'r': t.own += '\r'; break;
            default: t.own += e; break;
          }
        } else {
          t.own += d;
        }
      }
      if (!closed) return false;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      t.text = line.substr(i, end - i);
      i = end;
    }
  }
  // The copies have their places now: the views may point at them.
  for (std::size_t k = first; k < out->size(); ++k)
    if ((*out)[k].owned) (*out)[k].text = (*out)[k].own;
  return true;
}

// Whether a line's first word is DEFINE (in any case), without splitting the line.
bool StartsWithDefine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  if (line.size() - i < 6 || strncasecmp(line.data() + i, "DEFINE", 6) != 0)
    return false;
  return line.size() - i == 6 || line[i + 6] == ' ' || line[i + 6] == '\t' || line[i + 6] == '\r';
}

bool IsWord(const Token& t, const char* w) {
  const std::size_t n = std::strlen(w);
  return !t.quoted && t.text.size() == n && strncasecmp(t.text.data(), w, n) == 0;
}

bool ToInt(const Token& t, long* v) {
  char digits[32];
  if (t.quoted || t.text.empty() || t.text.size() >= sizeof digits) return false;
  std::memcpy(digits, t.text.data(), t.text.size());
  digits[t.text.size()] = '\0';
  char* end = nullptr;
  *v = std::strtol(digits, &end, 0);
  return end == digits + t.text.size();
}

bool IsName(std::string_view text) {
  if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::vector<CString> SplitWords(std::string_view s) {
  std::vector<CString> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == '|') {
      if (!cur.empty()) out.emplace_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!cur.empty()) out.emplace_back(cur);
  return out;
}

class Parser {
 public:
  Parser(std::string_view text, ResourceTable* table) : m_table(table) {
    m_tok.reserve(16);
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      m_lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  bool Run(std::string* error) {
    if (!CollectNames(error)) return false;
    while (Next()) {
      bool ok = false;
      if (IsWord(m_tok[0], "DEFINE")) ok = true;  // taken by CollectNames
      else if (IsWord(m_tok[0], "STRING")) ok = ParseString();
      else if (IsWord(m_tok[0], "MENU")) ok = ParseMenu();
      else if (IsWord(m_tok[0], "ACCELERATORS")) ok = ParseAccelerators();
      else if (IsWord(m_tok[0], "DIALOG")) ok = ParseDialog();
      else if (IsWord(m_tok[0], "BITMAP")) ok = ParseBitmap();
      else Fail("unknown statement '" + std::string(m_tok[0].text) + "'");
      if (!ok) {
        if (error) *error = "line " + std::to_string(m_line) + ": " + m_error;
        return false;
      }
    }
    if (m_badLine) {
      if (error) *error = "line " + std::to_string(m_line) + ": " + m_error;
      return false;
    }
    return true;
  }

 private:
  // Moves to the next non-empty line; false at the end, and on a line that does not split
  // into words (the parse stops there with that line's fault).
  bool Next() {
    if (m_badLine) return false;
    while (m_index < m_lines.size()) {
      m_line = static_cast<int>(m_index) + 1;
      m_tok.clear();
      if (!Tokenize(m_lines[m_index++], &m_tok)) {
        Fail("a quoted text is not closed");
        m_badLine = true;
        return false;
      }
      if (!m_tok.empty()) return true;
    }
    return false;
  }

  // "DEFINE NAME NUMBER" lines, wherever they stand, name the numbers the other statements
  // use; so do the standard names of the dialog buttons.
  bool CollectNames(std::string* error) {
    m_names = {{"IDOK", 1}, {"IDCANCEL", 2}, {"IDC_STATIC", static_cast<long>(IDC_STATIC)}};
    std::vector<Token> tok;
    tok.reserve(4);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
      if (!StartsWithDefine(m_lines[i])) continue;
      tok.clear();
      if (!Tokenize(m_lines[i], &tok) || tok.empty() || !IsWord(tok[0], "DEFINE")) continue;
      long value = 0;
      if (tok.size() != 3 || !IsName(tok[1].text) || tok[1].quoted || !ToInt(tok[2], &value)) {
        if (error) *error = "line " + std::to_string(i + 1) + ": DEFINE NAME NUMBER expected";
        return false;
      }
      m_names[std::string(tok[1].text)] = value;
    }
    return true;
  }

  // A number, written as digits or as a defined name.
  bool Number(const Token& t, long* v) {
    if (ToInt(t, v)) return true;
    if (t.quoted || !IsName(t.text)) return false;
    auto it = m_names.find(t.text);
    if (it == m_names.end()) return Fail("unknown name '" + std::string(t.text) + "'");
    *v = it->second;
    return true;
  }

  // Keeps the first fault: a line that did not split is not reported as a missing END.
  bool Fail(std::string what) {
    if (!m_badLine) m_error = std::move(what);
    return false;
  }

  bool Id(std::size_t i, UINT* id) {
    long v = 0;
    if (i >= m_tok.size()) return Fail("a number was expected");
    if (!Number(m_tok[i], &v)) return m_error.empty() ? Fail("a number was expected") : false;
    *id = static_cast<UINT>(v);
    return true;
  }

  bool Text(std::size_t i, CString* s) {
    if (i >= m_tok.size() || !m_tok[i].quoted) return Fail("a quoted text was expected");
    *s = CString(m_tok[i].text);
    return true;
  }

  bool ParseString() {
    UINT id = 0;
    CString s;
    if (!Id(1, &id) || !Text(2, &s)) return false;
    // Two texts under one number would leave one of them unreachable.
    if (m_table->strings.count(id)) return Fail("STRING " + std::to_string(id) + " is defined twice");
    m_table->strings[id] = s;
    return true;
  }

  bool ParseMenuItems(std::vector<MenuTemplateItem>* items) {
    while (Next()) {
      if (IsWord(m_tok[0], "END")) return true;
      MenuTemplateItem item;
      if (IsWord(m_tok[0], "POPUP")) {
        item.popup = true;
        if (!Text(1, &item.text)) return false;
        if (!ParseMenuItems(&item.items)) return false;
      } else if (IsWord(m_tok[0], "SEPARATOR")) {
        item.separator = true;
      } else if (IsWord(m_tok[0], "ITEM")) {
        if (!Id(1, &item.id) || !Text(2, &item.text)) return false;
        for (std::size_t i = 3; i < m_tok.size(); ++i) {
          if (IsWord(m_tok[i], "GRAYED")) item.grayed = true;
          else if (IsWord(m_tok[i], "CHECKED")) item.checked = true;
          else return Fail("unknown menu item option '" + std::string(m_tok[i].text) + "'");
        }
      } else {
        return Fail("POPUP, ITEM, SEPARATOR or END expected");
      }
      items->push_back(std::move(item));
    }
    return Fail("END missing");
  }

  bool ParseMenu() {
    UINT id = 0;
    if (!Id(1, &id)) return false;
    MenuTemplate menu;
    if (!ParseMenuItems(&menu.items)) return false;
    if (m_table->menus.count(id)) return Fail("MENU " + std::to_string(id) + " is defined twice");
    m_table->menus[id] = std::move(menu);
    return true;
  }

  bool ParseAccelerators() {
    UINT id = 0;
    if (!Id(1, &id)) return false;
    std::vector<AcceleratorEntry> entries;
    while (Next()) {
      if (IsWord(m_tok[0], "END")) {
        m_table->accelerators[id] = std::move(entries);
        return true;
      }
      if (!IsWord(m_tok[0], "KEY") || m_tok.size() < 3) return Fail("KEY name id expected");
      AcceleratorEntry e;
      e.key = VirtualKeyFromName(m_tok[1].text);
      if (!e.key) return Fail("unknown key '" + std::string(m_tok[1].text) + "'");
      if (!Id(2, &e.command)) return false;
      for (std::size_t i = 3; i < m_tok.size(); ++i) {
        if (IsWord(m_tok[i], "SHIFT")) e.shift = true;
        else if (IsWord(m_tok[i], "CONTROL")) e.control = true;
        else if (IsWord(m_tok[i], "ALT")) e.alt = true;
        else return Fail("unknown key modifier '" + std::string(m_tok[i].text) + "'");
      }
      entries.push_back(e);
    }
    return Fail("END missing");
  }

  bool Rect(std::size_t i, CRect* r) {
    long v[4];
    for (int k = 0; k < 4; ++k)
      if (i + k >= m_tok.size() || !ToInt(m_tok[i + k], &v[k])) return Fail("x y width height expected");
    *r = CRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
               static_cast<int>(v[1] + v[3]));
    return true;
  }

  bool ParseDialog() {
    DialogTemplate dlg;
    if (!Id(1, &dlg.id) || !Rect(2, &dlg.rect) || !Text(6, &dlg.caption)) return false;
    for (std::size_t i = 7; i < m_tok.size(); ++i) {
      if (IsWord(m_tok[i], "STYLE") && i + 1 < m_tok.size()) {
        dlg.styles = SplitWords(m_tok[++i].text);
      } else if (IsWord(m_tok[i], "FONT") && i + 2 < m_tok.size()) {
        long size = 0;
        if (!ToInt(m_tok[i + 1], &size)) return Fail("font size expected");
        dlg.fontSize = static_cast<int>(size);
        dlg.fontName = CString(m_tok[i + 2].text);
        i += 2;
      } else {
        return Fail("unknown dialog option '" + std::string(m_tok[i].text) + "'");
      }
    }
    while (Next()) {
      if (IsWord(m_tok[0], "END")) {
        if (m_table->dialogs.count(dlg.id)) return Fail("DIALOG " + std::to_string(dlg.id) + " is defined twice");
        m_table->dialogs[dlg.id] = std::move(dlg);
        return true;
      }
      if (!IsWord(m_tok[0], "CONTROL") || m_tok.size() < 8) return Fail("CONTROL kind id \"text\" x y w h expected");
      DialogControlTemplate c;
      c.kind = CString(m_tok[1].text);
      c.kind.MakeLower();
      c.windowKind = WindowKindFromName(c.kind.str());
      long id = 0;
      if (IsWord(m_tok[2], "-1") || IsWord(m_tok[2], "STATIC")) id = IDC_STATIC;
      else if (!Number(m_tok[2], &id)) return m_error.empty() ? Fail("control id expected") : false;
      c.id = static_cast<UINT>(id);
      if (!Text(3, &c.text) || !Rect(4, &c.rect)) return false;
      for (std::size_t i = 8; i < m_tok.size(); ++i) {
        if (IsWord(m_tok[i], "STYLE") && i + 1 < m_tok.size()) {
          c.styles = SplitWords(m_tok[++i].text);
        } else if (IsWord(m_tok[i], "ITEMS")) {
          while (i + 1 < m_tok.size() && m_tok[i + 1].quoted) c.items.emplace_back(m_tok[++i].text);
        } else {
          return Fail("unknown control option '" + std::string(m_tok[i].text) + "'");
        }
      }
      dlg.controls.push_back(std::move(c));
    }
    return Fail("END missing");
  }

  bool ParseBitmap() {
    UINT id = 0;
    long w = 0, h = 0;
    if (!Id(1, &id) || m_tok.size() < 4 || !ToInt(m_tok[2], &w) || !ToInt(m_tok[3], &h) || w <= 0 || h <= 0)
      return Fail("BITMAP id width height expected");
    BitmapResource bmp;
    bmp.width = static_cast<int>(w);
    bmp.height = static_cast<int>(h);
    std::map<char, std::uint32_t> colors;
    while (Next()) {
      if (IsWord(m_tok[0], "END")) {
        if (static_cast<long>(bmp.pixels.size()) != w * h) return Fail("bitmap has the wrong number of rows");
        m_table->bitmaps[id] = std::move(bmp);
        return true;
      }
      if (IsWord(m_tok[0], "COLOR") && m_tok.size() == 3 && m_tok[1].text.size() == 1) {
        colors[m_tok[1].text[0]] = static_cast<std::uint32_t>(std::strtoul(std::string(m_tok[2].text).c_str(), nullptr, 16));
      } else if (IsWord(m_tok[0], "ROW") && m_tok.size() == 2 && m_tok[1].quoted) {
        if (static_cast<long>(m_tok[1].text.size()) != w) return Fail("bitmap row has the wrong width");
        for (char c : m_tok[1].text) {
          auto it = colors.find(c);
          if (it == colors.end()) return Fail(std::string("undefined colour '") + c + "'");
          bmp.pixels.push_back(it->second);
        }
      } else {
        return Fail("COLOR, ROW or END expected");
      }
    }
    return Fail("END missing");
  }

  ResourceTable* m_table;
  std::vector<std::string_view> m_lines;
  std::size_t m_index = 0;
  int m_line = 0;
  std::vector<Token> m_tok;
  std::map<std::string, long, std::less<>> m_names;
  std::string m_error;
  bool m_badLine = false;
};

bool HasWord(const std::vector<CString>& words, const char* w) {
  for (const CString& s : words)
    if (s.CompareNoCase(w) == 0) return true;
  return false;
}

}  // namespace

bool DialogControlTemplate::HasStyle(const char* style) const { return HasWord(styles, style); }
bool DialogTemplate::HasStyle(const char* style) const { return HasWord(styles, style); }

bool ParseResources(std::string_view text, ResourceTable* table, std::string* error) {
  Parser parser(text, table);
  return parser.Run(error);
}

WindowKind WindowKindFromName(std::string_view name) {
  static const struct {
    const char* name;
    WindowKind kind;
  } kNames[] = {
      {"window", WindowKind::Window},         {"mainframe", WindowKind::MainFrame},
      {"frame", WindowKind::Frame},           {"view", WindowKind::View},
      {"splitter", WindowKind::Splitter},     {"dialog", WindowKind::Dialog},
      {"propertysheet", WindowKind::PropertySheet}, {"sheet", WindowKind::PropertySheet},
      {"propertypage", WindowKind::PropertyPage},   {"page", WindowKind::PropertyPage},
      {"button", WindowKind::Button},         {"defbutton", WindowKind::DefButton},
      {"checkbox", WindowKind::CheckBox},     {"radio", WindowKind::Radio},
      {"groupbox", WindowKind::GroupBox},     {"label", WindowKind::Label},
      {"edit", WindowKind::Edit},             {"combobox", WindowKind::ComboBox},
      {"spin", WindowKind::Spin},             {"listview", WindowKind::ListView},
      {"treeview", WindowKind::TreeView},     {"tree", WindowKind::TreeView},
  };
  for (const auto& entry : kNames)
    if (name.size() == std::strlen(entry.name) && strncasecmp(name.data(), entry.name, name.size()) == 0) return entry.kind;
  return WindowKind::Other;
}

DialogTemplate DialogTemplateFromText(std::string_view text) {
  ResourceTable table;
  std::string error;
  if (!ParseResources(text, &table, &error) || table.dialogs.empty()) return {};
  return table.dialogs.begin()->second;
}

UINT VirtualKeyFromName(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (n == "TAB") return VK_TAB;
  if (n == "DELETE") return VK_DELETE;
  if (n == "ENTER" || n == "RETURN") return VK_RETURN;
  if (n == "ESCAPE") return VK_ESCAPE;
  if (n == "APPS") return VK_APPS;
  if (n == "PGUP" || n == "PAGEUP" || n == "PRIOR") return VK_PRIOR;
  if (n == "PGDN" || n == "PAGEDOWN" || n == "NEXT") return VK_NEXT;
  if (n == "END") return VK_END;
  if (n == "BACKSPACE" || n == "BACK") return VK_BACK;
  if (n == "HOME") return VK_HOME;
  if (n == "LEFT") return VK_LEFT;
  if (n == "UP") return VK_UP;
  if (n == "RIGHT") return VK_RIGHT;
  if (n == "DOWN") return VK_DOWN;
  if (n.size() >= 2 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    int k = std::atoi(n.c_str() + 1);
    if (k >= 1 && k <= 12) return VK_F1 + static_cast<UINT>(k - 1);
  }
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) return static_cast<UINT>(n[0]);
  return 0;
}
