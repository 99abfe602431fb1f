// table_output.cpp - text, CSV and JSON forms of imscat's tables and reports.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imscat/table_output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "csv_writer.h"
#include "utf8_text.h"

namespace imsrt::imscat {

std::optional<Format> ParseFormat(const std::string& text, bool allowCsv) {
  if (text == "text") return Format::Text;
  if (text == "json") return Format::Json;
  if (text == "csv" && allowCsv) return Format::Csv;
  return std::nullopt;
}

// JSON text is UTF-8: a UTF-8 character is written as it is; a control character, and a byte
// that starts no UTF-8 character, as \u00XX (the byte read as Latin-1, so that none is lost).
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (const std::size_t n = c >= 0x80 ? Utf8CharacterLength(text, i) : 0) {
          out.append(text, i, n);
          i += n - 1;
        } else if (c < 0x20 || c >= 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {

const std::string& Cell(const std::vector<std::string>& row, std::size_t i) {
  static const std::string kEmpty;
  return i < row.size() ? row[i] : kEmpty;
}

}  // namespace

Table Table::WithLeadingColumn(const std::string& name, bool number) const {
  std::vector<std::string> columns = columns_, numbers = numbers_;
  columns.insert(columns.begin(), name);
  if (number) numbers.push_back(name);
  return Table(std::move(columns), std::move(numbers));
}

bool Table::IsNumber(std::size_t column) const {
  return std::find(numbers_.begin(), numbers_.end(), columns_[column]) != numbers_.end();
}

std::string JsonNumber(const std::string& text) {
  if (text.empty()) return "null";
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return JsonString(text);
  // A leading zero would not be a JSON number: "007" is written as 7.
  for (std::size_t j = i; j < text.size(); ++j)
    if (text[j] < '0' || text[j] > '9') return JsonString(text);
  std::size_t first = text.find_first_not_of('0', i);
  return (i ? "-" : "") + (first == std::string::npos ? std::string("0") : text.substr(first));
}

std::string Table::RenderJson(int indent) const {
  std::string pad(indent, ' ');
  std::string out = "[";
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    out += r ? ",\n" : "\n";
    out += pad + "  {";
    for (std::size_t c = 0; c < columns_.size(); ++c)
      out += (c ? ", " : "") + JsonString(columns_[c]) + ": " +
             (IsNumber(c) ? JsonNumber(Cell(rows_[r], c)) : JsonString(Cell(rows_[r], c)));
    out += "}";
  }
  out += rows_.empty() ? "]" : "\n" + pad + "]";
  return out;
}

std::string Table::Render(Format format) const {
  std::string out;
  if (format == Format::Json) return RenderJson(0) + "\n";
  if (format == Format::Csv) {
    out = csv::Record(columns_, "\n");
    for (const auto& row : rows_) {
      std::vector<std::string> cells;
      for (std::size_t c = 0; c < columns_.size(); ++c) cells.push_back(Cell(row, c));
      out += csv::Record(cells, "\n");
    }
    return out;
  }
  std::vector<std::size_t> width(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    width[c] = Utf8Columns(columns_[c]);
    for (const auto& row : rows_) width[c] = std::max(width[c], Utf8Columns(Cell(row, c)));
  }
  auto line = [&](auto cell) {
    std::string text;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      std::string v = cell(c);
      text += v;
      if (c + 1 < columns_.size()) text += std::string(width[c] - Utf8Columns(v) + 2, ' ');
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text + "\n";
  };
  auto upperTitle = [&](std::size_t c) {
    std::string t = columns_[c];
    for (auto& ch : t) ch = ch == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return t;
  };
  out += line(upperTitle);
  for (const auto& row : rows_) out += line([&](std::size_t c) { return Cell(row, c); });
  if (rows_.empty()) out += "(none)\n";
  return out;
}

std::string Report::Render(Format format) const {
  std::string out;
  if (format == Format::Json) {
    out = "{";
    bool first = true;
    for (const auto& f : fields_) {
      out += std::string(first ? "\n" : ",\n") + "  " + JsonString(f.name) + ": " + (f.number ? JsonNumber(f.value) : JsonString(f.value));
      first = false;
    }
    for (const auto& [name, table] : tables_) {
      out += std::string(first ? "\n" : ",\n") + "  " + JsonString(name) + ": " + table.RenderJson(2);
      first = false;
    }
    return out + "\n}\n";
  }
  std::size_t w = 0;
  for (const auto& f : fields_) w = std::max(w, Utf8Columns(f.name));
  for (const auto& f : fields_) out += f.name + ":" + std::string(w - Utf8Columns(f.name) + 1, ' ') + f.value + "\n";
  for (const auto& [name, table] : tables_) out += "\n" + table.Render(Format::Text);
  return out;
}

}  // namespace imsrt::imscat
