// mfs_editing.cpp - MFS input editing (MID OPT=1|2|3) and output editing (MOD).
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/mfs/mfs_editing.h"

#include <algorithm>
#include <cstdio>

namespace imsrt::mfs {

namespace {

void PutHalfword(std::string* out, std::size_t value) {
  out->push_back(static_cast<char>((value >> 8) & 0xff));
  out->push_back(static_cast<char>(value & 0xff));
}

std::size_t Halfword(const std::string& text, std::size_t at) {
  return (static_cast<std::size_t>(static_cast<unsigned char>(text[at])) << 8) |
         static_cast<unsigned char>(text[at + 1]);
}

// IBM, MFS: input message fields: JUST=L (the default) pads on the right and truncates on
// the right; JUST=R pads on the left and truncates on the left. The fill is FILL= (a blank by
// default).
std::string Justified(const std::string& data, const MessageField& f) {
  auto length = static_cast<std::size_t>(f.length);
  if (f.justify == Justify::Right) {
    if (data.size() >= length) return data.substr(data.size() - length);
    return std::string(length - data.size(), f.fill) + data;
  }
  if (data.size() >= length) return data.substr(0, length);
  return data + std::string(length - data.size(), f.fill);
}

}  // namespace

// IBM, MFS: input message formatting options.
// Option 1: every segment, every field at its defined length; a field with no data gets its
//   literal or fill. FILL=NULL removes the field's missing part and the segment closes up.
// Option 2: as option 1, but a segment none of whose fields got data is presented as a null
//   segment (LL ZZ only).
// Option 3: only fields that got data, each with its 4-byte prefix (length with the prefix,
//   offset in the defined segment from 4), padded to its length; a segment with none is left
//   out, the others start with their relative segment number.
// A device field's data is what the 3270 sends: the field when its modified flag is on. The
// DEV PFK= field gets the pressed key's literal.
bool EditInput(const MessageDescriptor& mid, const Screen& screen, int key, std::vector<std::string>* segments,
               std::string* error) {
  segments->clear();
  if (key > 0 && !screen.pfk.count(key)) {
    *error = "PF" + std::to_string(key) + " has no assignment in this format";
    return false;
  }
  if (mid.pages.empty()) {
    *error = "MID " + mid.name + " defines no segment";
    return false;
  }
  int number = 0;
  for (const MessageSegment& seg : mid.pages.front().segments) {
    ++number;
    std::string text;
    if (mid.option == 3) PutHalfword(&text, static_cast<std::size_t>(number));
    bool any = false;
    std::size_t offset = 4;
    for (const MessageField& f : seg.fields) {
      bool has = false;
      std::string data;
      if (!f.deviceField.empty() && f.deviceField == screen.pfkField) {
        if (key > 0) { data = screen.pfk.at(key); has = true; }
      } else if (!f.deviceField.empty()) {
        const ScreenField* d = screen.Find(f.deviceField);
        if (d && d->attributes.modified) {
          data = d->text;
          // Trailing nulls are not sent; a blank typed is data.
          has = !data.empty();
        }
      }
      if (!has && !f.literal.empty()) { data = f.literal; has = true; }
      std::size_t defined = static_cast<std::size_t>(f.length) + (f.attributeBytes ? 2 : 0);
      if (mid.option == 3) {
        if (has) {
          std::string field = (f.attributeBytes ? std::string(2, ' ') : std::string()) + Justified(data, f);
          PutHalfword(&text, field.size() + 4);
          PutHalfword(&text, offset);
          text += field;
          any = true;
        }
      } else {
        if (has) any = true;
        std::string attr = f.attributeBytes ? std::string(2, ' ') : std::string();
        if (f.fillNull) {
          std::string cut = data.size() > static_cast<std::size_t>(f.length) ? Justified(data, f) : data;
          if (!cut.empty()) text += attr + cut;
        } else {
          text += attr + Justified(data, f);
        }
      }
      offset += defined;
    }
    if (mid.option == 3 && !any) continue;
    if (mid.option == 2 && !any) text.clear();
    if (text.size() > 32763) {
      *error = "message too long for MID " + mid.name;
      return false;
    }
    segments->push_back(std::move(text));
  }
  if (segments->empty()) {
    *error = "no input data for MID " + mid.name;
    return false;
  }
  return true;
}

namespace {

// IBM, MFS: system literals on output MFLDs: DATE1 YY.DDD, DATE2 MM/DD/YY, DATE3 DD/MM/YY,
// DATE4 YY/MM/DD (the Y4 forms with the four-digit year), DATEJUL YYYY.DDD, DATEUSA
// MM/DD/YYYY, DATEEUR DD.MM.YYYY, DATEISO YYYY-MM-DD, TIME HH:MM:SS, LTSEQ the output sequence
// number, LTNAME the logical terminal, LPAGENO the logical page number, MODNAME the MOD.
std::string SystemLiteral(const std::string& name, const OutputContext& c, int page) {
  std::time_t now = c.now ? c.now : std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32] = {};
  int y2 = tm.tm_year % 100, y4 = tm.tm_year + 1900, m = tm.tm_mon + 1, d = tm.tm_mday, j = tm.tm_yday + 1;
  if (name == "DATE1") std::snprintf(buf, sizeof buf, "%02d.%03d", y2, j);
  else if (name == "DATE2") std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, y2);
  else if (name == "DATE3") std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d, m, y2);
  else if (name == "DATE4") std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", y2, m, d);
  else if (name == "DATE1Y4") std::snprintf(buf, sizeof buf, "%04d.%03d", y4, j);
  else if (name == "DATE2Y4") std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y4);
  else if (name == "DATE3Y4") std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d, m, y4);
  else if (name == "DATE4Y4") std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y4, m, d);
  else if (name == "DATEJUL") std::snprintf(buf, sizeof buf, "%04d.%03d", y4, j);
  else if (name == "DATEUSA") std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y4);
  else if (name == "DATEEUR") std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y4);
  else if (name == "DATEISO") std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y4, m, d);
  else if (name == "TIME") std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  else if (name == "LTSEQ") std::snprintf(buf, sizeof buf, "%5ld", c.sequence % 100000);
  else if (name == "LPAGENO") std::snprintf(buf, sizeof buf, "%4d", page % 10000);
  else if (name == "LTNAME") return c.lterm;
  else if (name == "MODNAME") return c.modName;
  return buf;
}

std::size_t PageIndex(const Format& format, const std::string& name) {
  const Device* d = format.Display();
  if (!d || name.empty()) return 0;
  for (std::size_t i = 0; i < d->pages.size(); ++i)
    if (d->pages[i].name == name) return i;
  return 0;
}

void Show(Screen* screen, const std::string& field, const std::string& text) {
  if (field.empty()) return;  // an MFLD of no device field: its bytes are skipped
  if (ScreenField* f = screen->Find(field)) f->text = text.substr(0, static_cast<std::size_t>(f->length));
}

// The data of field `index` of a defined output segment in the program's segment `text`.
// IBM, MFS: output message formatting options 1 and 2: fields at fixed positions (literals
// and system literals of the MOD take none); ATTR=YES fields start with 2 attribute bytes.
// Option 3: each segment starts with its relative segment number, each field with its length
// and its offset in the defined segment (from 4).
std::string FieldData(const MessageDescriptor& mod, const MessageSegment& seg, std::size_t index, const std::string& text) {
  std::size_t at = mod.option == 3 ? 2 : 0;
  for (std::size_t i = 0; i < index; ++i) {
    const MessageField& f = seg.fields[i];
    if (f.literal.empty() && f.system.empty()) at += static_cast<std::size_t>(f.length) + (f.attributeBytes ? 2 : 0);
  }
  const MessageField& f = seg.fields[index];
  const std::size_t width = static_cast<std::size_t>(f.length) + (f.attributeBytes ? 2 : 0);
  if (mod.option == 3) {
    for (std::size_t p = 2; p + 4 <= text.size();) {
      std::size_t fl = Halfword(text, p), fo = Halfword(text, p + 2);
      if (fl < 4 || p + fl > text.size()) break;
      if (fo == at + 2) return text.substr(p + 4, fl - 4);
      p += fl;
    }
    return {};
  }
  return at < text.size() ? text.substr(at, width) : std::string();
}

// IBM, MFS language utility, LPAGE COND=: the data at the field (from its pp-th byte) or at
// the segment offset, as long as the literal, compared with it (a short segment compares as
// if padded with blanks).
bool Holds(const MessageDescriptor& mod, const LogicalPage& page, const std::string& first) {
  const PageCondition& c = page.condition;
  std::string data;
  if (c.field.empty()) {
    data = static_cast<std::size_t>(c.offset) < first.size() ? first.substr(static_cast<std::size_t>(c.offset)) : std::string();
  } else {
    if (page.segments.empty()) return false;
    const MessageSegment& seg = page.segments.front();
    std::size_t index = seg.fields.size();
    for (std::size_t i = 0; i < seg.fields.size(); ++i)
      if (seg.fields[i].name == c.field) index = i;
    if (index == seg.fields.size()) return false;
    data = FieldData(mod, seg, index, first);
    const std::size_t from = static_cast<std::size_t>(c.fieldOffset - 1);
    data = from < data.size() ? data.substr(from) : std::string();
  }
  data.resize(c.literal.size(), ' ');
  const int order = data.compare(c.literal);
  if (c.op == "=") return order == 0;
  if (c.op == "NE") return order != 0;
  if (c.op == "<") return order < 0;
  if (c.op == "<=") return order <= 0;
  if (c.op == ">") return order > 0;
  return order >= 0;
}

// IBM, MFS, logical pages: with several LPAGEs the first segment of a series selects the one
// whose COND= it meets, else the last one defined. A MOD without COND= takes its pages in order.
std::size_t SelectPage(const MessageDescriptor& mod, const std::string* first, std::size_t inOrder) {
  const bool conditional = std::any_of(mod.pages.begin(), mod.pages.end(), [](const LogicalPage& p) { return p.condition.given; });
  if (!conditional) return inOrder;
  for (std::size_t i = 0; first && i < mod.pages.size(); ++i)
    if (mod.pages[i].condition.given && Holds(mod, mod.pages[i], *first)) return i;
  return mod.pages.size() - 1;
}

}  // namespace

// The first X'3F' ends a field's data (at its start: no data), a short segment leaves its
// later fields without data. Segments past a logical page's last start the next series.
std::vector<Screen> EditOutput(const MessageDescriptor& mod, const Format& format,
                               const std::vector<std::string>& segments, const OutputContext& context) {
  std::vector<Screen> screens;
  if (mod.pages.empty()) return screens;
  std::size_t next = 0;
  int pageNumber = 0;
  std::size_t inOrder = 0;
  do {
    const std::size_t lpage = SelectPage(mod, next < segments.size() ? &segments[next] : nullptr, inOrder);
    const LogicalPage& page = mod.pages[lpage];
    Screen screen = Screen::FromFormat(format, PageIndex(format, page.sourcePage));
    ++pageNumber;
    for (const MessageSegment& seg : page.segments) {
      const std::string* text = next < segments.size() ? &segments[next] : nullptr;
      bool consumes = std::any_of(seg.fields.begin(), seg.fields.end(),
                                  [](const MessageField& f) { return f.literal.empty() && f.system.empty(); });
      if (consumes && text) ++next;
      for (std::size_t i = 0; i < seg.fields.size(); ++i) {
        const MessageField& f = seg.fields[i];
        if (!f.system.empty()) { Show(&screen, f.deviceField, SystemLiteral(f.system, context, pageNumber)); continue; }
        if (!f.literal.empty()) { Show(&screen, f.deviceField, f.literal); continue; }
        std::string data = text ? FieldData(mod, seg, i, *text) : std::string();
        if (f.attributeBytes) data = data.size() > 2 ? data.substr(2) : std::string();
        if (auto null = data.find('\x3f'); null != std::string::npos) data.resize(null);
        Show(&screen, f.deviceField, data);
      }
    }
    screens.push_back(std::move(screen));
    if (inOrder + 1 < mod.pages.size()) ++inOrder;
  } while (next < segments.size() && pageNumber < 1000);
  return screens;
}

std::vector<Screen> DefaultOutput(const std::vector<std::string>& segments, const std::string& message) {
  std::vector<std::string> lines;
  for (const std::string& seg : segments) {
    if (seg.empty()) lines.emplace_back();
    for (std::size_t i = 0; i < seg.size(); i += 79) lines.push_back(seg.substr(i, 79));
  }
  std::vector<Screen> screens;
  for (std::size_t first = 0; first == 0 || first < lines.size(); first += 22) {
    Screen screen(24, 80);
    for (std::size_t i = first; i < lines.size() && i < first + 22; ++i) {
      ScreenField f;
      f.line = static_cast<int>(i - first) + 1;
      f.column = 2;
      f.length = 79;
      f.attributes.protect = true;
      f.text = lines[i];
      screen.fields().push_back(std::move(f));
    }
    ScreenField input;
    input.name = "INPUT";
    input.line = 24;
    input.column = 2;
    input.length = 79;
    screen.fields().push_back(input);
    screen.cursorLine = 24;
    screen.cursorColumn = 2;
    screen.message = message;
    screens.push_back(std::move(screen));
  }
  return screens;
}

}  // namespace imsrt::mfs
