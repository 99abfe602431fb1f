// table_output.h - the tables and reports imscat prints as text, CSV or JSON.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace imsrt::imscat {

enum class Format { Text, Csv, Json };

// "text", "csv" (when allowed) or "json".
std::optional<Format> ParseFormat(const std::string& text, bool allowCsv);

// Rows under named columns. Text: aligned columns with a header line; CSV: a header row
// and quoted fields where needed; JSON: an array of objects, the values of the `numbers`
// columns as JSON numbers (null when empty), the others as strings.
class Table {
 public:
  explicit Table(std::vector<std::string> columns, std::vector<std::string> numbers = {})
      : columns_(std::move(columns)), numbers_(std::move(numbers)) {}
  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
  // The same columns (and no rows) after a first column `name`.
  Table WithLeadingColumn(const std::string& name, bool number) const;
  std::string Render(Format format) const;
  std::string RenderJson(int indent) const;
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

 private:
  bool IsNumber(std::size_t column) const;

  std::vector<std::string> columns_;
  std::vector<std::string> numbers_;
  std::vector<std::vector<std::string>> rows_;
};

// Named fields followed by named tables. Text: "name: value" lines, then each table;
// JSON: one object.
class Report {
 public:
  void Field(std::string name, std::string value) { fields_.push_back({std::move(name), std::move(value), false}); }
  void Number(std::string name, long value) { fields_.push_back({std::move(name), std::to_string(value), true}); }
  // A number field as the record holds it ("007"): so in text, a JSON number (null when blank).
  void Digits(std::string name, std::string digits) { fields_.push_back({std::move(name), std::move(digits), true}); }
  void Rows(std::string name, Table table) { tables_.emplace_back(std::move(name), std::move(table)); }
  std::string Render(Format format) const;

 private:
  struct Entry {
    std::string name, value;
    bool number;
  };
  std::vector<Entry> fields_;
  std::vector<std::pair<std::string, Table>> tables_;
};

// A JSON number for a decimal integer; null for an empty text; anything else as a string.
std::string JsonNumber(const std::string& text);

std::string JsonString(const std::string& text);

}  // namespace imsrt::imscat
