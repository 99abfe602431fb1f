// screen.cpp - the 3270 screen model: layout, typing, the text and attribute pictures.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/mfs/screen.h"

#include <algorithm>

namespace imsrt::mfs {

Screen Screen::FromFormat(const Format& format, std::size_t page) {
  const Device* device = format.Display();
  if (!device) return Screen();
  Screen screen(device->lines, device->columns);
  screen.pfkField = device->pfkField;
  screen.pfk = device->pfk;
  if (page < device->pages.size()) {
    const DevicePage& p = device->pages[page];
    for (const DeviceField& d : p.fields) {
      screen.fields_.push_back(ScreenField{d.name, d.line, d.column, d.length, d.attributes, d.literal, !d.literal.empty()});
    }
    // IBM, MFS language utility: DPAGE CURSOR=; without it the cursor stands at the first
    // unprotected field (else the top left), as the 3270 puts it after an erase.
    if (p.cursorLine > 0) {
      screen.cursorLine = p.cursorLine;
      screen.cursorColumn = p.cursorColumn;
    } else {
      for (const ScreenField& f : screen.fields_)
        if (!f.attributes.protect) {
          screen.cursorLine = f.line;
          screen.cursorColumn = f.column;
          break;
        }
    }
  }
  return screen;
}

ScreenField* Screen::Find(std::string_view name) {
  for (ScreenField& f : fields_)
    if (!f.name.empty() && f.name == name) return &f;
  return nullptr;
}
const ScreenField* Screen::Find(std::string_view name) const { return const_cast<Screen*>(this)->Find(name); }

bool Screen::Type(std::string_view name, std::string_view text, std::string* error) {
  ScreenField* f = Find(name);
  if (!f) { *error = "no field " + std::string(name) + " on this screen"; return false; }
  if (f->attributes.protect) { *error = "field " + f->name + " is protected"; return false; }
  // A numeric field takes digits, sign and point only, as the 3270 keyboard's numeric lock.
  if (f->attributes.numeric)
    for (char c : text)
      if (!(c >= '0' && c <= '9') && c != '-' && c != '.' && c != '+') {
        *error = "field " + f->name + " is numeric: '" + std::string(1, c) + "' refused";
        return false;
      }
  f->text.assign(text.substr(0, static_cast<std::size_t>(f->length)));
  f->attributes.modified = true;
  if (text.size() > static_cast<std::size_t>(f->length)) {
    *error = "input longer than field " + f->name + " (" + std::to_string(f->length) + "): the rest is not taken";
    return false;
  }
  return true;
}

void Screen::EraseInput() {
  for (ScreenField& f : fields_)
    if (!f.attributes.protect) {
      f.text.clear();
      f.attributes.modified = false;
    }
}

// IBM, 3270 Information Display System data stream: a field's data starts after its
// attribute byte; Tab moves to the first position of the next unprotected field, Back Tab to
// the previous one (or the start of the current one), typing in a protected field is refused
// (the keyboard inhibited) and the modified data tag is set by a keyed change.
ScreenField* Screen::FieldAt(int line, int column) {
  const int at = (line - 1) * columns_ + column - 1;
  for (ScreenField& f : fields_) {
    const int start = (f.line - 1) * columns_ + f.column - 1;
    if (at >= start && at < start + f.length) return &f;
  }
  return nullptr;
}
const ScreenField* Screen::FieldAt(int line, int column) const { return const_cast<Screen*>(this)->FieldAt(line, column); }

bool Screen::TypeAtCursor(char c, std::string* error) {
  ScreenField* f = FieldAt(cursorLine, cursorColumn);
  if (!f || f->attributes.protect) {
    *error = f && !f->name.empty() ? "field " + f->name + " is protected" : "the cursor is in a protected area";
    return false;
  }
  if (f->attributes.numeric && !((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+')) {
    *error = "field " + f->name + " is numeric: '" + std::string(1, c) + "' refused";
    return false;
  }
  const int offset = (cursorLine - 1) * columns_ + cursorColumn - 1 - ((f->line - 1) * columns_ + f->column - 1);
  if (f->text.size() <= static_cast<std::size_t>(offset)) f->text.resize(static_cast<std::size_t>(offset) + 1, ' ');
  f->text[static_cast<std::size_t>(offset)] = c;
  f->attributes.modified = true;
  if (offset + 1 < f->length) MoveCursor(0, 1);
  else TabToField(false);
  return true;
}

bool Screen::EraseBeforeCursor(std::string* error) {
  ScreenField* f = FieldAt(cursorLine, cursorColumn);
  const int start = f ? (f->line - 1) * columns_ + f->column - 1 : 0;
  const int at = (cursorLine - 1) * columns_ + cursorColumn - 1;
  if (!f || f->attributes.protect || at == start) {
    *error = "nothing to erase before the cursor in this field";
    return false;
  }
  MoveCursor(0, -1);
  const std::size_t offset = static_cast<std::size_t>(at - 1 - start);
  if (offset < f->text.size()) f->text[offset] = ' ';
  f->attributes.modified = true;
  return true;
}

void Screen::TabToField(bool backwards) {
  const int size = lines_ * columns_;
  const int here = (cursorLine - 1) * columns_ + cursorColumn - 1;
  std::vector<int> starts;
  for (const ScreenField& f : fields_)
    if (!f.attributes.protect && f.length > 0) starts.push_back((f.line - 1) * columns_ + f.column - 1);
  if (starts.empty()) return;
  std::sort(starts.begin(), starts.end());
  int to = backwards ? starts.back() : starts.front();
  if (backwards) {
    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
      if (*it < here) { to = *it; break; }
  } else {
    for (int s : starts)
      if (s > here) { to = s; break; }
  }
  to = ((to % size) + size) % size;
  cursorLine = to / columns_ + 1;
  cursorColumn = to % columns_ + 1;
}

void Screen::MoveCursor(int lines, int columns) {
  const int size = lines_ * columns_;
  int at = (cursorLine - 1) * columns_ + cursorColumn - 1 + lines * columns_ + columns;
  at = ((at % size) + size) % size;
  cursorLine = at / columns_ + 1;
  cursorColumn = at % columns_ + 1;
}

std::vector<std::string> Screen::Text() const {
  std::vector<std::string> grid(static_cast<std::size_t>(lines_), std::string(static_cast<std::size_t>(columns_), ' '));
  for (const ScreenField& f : fields_) {
    if (f.attributes.nodisplay) continue;
    int at = (f.line - 1) * columns_ + f.column - 1;
    for (std::size_t i = 0; i < f.text.size() && i < static_cast<std::size_t>(f.length); ++i, ++at)
      if (at < lines_ * columns_) {
        char c = f.text[i];
        grid[static_cast<std::size_t>(at / columns_)][static_cast<std::size_t>(at % columns_)] =
            (c >= 0x20 && c < 0x7f) ? c : ' ';
      }
  }
  return grid;
}

std::vector<std::string> Screen::AttributeMap() const {
  std::vector<std::string> grid(static_cast<std::size_t>(lines_), std::string(static_cast<std::size_t>(columns_), '.'));
  auto put = [&](int at, char c) {
    if (at < 0) at += lines_ * columns_;  // the 3270 buffer wraps
    if (at < lines_ * columns_) grid[static_cast<std::size_t>(at / columns_)][static_cast<std::size_t>(at % columns_)] = c;
  };
  for (const ScreenField& f : fields_) {
    int start = (f.line - 1) * columns_ + f.column - 1;
    put(start - 1, f.attributes.modified ? '*' : '@');
    char c = f.attributes.nodisplay ? 'D' : f.attributes.protect ? 'P' : f.attributes.numeric ? 'N' : 'U';
    if (f.attributes.high && !f.attributes.nodisplay) c = static_cast<char>(c - 'A' + 'a');
    for (int i = 0; i < f.length; ++i) put(start + i, c);
  }
  return grid;
}

const char* Screen::Colour(const Attributes& attributes) {
  return attributes.high ? "white" : attributes.protect ? "#5c5" : "#6cf";
}

std::string Screen::Svg() const {
  constexpr int kCellW = kCellWidth, kCellH = kCellHeight;
  auto escape = [](char c) -> std::string {
    switch (c) {
      case '&': return "&amp;";
      case '<': return "&lt;";
      case '>': return "&gt;";
      case '"': return "&quot;";
      default: return std::string(1, (c >= 0x20 && c < 0x7f) ? c : ' ');
    }
  };
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(columns_ * kCellW) +
                    "\" height=\"" + std::to_string(lines_ * kCellH) + "\" font-family=\"monospace\" font-size=\"15\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"black\"/>\n";
  out += "<rect x=\"" + std::to_string((cursorColumn - 1) * kCellW) + "\" y=\"" + std::to_string((cursorLine - 1) * kCellH) +
         "\" width=\"" + std::to_string(kCellW) + "\" height=\"" + std::to_string(kCellH) + "\" fill=\"#3a3\"/>\n";
  auto text = [&](int line, int column, const std::string& t, const char* colour, bool underline) {
    std::string x = std::to_string((column - 1) * kCellW), y = std::to_string(line * kCellH - 4);
    out += "<text x=\"" + x + "\" y=\"" + y + "\" fill=\"" + colour + "\" xml:space=\"preserve\"" +
           (underline ? " text-decoration=\"underline\"" : "") + ">";
    for (char c : t) out += escape(c);
    out += "</text>\n";
  };
  for (const ScreenField& f : fields_) {
    if (f.attributes.nodisplay) continue;
    std::string t = f.text.substr(0, static_cast<std::size_t>(f.length));
    if (!f.attributes.protect) t.resize(static_cast<std::size_t>(f.length), ' ');
    text(f.line, f.column, t, Colour(f.attributes), !f.attributes.protect);
  }
  if (!message.empty()) text(lines_, 2, message, "#f66", false);
  out += "</svg>\n";
  return out;
}

}  // namespace imsrt::mfs
