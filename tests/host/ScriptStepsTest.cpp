// ScriptStepsTest.cpp - the script steps' tables: every row is well formed and is the one a
// line of its own form reaches (no row shadowed by another), and the runner tells unknown
// steps, wrong usage and a missing modal window apart before any handler runs.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/BrowserSteps.h"
#include "script/BuildSteps.h"
#include "script/CommandSteps.h"
#include "script/DialogSteps.h"
#include "script/EditorSteps.h"
#include "script/ListSteps.h"
#include "script/ProgramSteps.h"
#include "script/ScreenshotStep.h"
#include "script/ScriptRunner.h"

namespace {
std::vector<const ScriptStepTable*> AllTables() {
  return {&BrowserSteps(), &DialogSteps(),  &CommandSteps(),    &EditorSteps(),              &BuildSteps(),
          &ListSteps(),    &ProgramSteps(), &ScreenshotSteps(), &ScriptRunner::CoreSteps()};
}

TEST(ScriptSteps, EveryRowIsWellFormedAndReachedByALineOfItsForm) {
  std::vector<const ScriptStepTable*> tables = AllTables();
  for (const ScriptStepTable* table : tables)
    for (const ScriptStep& row : *table) {
      std::string name = row.name ? row.name : "";
      SCOPED_TRACE(name + " " + (row.word ? row.word : "*"));
      ASSERT_FALSE(name.empty());
      ASSERT_NE(row.handler, nullptr);
      ASSERT_NE(row.usage, nullptr);
      EXPECT_EQ(std::string(row.usage).rfind(name, 0), 0u) << "the usage shows the step: " << row.usage;
      EXPECT_GE(row.minWords, row.word ? 1 : 0);
      EXPECT_TRUE(row.maxWords < 0 || row.maxWords >= row.minWords);
      EXPECT_FALSE((row.needs & kStepModal) && (row.needs & kStepNoModal));
      // The shortest line of the row's form finds this row.
      std::vector<std::string> line{name};
      if (row.word) line.push_back(row.word);
      while (static_cast<int>(line.size()) - 1 < row.minWords) line.push_back("1");
      StepMatch match = ScriptRunner::MatchStep(tables, line, (row.needs & kStepModal) != 0);
      EXPECT_EQ(match.step, &row);
    }
}

TEST(ScriptSteps, AMisfitLineNamesWhatWasWrongBeforeAnyHandlerRuns) {
  std::vector<const ScriptStepTable*> tables = AllTables();
  StepMatch unknown = ScriptRunner::MatchStep(tables, {"frobnicate"}, false);
  EXPECT_EQ(unknown.step, nullptr);
  EXPECT_TRUE(unknown.usages.empty());

  StepMatch misfit = ScriptRunner::MatchStep(tables, {"list", "focus"}, false);
  EXPECT_EQ(misfit.step, nullptr);
  EXPECT_FALSE(misfit.wantsModal);
  EXPECT_EQ(misfit.usages, (std::vector<std::string>{"list select ROW ...", "list focus ROW", "list doubleclick ROW",
                                                     "list rightclick ROW", "list rightclick-empty",
                                                     "list columnclick COL"}));

  StepMatch noModal = ScriptRunner::MatchStep(tables, {"set", "14990", "7"}, false);
  EXPECT_EQ(noModal.step, nullptr);
  EXPECT_TRUE(noModal.wantsModal);

  // F1 goes to the modal window's help while one shows, else to the main window's.
  const ScriptStep* overDialog = ScriptRunner::MatchStep(tables, {"key", "F1"}, true).step;
  const ScriptStep* overMain = ScriptRunner::MatchStep(tables, {"key", "F1"}, false).step;
  ASSERT_TRUE(overDialog && overMain);
  EXPECT_NE(overDialog, overMain);
  EXPECT_TRUE(overDialog->needs & kStepModal);
  EXPECT_STREQ(ScriptRunner::MatchStep(tables, {"key", "TAB"}, true).step->usage, "key NAME");
}
}  // namespace
