// macro_source_test.cpp - statement forms, operand forms and diagnostics of the macro reader.
// SPDX-License-Identifier: Apache-2.0
#include "macro_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ibm1047.h"
#include "source_reader.h"

namespace {

using imsrt::macro::Diagnostic;
using imsrt::macro::Encoding;
using imsrt::macro::ReadOptions;
using imsrt::macro::ReadSource;
using imsrt::macro::Severity;
using imsrt::macro::Statement;
using imsrt::macro::Value;

// One 80-column card: text in columns 1-71, `cont` in 72, `seq` in 73-80.
std::string Card(std::string text, char cont = ' ', std::string seq = "") {
  text.resize(71, ' ');
  text += cont;
  seq.resize(8, ' ');
  text += seq;
  return text + "\n";
}

std::string DumpValue(const Value& v) {
  if (v.isList) {
    std::string s = "(";
    for (std::size_t i = 0; i < v.items.size(); ++i) {
      if (i) s += ",";
      s += DumpValue(v.items[i]);
    }
    return s + ")";
  }
  return v.quoted ? "<" + v.text + ">" : v.text;
}

// "LABEL:OP kw=value,positional | ..." with quoted words in <>.
std::string Dump(const std::vector<Statement>& statements) {
  std::string out;
  for (const Statement& s : statements) {
    if (!out.empty()) out += " | ";
    if (!s.label.empty()) out += s.label + ":";
    out += s.op;
    for (std::size_t i = 0; i < s.operands.size(); ++i) {
      out += i ? "," : " ";
      if (!s.operands[i].keyword.empty()) out += s.operands[i].keyword + "=";
      out += DumpValue(s.operands[i].value);
    }
  }
  return out;
}

struct FormCase {
  const char* name;
  std::string source;
  std::string expected;
};

class StatementForms : public testing::TestWithParam<FormCase> {};

TEST_P(StatementForms, ReadsAsExpectedWithoutErrors) {
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(GetParam().source, ReadOptions{}, &diagnostics);
  EXPECT_EQ(Dump(statements), GetParam().expected);
  for (const Diagnostic& d : diagnostics) {
    EXPECT_NE(d.severity, Severity::Error) << d.line << ": " << d.message;
  }
  for (const Statement& s : statements) EXPECT_TRUE(s.ok) << s.text;
}

const std::string kLong = std::string(40, 'A');

INSTANTIATE_TEST_SUITE_P(
    Macro, StatementForms,
    testing::Values(
        FormCase{"LabelOpOperands", Card("DBD1     DBD   NAME=DBD1,ACCESS=(HDAM,OSAM)"),
                 "DBD1:DBD NAME=DBD1,ACCESS=(HDAM,OSAM)"},
        FormCase{"NoLabelAnyColumn", "  SEGM NAME=A\n                         FIELD NAME=B\n",
                 "SEGM NAME=A | FIELD NAME=B"},
        FormCase{"LowerCaseNamesUpperCased", " segm name=abc\n", "SEGM NAME=abc"},
        FormCase{"CommentsAndMacroComments",
                 "* a comment with NAME=(\n.* macro comment '\n         END\n", "END"},
        FormCase{"CommentBoxReachingColumn72IsNotContinued",
                 std::string(80, '*') + "\n         PRINT NOGEN\n         SEGM NAME=X\n",
                 "SEGM NAME=X"},
        FormCase{"Remarks", Card("         SEGM  NAME=A,PARENT=0    root segment (A,B"),
                 "SEGM NAME=A,PARENT=0"},
        FormCase{"SequenceNumbersIgnored",
                 Card("         SEGM  NAME=A", ' ', "00010000") +
                     Card("         FIELD NAME=B", ' ', "X=(Y'  "),
                 "SEGM NAME=A | FIELD NAME=B"},
        FormCase{"ContinuationAfterComma",
                 Card("         APPLCTN PSB=PSB1,    remark here", 'X', "00000100") +
                     Card("               PGMTYPE=TP,RESIDENT"),
                 "APPLCTN PSB=PSB1,PGMTYPE=TP,RESIDENT"},
        FormCase{"ContinuationOverSeveralLines",
                 Card("         TRANSACT CODE=(T1,", 'X') + Card("               T2,", 'X') +
                     Card("               T3),PROCLIM=(10,5)"),
                 "TRANSACT CODE=(T1,T2,T3),PROCLIM=(10,5)"},
        FormCase{"ContinuationSplitsAWordAtColumn71",
                 Card("         SEGM  NAME=" + std::string(46, 'A') + "BBBBB", 'X') +
                     Card("               CC,PARENT=0"),
                 "SEGM NAME=" + std::string(46, 'A') + "BBBBBCC,PARENT=0"},
        FormCase{"OperandsOnlyOnContinuationLine",
                 Card("         APPLCTN", 'X') + Card("               PSB=P1"),
                 "APPLCTN PSB=P1"},
        FormCase{"RemarkOnContinuedLineAfterOperandsEnd",
                 Card("         SEGM  NAME=A        remark", 'X') +
                     Card("               still remark NAME=Z"),
                 "SEGM NAME=A"},
        FormCase{"QuotedStringWithBlanksAndDoubledQuotes",
                 "         DFLD  'IT''S A  TEST',POS=(1,2)\n",
                 "DFLD <IT'S A  TEST>,POS=(1,2)"},
        FormCase{"QuotedStringContinuedAtColumn16",
                 Card("         DFLD  '" + std::string(52, 'X') + " TO", 'X') +
                     Card("               END',POS=1"),
                 "DFLD <" + std::string(52, 'X') + " TOEND>,POS=1"},
        FormCase{"QuotedTypedWordKeptWhole", "         DC    C'A B'\n", "DC C'A B'"},
        FormCase{"EmptyPositions", "         SENSEG NAME=S,RULES=(,HERE),PARENT=((X,))\n",
                 "SENSEG NAME=S,RULES=(,HERE),PARENT=((X,))"},
        FormCase{"EmptyPositionalOperands", "         PCB   TYPE=DB,,X,\n",
                 "PCB TYPE=DB,,X,"},
        FormCase{"NestedLists", "         LCHILD NAME=((A,B),(C,(D,E)))\n",
                 "LCHILD NAME=((A,B),(C,(D,E)))"},
        FormCase{"WordWithOwnParentheses", "         X     A(B,C),D\n", "X A(B,C),D"},
        FormCase{"EmptyList", "         X     K=()\n", "X K=()"},
        FormCase{"Tabs", "\tSEGM\tNAME=A,PARENT=0\tremark\n", "SEGM NAME=A,PARENT=0"},
        FormCase{"CrLfAndNoFinalNewline", "* c\r\n SEGM NAME=A\r\n FIELD NAME=B",
                 "SEGM NAME=A | FIELD NAME=B"},
        FormCase{"Utf8BomAndUtf8Remark", "\xEF\xBB\xBF SEGM NAME=A   caf\xC3\xA9\n",
                 "SEGM NAME=A"},
        FormCase{"NoiseSkipped",
                 "         TITLE 'DBD FOR X'\n         PRINT NOGEN\n         SPACE 2\n"
                 "         EJECT\n         DBDGEN\n",
                 "DBDGEN"},
        FormCase{"OperationInColumnOne", "APPLCTN PSB=P1\nTRANSACT CODE=T1\nEND\n",
                 "APPLCTN PSB=P1 | TRANSACT CODE=T1 | END"},
        FormCase{"LabelOnly", "LBL      DS    0H\n", "LBL:DS 0H"},
        FormCase{"BlankLinesAndEmptyFile", "\n\n   \n", ""},
        FormCase{"KeywordLikeListItemsStayWords", "         X     K=(A=B)\n", "X K=(A=B)"}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(MacroReader, LineNumbersAndStatementText) {
  std::string source = "* header\n" + Card("         APPLCTN PSB=P1,", 'X') +
                       Card("               PGMTYPE=TP") + "\n TRANSACT CODE=T1\n";
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(source, ReadOptions{}, &diagnostics);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0].line, 2);
  EXPECT_EQ(statements[0].text, "         APPLCTN PSB=P1, PGMTYPE=TP");
  EXPECT_EQ(statements[1].line, 5);
  ASSERT_NE(statements[0].Find("PGMTYPE"), nullptr);
  EXPECT_EQ(statements[0].Find("PGMTYPE")->value.text, "TP");
  EXPECT_EQ(statements[0].Find("CODE"), nullptr);
  EXPECT_TRUE(diagnostics.empty());
}

TEST(MacroReader, PositionalOperandsInOrder) {
  auto statements = ReadSource(" PCB TYPE=DB,DBDNAME=D,A,,'B C'\n", ReadOptions{}, nullptr);
  ASSERT_EQ(statements.size(), 1u);
  auto positional = statements[0].Positional();
  ASSERT_EQ(positional.size(), 3u);
  EXPECT_EQ(positional[0]->value.text, "A");
  EXPECT_TRUE(positional[1]->value.empty());
  EXPECT_TRUE(positional[2]->value.quoted);
  EXPECT_EQ(positional[2]->value.text, "B C");
}

struct ProblemCase {
  const char* name;
  std::string source;
  int line;
  std::string messagePart;
  std::string following;  // what is read after the problem
};

class Problems : public testing::TestWithParam<ProblemCase> {};

TEST_P(Problems, ReportedWithLineAndReadingGoesOn) {
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(GetParam().source, ReadOptions{}, &diagnostics);
  bool found = false;
  for (const Diagnostic& d : diagnostics) {
    if (d.severity == Severity::Error && d.line == GetParam().line &&
        d.message.find(GetParam().messagePart) != std::string::npos) {
      found = true;
    }
  }
  EXPECT_TRUE(found) << "no error at line " << GetParam().line << " with '"
                     << GetParam().messagePart << "'; got " << diagnostics.size();
  std::vector<Statement> good;
  for (auto& s : statements) {
    if (s.ok) good.push_back(s);
  }
  EXPECT_EQ(Dump(good), GetParam().following);
}

INSTANTIATE_TEST_SUITE_P(
    Macro, Problems,
    testing::Values(
        ProblemCase{"MissingClose", " SEGM NAME=(A,B\n SEGM NAME=C\n", 1, "not closed",
                    "SEGM NAME=C"},
        ProblemCase{"StrayClose", " SEGM NAME=A)\n SEGM NAME=C\n", 1, "no matching",
                    "SEGM NAME=C"},
        // Operands longer than a few words, with the fault far from their start.
        ProblemCase{"StrayCloseLateInLongOperands",
                    " SEGM NAME=(ALPHA,BETA),PARENT=GAMMA),BYTES=12\n SEGM NAME=C\n", 1,
                    "no matching", "SEGM NAME=C"},
        ProblemCase{"CloseBeforeOpenWithEqualCounts",
                    " SEGM NAME=ALPHABET),RULES=(LLL\n SEGM NAME=C\n", 1, "no matching",
                    "SEGM NAME=C"},
        // Counts that balance, but a run of ')' closes more than was opened before it.
        ProblemCase{"CloseRunBelowZeroWithEqualCounts",
                    " SEGM NAME=(((A,B))))((C),D\n SEGM NAME=C\n", 1, "no matching",
                    "SEGM NAME=C"},
        ProblemCase{"MissingCloseInTheLastColumns",
                    " SEGM NAME=(ALPHA,BETA),BYTES=(12\n SEGM NAME=C\n", 1, "not closed",
                    "SEGM NAME=C"},
        ProblemCase{"UnterminatedQuote", " DFLD 'ABC\n DFLD 'X'\n", 1, "unterminated",
                    "DFLD <X>"},
        ProblemCase{"ContinuationAtEndOfFile", " SEGM NAME=A\n" + Card(" SEGM NAME=B,", 'X'),
                    2, "file ends", "SEGM NAME=A"},
        ProblemCase{"BinaryByte", " SEGM NAME=A\n SEGM NA\x01ME=B\n SEGM NAME=C\n", 2,
                    "binary byte 0x01 in column 9", "SEGM NAME=A | SEGM NAME=C"},
        ProblemCase{"NulByte", std::string(" SEGM NAME=A\n\0\0\0\n SEGM NAME=C\n", 29), 2,
                    "binary byte 0x00", "SEGM NAME=A | SEGM NAME=C"},
        ProblemCase{"MissingContinuationCharacter",
                    Card("         APPLCTN PSB=P1,") + Card("               PGMTYPE=TP") +
                        " TRANSACT CODE=T\n",
                    2, "column 72", "APPLCTN PSB=P1, | TRANSACT CODE=T"}),
    [](const testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

// Parentheses and quotes are checked in blocks of characters: a stray one is found at any
// place in operands of any length, and balanced operands pass.
TEST(MacroReader, BalanceFoundAtEveryPlace) {
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (char stray : {'(', ')', '\''}) {
        std::string operands(length, 'X');
        operands[at] = stray;
        std::vector<Diagnostic> diagnostics;
        ReadSource(" DBD   " + operands + "\n", ReadOptions{}, &diagnostics);
        EXPECT_EQ(diagnostics.size(), 1u) << operands;
      }
      if (at + 1 < length) {
        std::string operands(length, 'X');
        operands[at] = '(';
        operands[length - 1] = ')';
        std::vector<Diagnostic> diagnostics;
        ReadSource(" DBD   " + operands + "\n", ReadOptions{}, &diagnostics);
        EXPECT_TRUE(diagnostics.empty()) << operands;
      }
    }
  }
}

// The assembler's ASMA144E: columns 1-15 of a continuation line are blank; characters there
// are ignored, the statement is kept and the error (severity 8) is reported once.
TEST(MacroReader, ContinuationWithTextBeforeColumn16IsAnError) {
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(Card(" SEGM NAME=A,", 'X') + "    PARENT=0\n SEGM NAME=B\n",
                               ReadOptions{}, &diagnostics);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_TRUE(statements[0].ok);
  EXPECT_EQ(statements[0].op, "SEGM");
  EXPECT_TRUE(statements[1].ok);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, Severity::Error);
  EXPECT_EQ(diagnostics[0].line, 2);
  EXPECT_NE(diagnostics[0].message.find("ASMA144E"), std::string::npos);
  EXPECT_NE(diagnostics[0].message.find("is ignored"), std::string::npos) << diagnostics[0].message;
}

// A comment line continues too, and the assembler's suspected continuation errors
// (HLASM FLAG(CONT): ASMA430W-432W, severity 4): the source lines, what is read, the finding.
struct ContinuationCase {
  const char* what;
  std::string source;
  std::string statements;  // each statement read: "OP KEYWORD ...", '|' between them
  std::string finding;     // "line: severity: text" expected, "" for none
};

class Continuations : public ::testing::TestWithParam<ContinuationCase> {};

TEST_P(Continuations, AreReadAsTheAssemblerReadsThem) {
  const ContinuationCase& c = GetParam();
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(c.source, ReadOptions{}, &diagnostics);
  std::string read;
  for (const auto& st : statements) {
    read += (read.empty() ? "" : "|") + st.op;
    for (const auto& o : st.operands) read += " " + o.keyword;
  }
  EXPECT_EQ(read, c.statements);
  std::string found;
  for (const auto& d : diagnostics)
    found += std::to_string(d.line) + ": " + (d.severity == Severity::Error ? "8" : d.severity == Severity::Warning ? "4" : "0") +
             ": " + d.message + "\n";
  if (c.finding.empty())
    EXPECT_EQ(found, "");
  else
    EXPECT_NE(found.find(c.finding), std::string::npos) << found;
}

INSTANTIATE_TEST_SUITE_P(
    All, Continuations,
    ::testing::Values(
        ContinuationCase{"comment_continues_as_comment",
                         Card("* a remark that runs on", 'X') + Card("               and on") + " DBD NAME=D1\n",
                         "DBD NAME", ""},
        ContinuationCase{"comment_continued_twice",
                         Card("* one", 'X') + Card("               two", 'X') + Card("               three") +
                             " DBD NAME=D1\n",
                         "DBD NAME", ""},
        ContinuationCase{"comment_running_into_a_statement",
                         Card("* an edited comment that reached column seventy-two", 'X') + " DBD NAME=D1\n",
                         "DBD NAME", "2: 4: the comment of line 1 is continued (column 72), but this line is no "
                                     "continuation line"},
        ContinuationCase{"comment_box_before_a_comment", std::string(80, '*') + "\n* more\n DBD NAME=D1\n",
                         "DBD NAME", ""},
        ContinuationCase{"continuation_after_column_16",
                         Card(" SEGM NAME=A,", 'X') + Card("                 BYTES=5") + " DBDGEN\n",
                         "SEGM NAME |DBDGEN", "2: 4: the continuation does not start in column 16 (ASMA430W)"},
        ContinuationCase{"comma_without_continuation", " SEGM NAME=A,\n DBDGEN\n",
                         "SEGM NAME |DBDGEN", "1: 4: the operands end with a comma but column 72 is blank (ASMA431W)"},
        ContinuationCase{"column_16_after_operands_without_comma",
                         Card(" SEGM NAME=A", 'X') + Card("               BYTES=5"),
                         "SEGM NAME", "2: 4: the continuation starts in column 16 but the operands before it end "
                                        "without a comma (ASMA432W)"},
        ContinuationCase{"proper_continuation", Card(" SEGM NAME=A,", 'X') + Card("               BYTES=5"),
                         "SEGM NAME BYTES", ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MacroReader, BinaryFileReportsAreCapped) {
  std::string source;
  for (int i = 0; i < 1000; ++i) source += std::string("\x01\x02\n", 3);
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(source, ReadOptions{}, &diagnostics);
  EXPECT_TRUE(statements.empty());
  EXPECT_LE(diagnostics.size(), 11u);
}

TEST(Ibm1047, KnownCodePoints) {
  struct {
    unsigned char ebcdic, latin1;
  } cases[] = {{0x40, ' '},  {0xC1, 'A'},  {0xE9, 'Z'},  {0x81, 'a'},  {0xF0, '0'},
               {0xF9, '9'},  {0x5C, '*'},  {0x4D, '('},  {0x5D, ')'},  {0x7D, '\''},
               {0x7E, '='},  {0x6B, ','},  {0xAD, '['},  {0xBD, ']'},  {0x5F, '^'},
               {0xB0, 0xAC}, {0x15, 0x85}, {0x25, '\n'}, {0x4B, '.'},  {0x7B, '#'},
               {0x5B, '$'},  {0x7C, '@'},  {0x6D, '_'},  {0xC0, '{'},  {0xD0, '}'}};
  for (auto c : cases) {
    EXPECT_EQ(imsrt::macro::Ibm1047ToLatin1(c.ebcdic), c.latin1) << int(c.ebcdic);
  }
  bool seen[256] = {};
  for (int i = 0; i < 256; ++i) {
    unsigned char to = imsrt::macro::Ibm1047ToLatin1(static_cast<unsigned char>(i));
    EXPECT_FALSE(seen[to]) << "two bytes map to " << int(to);
    seen[to] = true;
  }
}

std::string ToEbcdic(const std::string& latin1) { return imsrt::macro::Latin1ToIbm1047(latin1); }

// EBCDIC of a code page from Latin-1, by inverting its table.
// Latin-1 text as the page writes its glyphs (where a national code point reads as the same
// character, the glyph's own byte).
std::string ToCodePage(const imsrt::macro::CodePage& page, const std::string& latin1) {
  unsigned char back[256] = {};
  for (int i = 0; i < 256; ++i) back[page.toLatin1[i]] = static_cast<unsigned char>(i);
  std::string out;
  for (char c : latin1) out += static_cast<char>(back[static_cast<unsigned char>(c)]);
  return out;
}

TEST(CodePages, IconvPagesBesideTheBuiltInOne) {
  std::string error;
  auto builtIn = imsrt::macro::FindCodePage("IBM-1047", &error);
  ASSERT_TRUE(builtIn) << error;
  for (int b = 0; b < 256; ++b) EXPECT_EQ(builtIn->toLatin1[b], imsrt::macro::Ibm1047ToLatin1(static_cast<unsigned char>(b)));

  struct Case {
    const char* page;
    unsigned char ebcdic, latin1;
  } cases[] = {{"IBM037", 0xBA, '['}, {"IBM037", 0x7C, '@'}, {"IBM273", 0xB5, '@'},
               {"IBM273", 0x7C, '@'} /* its glyph is a section sign: names take the code point */,
               {"IBM277", 0x5B, '$'}, {"IBM277", 0x7B, '#'}, {"ibm500", 0x4A, '['}, {"IBM500", 0x4F, '!'},
               {"IBM1047", 0xAD, '['},
               {"IBM1140", 0x9F, 0xBF} /* the euro sign has no Latin-1 character: an inverted question mark */};
  for (const Case& c : cases) {
    auto page = imsrt::macro::FindCodePage(c.page, &error);
    ASSERT_TRUE(page) << c.page << ": " << error;
    EXPECT_EQ(page->toLatin1[c.ebcdic], c.latin1) << c.page << " " << int(c.ebcdic);
  }
  for (const char* wrong : {"NO-SUCH-PAGE", "UTF-8", "ISO-8859-1", "", "../IBM037"}) {
    error.clear();
    EXPECT_FALSE(imsrt::macro::FindCodePage(wrong, &error)) << wrong;
    EXPECT_FALSE(error.empty()) << wrong;
  }
}

TEST(MacroReader, EbcdicRecordsOfAnotherCodePage) {
  // '@' is 0xB5 in IBM273 and 0x7C in IBM-1047; read with the wrong page the name breaks.
  std::string error;
  auto page = imsrt::macro::FindCodePage("IBM273", &error);
  ASSERT_TRUE(page) << error;
  std::string cards = Card("CP@DB    DBD   NAME=CP@DB,ACCESS=HDAM") + Card("         SEGM  NAME=ROOT,BYTES=20");
  std::string records;
  for (std::size_t at = 0; at < cards.size(); at += 81) records += cards.substr(at, 80);
  ReadOptions options;
  options.encoding = Encoding::Ibm1047;
  options.codePage = page;
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource(ToCodePage(*page, records), options, &diagnostics);
  EXPECT_EQ(Dump(statements), "CP@DB:DBD NAME=CP@DB,ACCESS=HDAM | SEGM NAME=ROOT,BYTES=20");
  EXPECT_TRUE(diagnostics.empty());
  options.codePage = nullptr;
  statements = ReadSource(ToCodePage(*page, records), options, &diagnostics);
  EXPECT_NE(Dump(statements).find("NAME=CP\xA7" "DB"), std::string::npos) << Dump(statements);
}

// EBCDIC as z/OS writes it: 80-byte records, or lines ended by NL (0x15) or LF (0x25), in
// national code pages. Names take $ # @ by code point (0x5B 0x7B 0x7C, whatever the page's
// glyph there); a comment holds any byte (0x9F is the euro sign of IBM1141).
TEST(MacroReader, EbcdicRecordsAndLinesInNationalCodePages) {
  const std::vector<std::string> lines = {"* price in euro: \x01", "N$#@     DBD   NAME=N$#@,ACCESS=HDAM",
                                          "         SEGM  NAME=ROOT,BYTES=20    remark \x01"};
  for (const char* name : {"IBM1047", "IBM037", "IBM273", "IBM277", "IBM285", "IBM297", "IBM1141"}) {
    std::string error;
    auto page = imsrt::macro::FindCodePage(name, &error);
    ASSERT_TRUE(page) << name << ": " << error;
    unsigned char back[256] = {};
    for (int i = 0; i < 256; ++i) back[page->toLatin1[i]] = static_cast<unsigned char>(i);
    auto ebcdic = [&](const std::string& text) {
      std::string out;
      for (char c : text) {
        const std::size_t national = std::string("$#@").find(c);
        out += c == '\x01' ? '\x9F' : national != std::string::npos ? "\x5B\x7B\x7C"[national]
                                                                     : static_cast<char>(back[static_cast<unsigned char>(c)]);
      }
      return out;
    };
    struct Layout {
      const char* what;
      std::string end;  // after each line; empty: 80-byte records
    };
    for (const Layout& layout : {Layout{"records", ""}, Layout{"NL", "\x15"}, Layout{"LF", "\x25"}}) {
      SCOPED_TRACE(std::string(name) + " " + layout.what);
      std::string input;
      for (std::string line : lines) {
        if (layout.end.empty()) line.resize(80, ' ');
        input += ebcdic(line) + layout.end;
      }
      ReadOptions options;
      options.encoding = Encoding::Ibm1047;
      options.codePage = page;
      std::vector<Diagnostic> diagnostics;
      auto statements = ReadSource(input, options, &diagnostics);
      EXPECT_EQ(Dump(statements), "N$#@:DBD NAME=N$#@,ACCESS=HDAM | SEGM NAME=ROOT,BYTES=20");
      EXPECT_TRUE(diagnostics.empty()) << diagnostics.front().message;
    }
  }
  // IBM-1047 with NL line ends is recognised without an encoding given.
  const std::string nl = imsrt::macro::Latin1ToIbm1047("         DBD   NAME=D1") + "\x15" +
                         imsrt::macro::Latin1ToIbm1047("         DBDGEN") + "\x15";
  std::vector<Diagnostic> diagnostics;
  EXPECT_EQ(Dump(ReadSource(nl, ReadOptions{}, &diagnostics)), "DBD NAME=D1 | DBDGEN");
  EXPECT_TRUE(diagnostics.empty());
}

// An ASCII file read with an EBCDIC code page is told so once, and nothing is read.
TEST(MacroReader, AsciiGivenAnEbcdicCodePageIsOneMessage) {
  std::string error;
  ReadOptions options;
  options.encoding = Encoding::Ibm1047;
  options.codePage = imsrt::macro::FindCodePage("IBM273", &error);
  std::vector<Diagnostic> diagnostics;
  auto statements = ReadSource("         DBD   NAME=D1\n         SEGM  NAME=A,BYTES=2\n         DBDGEN\n", options,
                               &diagnostics);
  EXPECT_TRUE(statements.empty());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, Severity::Error);
  EXPECT_NE(diagnostics[0].message.find("the file is ASCII text"), std::string::npos) << diagnostics[0].message;
  EXPECT_NE(diagnostics[0].message.find("IBM273"), std::string::npos) << diagnostics[0].message;
}

TEST(MacroReader, EbcdicFixedRecords) {
  std::string cards = Card("* comment") + Card("APPL1    APPLCTN PSB=P1,", 'X', "00000010") +
                      Card("               PGMTYPE=(BATCH,1)") + Card("         TRANSACT CODE='A B'");
  std::string records;
  for (std::size_t at = 0; at < cards.size(); at += 81) records += cards.substr(at, 80);
  ASSERT_EQ(records.size(), 320u);
  std::vector<Diagnostic> diagnostics;
  ReadOptions options;
  options.encoding = Encoding::Ibm1047;
  auto statements = ReadSource(ToEbcdic(records), options, &diagnostics);
  EXPECT_EQ(Dump(statements), "APPL1:APPLCTN PSB=P1,PGMTYPE=(BATCH,1) | TRANSACT CODE=<A B>");
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[1].line, 4);
  EXPECT_TRUE(diagnostics.empty());

  // A short last record and EBCDIC control bytes are reported.
  std::string bad = ToEbcdic(records.substr(0, 80)) + std::string(80, '\x04') + "\x40\x40";
  diagnostics.clear();
  ReadSource(bad, options, &diagnostics);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].line, 2);
  EXPECT_NE(diagnostics[0].message.find("binary"), std::string::npos);
  EXPECT_EQ(diagnostics[1].line, 3);
}

// The input's form is recognised by itself: ASCII card images without line ends and EBCDIC
// records read as lines do; JCL around a deck is passed over with one note.
TEST(MacroReader, RecognisesCardImagesEbcdicAndJcl) {
  std::string cards = Card("* comment") + Card("APPL1    APPLCTN PSB=P1,", 'X', "00000010") +
                      Card("               PGMTYPE=(BATCH,1)") + Card("         TRANSACT CODE='A B'");
  std::string records;
  for (std::size_t at = 0; at < cards.size(); at += 81) records += cards.substr(at, 80);
  const std::string expected = "APPL1:APPLCTN PSB=P1,PGMTYPE=(BATCH,1) | TRANSACT CODE=<A B>";
  std::vector<Diagnostic> diagnostics;
  EXPECT_EQ(Dump(ReadSource(records, ReadOptions{}, &diagnostics)), expected);
  EXPECT_EQ(Dump(ReadSource(ToEbcdic(records), ReadOptions{}, &diagnostics)), expected);
  EXPECT_TRUE(diagnostics.empty());
  auto statements = ReadSource("//JOB1 JOB (1)\n//S1 EXEC PGM=ASMA90\n//SYSIN DD *\n" + cards +
                                   "/*\n//* done\n",
                               ReadOptions{}, &diagnostics);
  EXPECT_EQ(Dump(statements), expected);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, Severity::Info);
  EXPECT_EQ(diagnostics[0].line, 1);
}

TEST(MacroReader, FileErrors) {
  std::vector<Statement> statements;
  std::vector<Diagnostic> diagnostics;
  std::string error;
  EXPECT_FALSE(imsrt::macro::ReadSourceFile("/nonexistent/x.asm", ReadOptions{}, &statements,
                                            &diagnostics, &error));
  EXPECT_NE(error.find("/nonexistent/x.asm"), std::string::npos);
  auto dir = std::filesystem::temp_directory_path();
  EXPECT_FALSE(imsrt::macro::ReadSourceFile(dir.string(), ReadOptions{}, &statements,
                                            &diagnostics, &error));
}

// Real DBD and PSB sources read without errors when the fixtures are there.
TEST(MacroReader, RealSources) {
  const char* root = std::getenv("IMS_FIXTURES");
  if (!root || !std::filesystem::is_directory(root)) {
    GTEST_SKIP() << "no fixtures folder (../shared/fixtures/ims-sources)";
  }
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    std::vector<Statement> statements;
    std::vector<Diagnostic> diagnostics;
    std::string error;
    ASSERT_TRUE(imsrt::macro::ReadSourceFile(entry.path().string(), ReadOptions{}, &statements,
                                             &diagnostics, &error))
        << error;
    ++files;
    for (const Diagnostic& d : diagnostics) {
      ADD_FAILURE() << entry.path() << ":" << d.line << ": " << d.message;
    }
    ASSERT_FALSE(statements.empty()) << entry.path();
    bool hasGen = false;
    for (const Statement& s : statements) {
      if (s.op == "DBDGEN" || s.op == "PSBGEN") hasGen = true;
      if (s.op == "SEGM" || s.op == "FIELD" || s.op == "SENSEG") {
        EXPECT_NE(s.Find("NAME"), nullptr) << entry.path() << ":" << s.line << " " << s.text;
      }
    }
    EXPECT_TRUE(hasGen) << entry.path();
  }
  EXPECT_GT(files, 10);
}

}  // namespace

namespace {

// The streaming reader hands over what ReadSource keeps: the same statements and diagnostics,
// each statement with its operand text (continuations joined, remarks and blanks outside
// quotes gone), whatever the sizes of the pieces the source comes in.
TEST(MacroReader, StreamedStatementsMatchTheReadSource) {
  const std::string source = Card("LBL      DBD   NAME=(A,B),", 'X') +
                             Card("               X='A B''C'    remark") +
                             "         PRINT NOGEN\n" +
                             Card("         SEGM  NAME=(X,PARENT=A") +
                             "\tFIELD\tNAME=F1,BYTES=2\n" +
                             Card("         END   ,", 'X');
  std::vector<Diagnostic> parsed;
  const std::vector<Statement> statements = ReadSource(source, ReadOptions{}, &parsed);
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{80}, source.size()}) {
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> ops, texts;
    imsrt::macro::SourceReader reader(
        ReadOptions{},
        [&](const imsrt::macro::StatementView& s) {
          ops.push_back(std::string(s.op) + "@" + std::to_string(s.line) + (s.ok ? "" : "!") +
                        " " + std::string(s.text));
          texts.emplace_back(s.operandText);
        },
        [&](Diagnostic&& d) { diagnostics.push_back(std::move(d)); });
    for (std::size_t at = 0; at < source.size(); at += piece) reader.Feed(source.substr(at, piece));
    reader.Finish();
    ASSERT_EQ(ops.size(), statements.size()) << piece;
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const Statement& s = statements[i];
      EXPECT_EQ(ops[i], s.op + "@" + std::to_string(s.line) + (s.ok ? "" : "!") + " " + s.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"NAME=(A,B),X='A B''C'", "NAME=(X,PARENT=A",
                                               "NAME=F1,BYTES=2", ","}));
    ASSERT_EQ(diagnostics.size(), parsed.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(diagnostics[i].line, parsed[i].line);
      EXPECT_EQ(diagnostics[i].message, parsed[i].message);
      EXPECT_EQ(diagnostics[i].statement, parsed[i].statement);
    }
  }
  EXPECT_FALSE(parsed.empty());
}

}  // namespace
