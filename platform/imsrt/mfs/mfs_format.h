// mfs_format.h - an MFS source read into its formats and message descriptors, as the MFS
// language utility sees them: FMT/DEV/DIV/DPAGE/DFLD and MSG/LPAGE/SEG/MFLD.
//
// This is what the screen model and the message editor work from; the catalog's MFS member
// holds only names and lengths. Only 3270 displays are laid out; other devices are kept by name.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/macro/macro_source.h"

namespace imsrt::mfs {

// DFLD ATTR=: protected, numeric, high intensity, non-display, modified (the MDT preset).
struct Attributes {
  bool protect = false, numeric = false, high = false, nodisplay = false, modified = false;
};

struct DeviceField {
  std::string name;     // DFLD label; empty for a literal without one
  std::string literal;  // a literal field's text
  int line = 0, column = 0, length = 0;  // POS=(line,column): the first data position
  Attributes attributes;
};

struct DevicePage {
  std::string name;
  int cursorLine = 0, cursorColumn = 0;  // CURSOR=((line,column)); 0: the first unprotected field
  std::vector<DeviceField> fields;
};

struct Device {
  std::string type;  // as written: "3270,2", "3270-A2"
  int lines = 0, columns = 0;  // 0: not a display laid out here
  std::string pfkField;        // PFK=(name,...): the DFLD name the key's literal goes to
  std::map<int, std::string> pfk;  // key number -> literal
  std::vector<DevicePage> pages;
};

struct Format {
  std::string name;
  std::vector<Device> devices;
  const Device* Display() const;  // the first 3270 display device, or nullptr
};

enum class Justify { Left, Right };

struct MessageField {
  std::string name;         // the MFLD's label (what LPAGE COND= names)
  std::string deviceField;  // DFLD name it maps to; empty for a literal-only field
  std::string literal;      // a literal: input default or output constant
  std::string system;       // a system literal (DATE2, TIME, LTNAME, ...) of an output field
  int length = 0;
  Justify justify = Justify::Left;
  bool fillNull = false;   // FILL=NULL: compress on input
  char fill = ' ';         // FILL=C'c' / X'hh' (input); ' ' when not given
  bool fillGiven = false;
  bool attributeBytes = false;  // ATTR=YES: 2 attribute bytes lead the field
};

struct MessageSegment {
  std::vector<MessageField> fields;
  int Length() const;  // the defined length of its fields
};

// LPAGE COND=(mfldname|segoffset,operator,'literal'): the test on the first segment of a
// series of output segments that selects this logical page.
struct PageCondition {
  bool given = false;
  std::string field;    // the MFLD's label; empty when `offset` is a segment offset
  int fieldOffset = 1;  // mfldname(pp): from the field's pp-th byte
  int offset = 0;       // segoffset: from this byte of the segment's text (0: the first)
  std::string op;       // =, ¬= (also written NE or !=), <, <=, >, >=
  std::string literal;  // its length is the length compared
};

struct LogicalPage {
  std::string name, sourcePage;  // LPAGE SOR= names the DPAGE
  PageCondition condition;
  std::vector<MessageSegment> segments;
};

struct MessageDescriptor {
  std::string name;
  bool output = false;
  int option = 1;       // OPT=1|2|3
  std::string source;   // SOR= format name
  std::string next;     // NXT= (a MOD: the MID of the next input)
  char fill = ' ';      // MSG FILL= of an output message
  std::vector<LogicalPage> pages;  // without LPAGE: one page
};

struct Source {
  std::vector<Format> formats;
  std::vector<MessageDescriptor> messages;
  const Format* FindFormat(std::string_view name) const;
  const MessageDescriptor* FindMessage(std::string_view name) const;
};

// 3270-An screen sizes by n: (lines, columns).
using DeviceSizes = gen::MfsDeviceSizes;

// The 3270-An sizes a stage 1 deck defines: TYPE or TERMINAL macros with TYPE=3270-An and
// SIZE=(lines,columns).
DeviceSizes SizesFromStage1(const std::vector<macro::Statement>& statements);

// The sizes the stage 1 decks (.asm, .s1, .stage1) of a directory define; a deck that cannot
// be read gives none.
DeviceSizes SizesFromDecksIn(const std::string& directory);

// Reads statements; what is not understood is a diagnostic with its line (errors 8). A
// 3270-An device takes its size from `sizes`, else 24x80.
Source ReadSource(const std::vector<macro::Statement>& statements, std::vector<macro::Diagnostic>* diagnostics,
                  const DeviceSizes& sizes = {});
// The same from a file through the macro reader; false when the file cannot be read.
bool ReadSourceFile(const std::string& path, Source* source, std::vector<macro::Diagnostic>* diagnostics,
                    std::string* error, const DeviceSizes& sizes = {});

// The 3270 display size of a DEV TYPE=: (3270,1) 12x40, (3270,2) 24x80, 3270-An from the
// system definition's SIZE= (sizes, by n), else 24x80. False for a device that is no display.
bool DisplaySize(std::string_view type, const DeviceSizes& sizes, int* lines, int* columns);

}  // namespace imsrt::mfs
