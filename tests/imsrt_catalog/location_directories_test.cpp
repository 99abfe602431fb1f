// location_directories_test.cpp - the one rule by which every part of the run-time finds the
// location directories: IMSDAT first, IMSLIB, IMSLIB2, ... without it, names as written.
// SPDX-License-Identifier: Apache-2.0
#include "location_directories.h"

#include "catalog_key.h"
#include "ims_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  const char* imsdat;  // null: unset
  const char* imslib;
  const char* imslib2;
  const char* imslib3;
  std::vector<std::optional<std::string>> locations;  // locations 1, 2, 3, 4
  std::vector<std::string> all;
};

// Location n's text as the run-time answers it, nullopt for none.
std::optional<std::string> TextOf(int number) {
  auto entry = imsrt::LocationCatalog(number);
  if (!entry) return std::nullopt;
  return entry->text;
}

class Resolver : public ::testing::TestWithParam<Case> {
 protected:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"IMSDAT", "IMSLIB", "IMSLIB2", "IMSLIB3"}) unsetenv(name);
  }
};

TEST_P(Resolver, FindsEveryLocationByOneRule) {
  const Case& c = GetParam();
  Set("IMSDAT", c.imsdat);
  Set("IMSLIB", c.imslib);
  Set("IMSLIB2", c.imslib2);
  Set("IMSLIB3", c.imslib3);
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(TextOf(n), c.locations[n - 1]) << "location " << n;
  EXPECT_EQ(TextOf(0), std::nullopt);
  EXPECT_EQ(imsrt::LocationTexts(), c.all);
}

const std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolver,
    ::testing::Values(
        // IMSDAT is rewritten by every open; IMSLIB2 and IMSLIB3 of a longer, earlier location
        // stay behind and must not count.
        Case{"ImsdatFirst", "D1", "D1", "OLD2", "OLD3", {"D1", none, none, none}, {"D1"}},
        Case{"ImsdatOverImslib", "D1;D2", "X", "Y", nullptr, {"D1", "D2", none, none}, {"D1", "D2"}},
        Case{"ImslibWithoutImsdat", nullptr, "L1", "L2", "L3", {"L1", "L2", "L3", none}, {"L1", "L2", "L3"}},
        Case{"EmptyImsdatIsUnset", "", "L1", nullptr, nullptr, {"L1", none, none, none}, {"L1"}},
        Case{"ImslibListEndsAtAGap", nullptr, "L1", nullptr, "L3", {"L1", none, "L3", none}, {"L1"}},
        Case{"BlanksAndQuotesAreThePath", " /a b/ ;\"/q\"", nullptr, nullptr, nullptr,
             {" /a b/ ", "\"/q\"", none, none}, {" /a b/ ", "\"/q\""}},
        Case{"EmptyEntryNamesNothing", "D1;;D3", nullptr, nullptr, nullptr, {"D1", none, "D3", none}, {"D1", "D3"}},
        Case{"NothingSet", nullptr, nullptr, nullptr, nullptr, {none, none, none, none}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the IDE reads from an .imsl file and gives a program it starts is what the program
// finds: the same directories under the same numbers, blanks and quotes included.
TEST(LocationHandOver, AProgramFindsTheDirectoriesTheFileListed) {
  const imsloc::Location file = imsloc::Location::FromText("/d one\r\n\n\"/q\"\n /lead\n/last");
  ASSERT_EQ(file.Count(), 4);
  EXPECT_EQ(file.Entries()[3].line, 5) << "an empty line still counts for the line numbers";
  setenv("IMSLIB5", "/left from a longer location", 1);
  for (const auto& [name, value] : file.Environment()) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(imsloc::Location::FromEnvironment().Directories(), file.Directories());
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(TextOf(n), file.Directory(n)) << "location " << n;
  for (const char* name : {"IMSDAT", "IMSLIB", "IMSLIB2", "IMSLIB3", "IMSLIB4", "IMSLIB5"}) unsetenv(name);
}

// A server's entry (a connection URI) is a location of its own kind wherever it is read: the
// .imsl file, IMSDAT, IMSLIBn. It is reached as location n like a directory, and is never
// answered as a directory to look for files in.
TEST(LocationHandOver, AServerEntryKeepsItsNumberAndIsNoDirectory) {
  const std::string uri = "postgresql://imshost/team?options=-csearch_path%3Dt1";
  const imsloc::Location file = imsloc::Location::FromText("/d1\n" + uri + "\npostgres:/not-a-uri\n");
  ASSERT_EQ(file.Count(), 3);
  EXPECT_EQ(file.Catalog(2), (imsloc::LocationEntry{imsloc::EntryKind::Server, uri, 2}));
  EXPECT_EQ(file.Catalog(3)->kind, imsloc::EntryKind::Directory) << "only postgresql:// and postgres:// name a server";
  EXPECT_EQ(file.Directory(2), std::nullopt);
  EXPECT_EQ(file.Directories(), (std::vector<std::string>{"/d1", "postgres:/not-a-uri"}));

  for (const char* imsdat : {"/d1;postgresql://imshost/team?options=-csearch_path%3Dt1", static_cast<const char*>(nullptr)}) {
    if (imsdat) {
      setenv("IMSDAT", imsdat, 1);
    } else {
      unsetenv("IMSDAT");
      setenv("IMSLIB", "/d1", 1);
      setenv("IMSLIB2", uri.c_str(), 1);
    }
    const auto second = imsrt::LocationCatalog(2);
    ASSERT_TRUE(second) << (imsdat ? "IMSDAT" : "IMSLIB2");
    EXPECT_EQ(second->kind, imsloc::EntryKind::Server);
    EXPECT_EQ(second->text, uri);
    EXPECT_EQ(imsrt::LocationCatalog(1)->kind, imsloc::EntryKind::Directory);
    EXPECT_EQ(imsloc::Location::FromEnvironment().Directories(), std::vector<std::string>{"/d1"});
  }
  for (const char* name : {"IMSDAT", "IMSLIB", "IMSLIB2"}) unsetenv(name);
}

TEST(CatalogKey, OnePaddingAndOneTransactionRule) {
  EXPECT_EQ(imskey::CatalogKey("dbd1"), "DBD1    ");
  EXPECT_EQ(imskey::CatalogKey("LONGERNAME"), "LONGERNA");
  EXPECT_EQ(imskey::CatalogKey(""), "        ");
  for (const char* type : {"BMP", "DLI", "BMP ", "DLI "}) EXPECT_TRUE(imskey::KeyedByProgram(type)) << type;
  for (const char* type : {"MPP", "", "bmp", " BMP", "BMPX", "DL"}) EXPECT_FALSE(imskey::KeyedByProgram(type)) << type;
}

}  // namespace
