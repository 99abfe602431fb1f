// catalog_entries_test.cpp - the in-place text fields of the catalog entries and the
// collections they are loaded into.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "CatalogEntries.h"

namespace {

TEST(FixedText, KeepsAFieldInPlaceAndNoMoreThanItsWidth) {
  CImsName name;
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_EQ(name, "");
  name.AssignField("CUSTDBD   ", 8);
  EXPECT_EQ(name, "CUSTDBD");
  EXPECT_EQ(name.GetLength(), 7);
  EXPECT_STREQ(name.c_str(), "CUSTDBD");
  // Only blanks are trailing: a zero byte is a character of the field.
  name.AssignField(std::string("AB\0C    ", 8).data(), 8);
  EXPECT_EQ(name.view(), std::string_view("AB\0C", 4));
  // A text longer than the field keeps the field's width; the catalog has no more.
  name = "TOOLONGNAME";
  EXPECT_EQ(name, "TOOLONGN");
  name = CString("PSB1");
  EXPECT_EQ(name, CString("PSB1"));
  EXPECT_EQ(CString("DBD ") + name + ".X", "DBD PSB1.X");
  CImsName other;
  other = "PSB1";
  EXPECT_TRUE(name == other);
  name.Empty();
  EXPECT_EQ(name, nullptr);
  static_assert(sizeof(TransactionEntry) <= 80, "a transaction entry holds no strings of its own");
}

TEST(EntryArray, GrowsWithoutMovingItsEntries) {
  TransactionArray entries;
  TransactionEntry& first = entries.AddNew();
  first.m_strTransactionName = "TRAN0";
  const TransactionEntry* where = &entries[0];
  for (int i = 1; i < 20000; ++i) entries.AddNew().m_nSpaSize = i;
  EXPECT_EQ(&entries[0], where);
  EXPECT_EQ(entries.GetSize(), 20000);
  EXPECT_EQ(entries[0].m_strTransactionName, "TRAN0");
  EXPECT_EQ(entries[19999].m_nSpaSize, 19999);
  long sum = 0;
  for (const TransactionEntry& e : entries) sum += e.m_nSpaSize;
  EXPECT_EQ(sum, 19999L * 20000 / 2);
  // Shrinking and growing again gives new, empty entries.
  entries.SetSize(2);
  entries.SetSize(3);
  EXPECT_EQ(entries[2].m_nSpaSize, 0);
  EXPECT_EQ(entries[1].m_nSpaSize, 1);
  TransactionArray copy = entries;
  entries.RemoveAll();
  EXPECT_TRUE(entries.IsEmpty());
  ASSERT_EQ(copy.GetSize(), 3);
  EXPECT_EQ(copy[0].m_strTransactionName, "TRAN0");
  EXPECT_EQ(copy.Add(copy[1]), 3);
  EXPECT_EQ(copy[3].m_nSpaSize, 1);
}

}  // namespace
