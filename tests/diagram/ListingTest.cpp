// ListingTest.cpp - a DBD map's report opens in a read-only listing window of its own when
// the program that wrote it has ended well; a failed run or an empty report opens nothing.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "HostApp.h"
#include "SourceDocument.h"
#include "SourceView.h"

namespace {
struct Listings : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/imside-listing-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    transcript.SetEcho(false);
    HostSettings settings;
    settings.profilePath = dir + "/imside.ini";
    settings.pluginDir = dir + "/no-plugins";
    settings.logDir = dir + "/logs";
    app = std::make_unique<HostApp>(settings, &transcript);
    std::string error;
    ASSERT_TRUE(app->Initialize(&error)) << error;
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dir);
  }
  // A program that ended with `status`, as the launcher reports a start.
  void Ended(const std::string& commandLine, const std::string& report, int status) {
    std::string log = dir + "/" + std::to_string(++runs) + ".log";
    std::ofstream(log) << report;
    pid_t pid = fork();
    if (pid == 0) _exit(status);
    app->OnProgramStarted(CString(commandLine), pid, CString(log));
    app->WaitForPrograms();
  }
  std::vector<SourceDocument*> Open() {
    std::vector<SourceDocument*> docs;
    for (CMDIChildWnd* child : app->MainFrame()->GetChildFrames())
      if (auto* doc = dynamic_cast<SourceDocument*>(child->GetActiveDocument())) docs.push_back(doc);
    return docs;
  }
  std::string dir;
  Transcript transcript;
  std::unique_ptr<HostApp> app;
  int runs = 0;
};
}  // namespace

TEST_F(Listings, ADbdMapsReportOpensReadOnlyInItsOwnWindow) {
  Ended("DBDMAP CUSTDB ECHO(MSGS,4,50) WIDTH(4000) imsdev", "DBD MAP OF CUSTDB\n+--------+\n|CUSTOMER|\n", 0);
  auto docs = Open();
  ASSERT_EQ(docs.size(), 1u);
  SourceDocument* listing = docs.front();
  EXPECT_EQ(listing->GetTitle(), "DBD Map of CUSTDB");
  EXPECT_EQ(listing->Kind(), SourceKind::Listing);
  EXPECT_TRUE(listing->IsReadOnly());
  EXPECT_EQ(listing->Text().Line(2), "|CUSTOMER|");
  EXPECT_FALSE(listing->Edit(0, 0, "X"));
  EXPECT_TRUE(listing->GetPathName().IsEmpty()) << "a report is no file of the person's to save";
}

TEST_F(Listings, AFailedRunAnEmptyReportOrAnotherProgramOpensNothing) {
  Ended("DBDMAP CUSTDB imsdev", "DBDMAP: the DBD CUSTDB is not in the catalog\n", 8);
  Ended("DBDMAP CUSTDB imsdev", "", 0);
  Ended("PSBVERIFY CUSTPSB imsdev", "PSB CUSTPSB VERIFIED\n", 0);
  EXPECT_TRUE(Open().empty());
}
