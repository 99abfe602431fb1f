// screen.h - a headless 3270 screen: a character grid with its fields' attributes, the cursor
// and the PF keys, laid out from a device page, typed into and filled by output editing.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/mfs/mfs_format.h"

namespace imsrt::mfs {

struct ScreenField {
  std::string name;  // the DFLD name; empty for an unnamed literal
  int line = 0, column = 0, length = 0;  // 1-based first data position
  Attributes attributes;
  std::string text;  // what the field holds (at most length characters)
  bool literal = false;
};

class Screen {
 public:
  Screen(int lines = 24, int columns = 80) : lines_(lines), columns_(columns) {}
  // The screen a format shows for its page; a format without a 3270 display gives 24x80 empty.
  static Screen FromFormat(const Format& format, std::size_t page = 0);

  int lines() const { return lines_; }
  int columns() const { return columns_; }
  std::vector<ScreenField>& fields() { return fields_; }
  const std::vector<ScreenField>& fields() const { return fields_; }
  ScreenField* Find(std::string_view name);
  const ScreenField* Find(std::string_view name) const;

  // Typing into a named field sets its modified flag. A protected or unknown field is refused
  // and an input longer than the field keeps what fits: false with the reason either way.
  bool Type(std::string_view field, std::string_view text, std::string* error);
  // Clear: every unprotected field emptied and unmodified.
  void EraseInput();

  // The keyboard at the cursor, as a 3270's. The field whose data the cursor is in (null: on
  // an attribute byte or outside every field).
  ScreenField* FieldAt(int line, int column);
  const ScreenField* FieldAt(int line, int column) const;
  // A character typed at the cursor: refused (false, with the reason) in a protected field, on
  // no field or, in a numeric field, for a character that is not a digit, sign or point; else
  // it replaces the character there, sets the field's modified flag and moves the cursor on,
  // from the field's end to the next unprotected field.
  bool TypeAtCursor(char c, std::string* error);
  // Backspace: the character before the cursor in its field blanked, the cursor on it.
  bool EraseBeforeCursor(std::string* error);
  // Tab and Back Tab: the first position of the next (previous) unprotected field, round the
  // screen; the cursor stays where it is on a screen without one.
  void TabToField(bool backwards);
  // The arrow keys: one position, the buffer wrapping at its ends.
  void MoveCursor(int lines, int columns);

  // The grid, one string a line: attribute positions and non-display fields are blanks.
  std::vector<std::string> Text() const;
  // One character a position: '.' no field, '@' an attribute byte; in a field 'P' protected,
  // 'U' unprotected, 'N' unprotected numeric, lower case when high intensity, 'D' non-display;
  // a field whose modified flag is on shows '*' at its attribute byte.
  std::vector<std::string> AttributeMap() const;

  // The screen as an SVG picture: green on black as a 3270 shows it, high intensity white,
  // unprotected fields underlined, the cursor a block, the message on the last line.
  std::string Svg() const;
  // The size of a position in that picture, and the colour a field's text has there.
  static constexpr int kCellWidth = 9, kCellHeight = 18;
  static const char* Colour(const Attributes& attributes);

  int cursorLine = 1, cursorColumn = 1;
  std::string message;  // the system message line IMS shows (DFS... texts); empty: none
  std::string pfkField;
  std::map<int, std::string> pfk;

 private:
  int lines_, columns_;
  std::vector<ScreenField> fields_;
};

}  // namespace imsrt::mfs
