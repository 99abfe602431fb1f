// SourceTextTest.cpp - the edited text: lines, undo and redo with typing runs, the save
// point, find and replace.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "SourceText.h"

TEST(SourceText, LinesAndOffsetsAgree) {
  SourceText t("AB\nCDE\n\nF");
  ASSERT_EQ(t.LineCount(), 4);
  EXPECT_EQ(t.Line(1), "CDE");
  EXPECT_EQ(t.Line(2), "");
  EXPECT_EQ(t.LineStart(3), 8u);
  EXPECT_EQ(t.LineOf(4), 1);
  EXPECT_EQ(t.ColumnOf(5), 2);
  EXPECT_EQ(t.OffsetOf(1, 99), 6u) << "a column past the end stops at the line's end";
  EXPECT_EQ(t.OffsetOf(99, 0), 8u) << "a line past the end is the last line";
  SourceText crlf("A\r\nB");
  EXPECT_EQ(crlf.Line(0), "A");
}

TEST(SourceText, TypingIsOneUndoStepAndAPasteIsItsOwn) {
  SourceText t("SEGM\n");
  for (char c : std::string(" NAME")) t.Replace(4 + (t.Size() - 5), 0, std::string(1, c));
  EXPECT_EQ(t.Text(), "SEGM NAME\n");
  t.Replace(9, 0, "=ROOT,PARENT=0");  // pasted
  EXPECT_TRUE(t.IsModified());
  t.Undo();
  EXPECT_EQ(t.Text(), "SEGM NAME\n");
  t.Undo();
  EXPECT_EQ(t.Text(), "SEGM\n");
  EXPECT_FALSE(t.IsModified()) << "back at the save point";
  EXPECT_FALSE(t.CanUndo());
  t.Redo();
  t.Redo();
  EXPECT_EQ(t.Text(), "SEGM NAME=ROOT,PARENT=0\n");
}

TEST(SourceText, BackspacesJoinAndALineBreakStartsAStep) {
  SourceText t("ABCDEF");
  t.Replace(5, 1, "");
  t.Replace(4, 1, "");
  t.Replace(3, 1, "");
  EXPECT_EQ(t.Text(), "ABC");
  t.Replace(3, 0, "\n");
  t.Undo();
  EXPECT_EQ(t.Text(), "ABC");
  t.Undo();
  EXPECT_EQ(t.Text(), "ABCDEF") << "three backspaces undone at once";
}

TEST(SourceText, AnEditAfterUndoDropsTheRedoStepsAndASavePointAmongThem) {
  SourceText t("A");
  t.Replace(1, 0, "B", true);
  t.SetSavePoint();
  t.Undo();
  EXPECT_TRUE(t.IsModified());
  t.Replace(1, 0, "C", true);
  EXPECT_FALSE(t.CanRedo());
  t.Undo();
  EXPECT_TRUE(t.IsModified()) << "the saved text \"AB\" cannot be reached any more";
  EXPECT_EQ(t.Text(), "A");
}

TEST(SourceText, FindsForwardBackwardWithCaseWordsAndWrap) {
  SourceText t("PARENT=ROOT parent=0 PARENTS");
  FindOptions any;
  EXPECT_EQ(t.Find("parent", 0, any), 0u);
  EXPECT_EQ(t.Find("parent", 1, any), 12u);
  FindOptions exact;
  exact.matchCase = true;
  EXPECT_EQ(t.Find("parent", 0, exact), 12u);
  FindOptions word;
  word.wholeWord = true;
  EXPECT_EQ(t.Find("PARENT", 13, word), 0u) << "PARENTS is no whole word; the search wraps";
  word.wrap = false;
  EXPECT_FALSE(t.Find("PARENT", 13, word));
  FindOptions back;
  back.backwards = true;
  EXPECT_EQ(t.Find("PARENT", 20, back), 12u);
  EXPECT_EQ(t.Find("PARENT", 5, back), 21u) << "nothing before: wraps to the last one";
  EXPECT_FALSE(t.Find("", 0, any));
  EXPECT_FALSE(t.Find("MISSING", 0, any));
}

TEST(SourceText, ReplaceAllIsOneStep) {
  SourceText t("BYTES=10,BYTES=20,bytes=30");
  FindOptions any;
  EXPECT_EQ(t.ReplaceAll("BYTES", "LEN", any), 3);
  EXPECT_EQ(t.Text(), "LEN=10,LEN=20,LEN=30");
  t.Undo();
  EXPECT_EQ(t.Text(), "BYTES=10,BYTES=20,bytes=30");
  FindOptions exact;
  exact.matchCase = true;
  EXPECT_EQ(t.ReplaceAll("bytes", "B", exact), 1);
  EXPECT_EQ(t.ReplaceAll("NOTHERE", "B", exact), 0);
}

TEST(SourceText, EditsOutsideTheTextChangeNothing) {
  SourceText t("ABC");
  EXPECT_FALSE(t.Replace(4, 0, "X"));
  EXPECT_FALSE(t.Replace(2, 5, ""));
  EXPECT_EQ(t.Text(), "ABC");
  EXPECT_FALSE(t.IsModified());
}

// The line index follows each edit once it is built: after edits that add, remove and
// replace line breaks (and their undo and redo), every line starts where a text read afresh
// says it does.
TEST(SourceText, TheLineIndexFollowsEditsAsAFreshReadingWould) {
  struct Case {
    const char* name;
    std::size_t offset, length;
    const char* insert;
  };
  const Case cases[] = {
      {"a character inside a line", 5, 0, "X"},
      {"a line break inside a line", 3, 0, "\n"},
      {"a deletion across two line breaks", 2, 9, ""},
      {"a replacement with more lines", 4, 6, "one\ntwo\nthree\n"},
      {"a deletion of the last line break", 22, 1, ""},
      {"an insertion at the very end", 23, 0, "\ntail"},
      {"an insertion at the start", 0, 0, "\n\n"},
  };
  const std::string start = "ABCD EFGH\nIJKL\nMNOP\nQR\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceText text(start);
    ASSERT_EQ(text.LineCount(), 5);  // the index is built before the edit
    ASSERT_TRUE(text.Replace(c.offset, c.length, c.insert));
    auto agrees = [&] {
      const SourceText fresh(text.Text());
      ASSERT_EQ(text.LineCount(), fresh.LineCount());
      for (int line = 0; line < fresh.LineCount(); ++line) {
        EXPECT_EQ(text.LineStart(line), fresh.LineStart(line)) << "line " << line;
        EXPECT_EQ(text.Line(line), fresh.Line(line)) << "line " << line;
      }
      for (std::size_t offset = 0; offset <= fresh.Size(); ++offset) EXPECT_EQ(text.LineOf(offset), fresh.LineOf(offset));
    };
    agrees();
    ASSERT_TRUE(text.Undo());
    EXPECT_EQ(text.Text(), start);
    agrees();
    ASSERT_TRUE(text.Redo());
    agrees();
  }
}
