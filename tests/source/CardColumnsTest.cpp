// CardColumnsTest.cpp - the fields of card images as the editor colours them.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "CardColumns.h"

namespace {
// The fields as "field:text|field:text", blanks left out.
std::string Fields(const std::string& line, bool continued = false) {
  std::string out;
  for (const CardSpan& s : SplitCard(line, continued)) {
    if (s.field == CardField::Blank) continue;
    if (!out.empty()) out += "|";
    out += std::string(CardFieldName(s.field)) + ":" + line.substr(static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.length));
  }
  return out;
}

std::string Card(const std::string& statement, char mark, const std::string& sequence) {
  std::string line = statement;
  line.resize(71, ' ');
  line += mark;
  return line + sequence;
}
}  // namespace

TEST(CardColumns, SplitsTheFieldsOfACard) {
  struct Case {
    std::string line;
    bool continued;
    std::string fields;
  } cases[] = {
      {"DSG1     DATASET DD1=CYCLEDD,DEVICE=3390", false, "label:DSG1|operation:DATASET|operands:DD1=CYCLEDD,DEVICE=3390"},
      {"         SEGM  NAME=A,PARENT=0 THE ROOT", false, "operation:SEGM|operands:NAME=A,PARENT=0|remarks:THE ROOT"},
      {"* A COMMENT, NAME=X", false, "comment:* A COMMENT, NAME=X"},
      {".* A MACRO COMMENT", false, "comment:.* A MACRO COMMENT"},
      {"         DFLD  'IT''S HERE',POS=(1,2) NOTE", false,
       "operation:DFLD|string:'IT''S HERE'|operands:,POS=(1,2)|remarks:NOTE"},
      {"         DFLD  'TWO WORDS'", false, "operation:DFLD|string:'TWO WORDS'"},
      {"               RULES=(LLL,HERE) MORE", true, "operands:RULES=(LLL,HERE)|remarks:MORE"},
      {"         DBDGEN", false, "operation:DBDGEN"},
      {"", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.line, c.continued), c.fields) << c.line;
}

TEST(CardColumns, MarksTheContinuationColumnAndTheSequenceField) {
  std::string card = Card("         SEGM  NAME=CUSTOMER,PARENT=0,", 'X', "00000100");
  EXPECT_TRUE(ContinuesOnNextLine(card));
  EXPECT_EQ(Fields(card), "operation:SEGM|operands:NAME=CUSTOMER,PARENT=0,|continuation:X|sequence:00000100");
  std::string plain = Card("         DBDGEN", ' ', "00000200");
  EXPECT_FALSE(ContinuesOnNextLine(plain));
  EXPECT_EQ(Fields(plain), "operation:DBDGEN|sequence:00000200");
  EXPECT_EQ(Fields(plain + "XYZ"), "operation:DBDGEN|sequence:00000200|overflow:XYZ");
  // A comment with a mark in 72 is continued too; the spans cover every column.
  std::string comment = Card("* LONG COMMENT", 'C', "");
  int covered = 0;
  for (const CardSpan& s : SplitCard(comment, false)) {
    EXPECT_EQ(s.start, covered);
    covered += s.length;
  }
  EXPECT_EQ(covered, static_cast<int>(comment.size()));
}
