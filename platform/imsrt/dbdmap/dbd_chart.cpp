// dbd_chart.cpp - lays out segment boxes by hierarchy and cuts the chart to the print width.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dbdmap/dbd_chart.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace imsrt::dbdmap {

namespace {

constexpr int kBoxHeight = 7;

struct Placed {
  const gen::Segment* segment = nullptr;
  int slot = 0;  // box column
  int level = 1;
  std::vector<int> children;  // indexes into the placed list
};

std::string Fit(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text + std::string(width - text.size(), ' ');
}

class Canvas {
 public:
  Canvas(int width, int height) : rows_(height, std::string(width, ' ')) {}
  void Put(int x, int y, const std::string& text) {
    if (y < 0 || y >= static_cast<int>(rows_.size())) return;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (x + static_cast<int>(i) >= 0 && x + i < rows_[y].size()) rows_[y][x + i] = text[i];
  }
  void Set(int x, int y, char c) { Put(x, y, std::string(1, c)); }
  char At(int x, int y) const { return rows_[y][x]; }
  const std::vector<std::string>& Rows() const { return rows_; }

 private:
  std::vector<std::string> rows_;
};

void DrawBox(Canvas& canvas, int x, int y, const gen::Segment& s) {
  const std::size_t inner = kBoxWidth - 2;
  std::string border = "+" + std::string(inner, '-') + "+";
  std::string length = "LEN " + std::to_string(s.length);
  if (s.minLength > 0 && s.minLength != s.length) length = "LEN " + std::to_string(s.minLength) + "-" + std::to_string(s.length);
  std::string key = s.keyName.empty() ? "NO KEY" : "KEY " + s.keyName;
  std::string keyLength = s.keyName.empty() ? "" : "KEYLEN " + std::to_string(s.keyLength) + " AT " + std::to_string(s.keyStart);
  const std::string lines[] = {s.name, "SEG " + std::to_string(s.number) + " LEVEL " + std::to_string(s.level),
                               length, key, keyLength};
  canvas.Put(x, y, border);
  for (int i = 0; i < 5; ++i) canvas.Put(x, y + 1 + i, "|" + Fit(lines[i], inner) + "|");
  canvas.Put(x, y + kBoxHeight - 1, border);
}

std::string RightTrim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool RenderChart(const gen::DbdMember& dbd, const std::vector<gen::Segment>& segments,
                 const ChartOptions& options, std::string* chart, std::string* error) {
  if (options.width < kBoxWidth) {
    *error = "WIDTH(" + std::to_string(options.width) + ") is narrower than one segment box (" +
             std::to_string(kBoxWidth) + " columns)";
    return false;
  }
  const int vert = std::clamp(options.vertSpaces, 1, 99);
  const int horz = std::clamp(options.horzSpaces, 0, 99);
  const int pitch = kBoxWidth + horz;

  // Segments come in hierarchical order; a parent takes the column of its first child,
  // every leaf a column of its own.
  std::vector<Placed> placed;
  std::map<std::string, int> byName;
  for (const auto& s : segments) {
    Placed p;
    p.segment = &s;
    auto parent = byName.find(s.parent);
    p.level = parent == byName.end() ? 1 : placed[parent->second].level + 1;
    if (parent != byName.end()) placed[parent->second].children.push_back(static_cast<int>(placed.size()));
    byName[s.name] = static_cast<int>(placed.size());
    placed.push_back(p);
  }
  int slots = 0;
  int maxLevel = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    maxLevel = std::max(maxLevel, placed[i].level);
    // A segment follows its parent or an earlier leaf; it starts a new column unless it is
    // the first child of the segment before it.
    bool firstChildOfPrevious = i > 0 && !placed[i - 1].children.empty() &&
                                placed[i - 1].children.front() == static_cast<int>(i);
    placed[i].slot = (i == 0 || firstChildOfPrevious) ? (i == 0 ? 0 : placed[i - 1].slot) : slots;
    slots = std::max(slots, placed[i].slot + 1);
  }

  std::string title = "DBD MAP OF " + dbd.name;
  if (!dbd.access.empty()) title += "  ACCESS " + dbd.access + (dbd.organisation.empty() ? "" : "," + dbd.organisation);
  std::string counts = "SEGMENTS " + std::to_string(segments.size()) + "  LEVELS " + std::to_string(maxLevel);
  if (dbd.date.size() == 8 && dbd.time.size() >= 4)
    counts += "  GENERATED " + dbd.date.substr(0, 4) + "-" + dbd.date.substr(4, 2) + "-" + dbd.date.substr(6, 2) + " " +
              dbd.time.substr(0, 2) + ":" + dbd.time.substr(2, 2);

  // A catalog can hold a DBD far beyond what IMS generates (255 segments, 15 levels); its
  // chart is drawn whole in memory, so one that would need more than kMaxChartBytes is
  // refused with its size instead.
  const std::uint64_t chartWidth = static_cast<std::uint64_t>(slots) * static_cast<std::uint64_t>(pitch);
  const std::uint64_t chartHeight =
      maxLevel == 0 ? 0 : static_cast<std::uint64_t>(maxLevel) * (kBoxHeight + vert) - vert;
  if (chartWidth * chartHeight > kMaxChartBytes) {
    *error = "the chart of DBD " + dbd.name + " would need " +
             std::to_string(chartWidth * chartHeight / (1024 * 1024)) + " MiB (" + std::to_string(slots) +
             " box columns, " + std::to_string(maxLevel) + " levels); DBDMAP draws charts of at most " +
             std::to_string(kMaxChartBytes / (1024 * 1024)) + " MiB";
    return false;
  }

  std::vector<std::string> body;
  if (!placed.empty()) {
    Canvas canvas(slots * pitch, maxLevel * kBoxHeight + (maxLevel - 1) * vert);
    auto top = [&](int level) { return (level - 1) * (kBoxHeight + vert); };
    auto centre = [&](int slot) { return slot * pitch + kBoxWidth / 2; };
    for (const auto& p : placed) {
      DrawBox(canvas, p.slot * pitch, top(p.level), *p.segment);
      if (p.children.empty()) continue;
      int gapTop = top(p.level) + kBoxHeight;
      int bar = gapTop + (vert - 1) / 2;
      int from = centre(p.slot), to = centre(placed[p.children.back()].slot);
      for (int y = gapTop; y < bar; ++y) canvas.Set(from, y, '|');
      for (int x = from; x <= to; ++x) canvas.Set(x, bar, '-');
      canvas.Set(from, bar, '+');
      for (int c : p.children) {
        int x = centre(placed[c].slot);
        canvas.Set(x, bar, '+');
        for (int y = bar + 1; y < gapTop + vert; ++y) canvas.Set(x, y, '|');
      }
    }
    body = canvas.Rows();
  }

  const int perPart = std::max(1, (options.width + horz) / pitch);
  const int parts = std::max(1, (slots + perPart - 1) / perPart);
  const bool ejects = options.eject != Eject::None;
  std::string out;
  if (options.eject == Eject::Initial || options.eject == Eject::Both) out += '\f';
  for (int part = 0; part < parts; ++part) {
    if (part > 0) out += ejects ? std::string("\f") : std::string(vert, '\n');
    for (int i = 0; i < options.topBlanks; ++i) out += '\n';
    std::string partCounts = counts;
    if (parts > 1) partCounts = "PART " + std::to_string(part + 1) + " OF " + std::to_string(parts) + "  " + counts;
    out += RightTrim(title.substr(0, options.width)) + "\n";
    out += RightTrim(partCounts.substr(0, options.width)) + "\n\n";
    if (placed.empty()) out += "(NO SEGMENTS)\n";
    int left = part * perPart * pitch;
    int cols = std::min(perPart * pitch - horz, static_cast<int>(body.empty() ? 0 : body[0].size()) - left);
    std::vector<std::string> lines;
    for (const auto& row : body) lines.push_back(RightTrim(row.substr(left, std::max(0, cols))));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();  // levels this part has no box in
    for (const auto& line : lines) out += line + "\n";
  }
  if (options.eject == Eject::Trailing || options.eject == Eject::Both) out += '\f';
  *chart = std::move(out);
  return true;
}

}  // namespace imsrt::dbdmap
