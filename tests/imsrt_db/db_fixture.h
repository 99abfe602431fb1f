// db_fixture.h - what the database run-time's tests share: a DBD generated from source text
// into a real catalog in a temporary location, and a zero-loaded database of it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "temp_dir.h"

namespace dbtest {

// CUSTOMER (unique key) > ORDER (unique key) > ITEM (variable length, duplicate keys);
// CUSTOMER > NOTE (no key).
inline const char kShopDbd[] =
    "         DBD   NAME=SHOPDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=CUSTOMER,PARENT=0,BYTES=12\n"
    "         FIELD NAME=(CUSTNO,SEQ,U),BYTES=4,START=1,TYPE=C\n"
    "         FIELD NAME=CUSTNAME,BYTES=8,START=5,TYPE=C\n"
    "         SEGM  NAME=ORDER,PARENT=CUSTOMER,BYTES=6\n"
    "         FIELD NAME=(ORDERNO,SEQ,U),BYTES=3,START=1,TYPE=C\n"
    "         SEGM  NAME=ITEM,PARENT=ORDER,BYTES=(10,5)\n"
    "         FIELD NAME=(ITEMNO,SEQ,M),BYTES=2,START=3,TYPE=C\n"
    "         SEGM  NAME=NOTE,PARENT=CUSTOMER,BYTES=4\n"
    "         DBDGEN\n"
    "         FINISH\n"
    "         END\n";

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override { location = temp.Sub("loc1"); }

  // Generates the DBD source into the location and reads its description back.
  imsrt::db::DatabaseDescription Generate(const std::string& source) {
    imsrt::gen::GenResult result = imsrt::gen::GenerateText(source, imsrt::macro::ReadOptions{});
    Stored(result);
    return result.objects.empty() ? imsrt::db::DatabaseDescription() : Described(result.objects[0].name);
  }

  // Generates any source (a PSB) into the location.
  void Store(const std::string& source) { Stored(imsrt::gen::GenerateText(source, imsrt::macro::ReadOptions{})); }
  // The same from a source file.
  void StoreFile(const std::string& path) { Stored(imsrt::gen::GenerateFile(path, imsrt::macro::ReadOptions{})); }

  // Generates every source of folder `dir` into the location, in name order, the DBDs first
  // (the PSBs are checked against them); the DBDs' names in `dbds`.
  void StoreFolder(const std::string& dir, std::vector<std::string>* dbds = nullptr) {
    std::vector<std::filesystem::path> sources;
    for (const auto& e : std::filesystem::directory_iterator(dir)) sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    for (int pass = 0; pass < 2; ++pass)
      for (const std::filesystem::path& p : sources) {
        std::ifstream in(p, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool isDbd = text.find("DBDGEN") != std::string::npos;
        if (isDbd != (pass == 0)) continue;
        const imsrt::gen::GenResult result = imsrt::gen::GenerateFile(p.string(), imsrt::macro::ReadOptions{});
        ASSERT_LT(result.returnCode, 8) << p;
        Stored(result);
        if (isDbd && dbds)
          for (const auto& o : result.objects) dbds->push_back(o.name);
      }
  }

  // The description of DBD `name` as the location's catalog holds it.
  imsrt::db::DatabaseDescription Described(const std::string& name) {
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &error);
    EXPECT_TRUE(loc) << error.message;
    std::string message;
    auto dbd = loc ? imsrt::db::DatabaseDescription::FromCatalog(*loc, name, &message) : std::nullopt;
    EXPECT_TRUE(dbd) << message;
    return dbd ? *dbd : imsrt::db::DatabaseDescription();
  }

  std::unique_ptr<imsrt::db::Database> ZeroLoaded(const imsrt::db::DatabaseDescription& dbd) {
    std::string error;
    EXPECT_TRUE(imsrt::db::Database::ZeroLoad(location, dbd, true, &error)) << error;
    auto db = imsrt::db::Database::Open(location, dbd, imsrt::db::Database::Mode::Write, &error);
    EXPECT_TRUE(db) << error;
    return db;
  }

  // `dbd` zero-loaded, then loaded from the unload file at `path`.
  void LoadFile(const imsrt::db::DatabaseDescription& dbd, const std::string& path) {
    auto db = ZeroLoaded(dbd);
    ASSERT_TRUE(db);
    std::ifstream in(path, std::ios::binary);
    imsrt::db::LoadResult result;
    std::string error;
    ASSERT_TRUE(imsrt::db::Load(*db, in, false, &result, &error)) << error;
  }

  // `dbd` zero-loaded and loaded from `unload` (an unload file's text), the location named as
  // the programs the test starts find it (IMSLIB, no IMSDAT).
  void LoadForPrograms(const imsrt::db::DatabaseDescription& dbd, const std::string& unload) {
    auto db = ZeroLoaded(dbd);
    ASSERT_TRUE(db);
    std::string error;
    ASSERT_TRUE(LoadText(*db, unload, false, &error)) << error;
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
  }

  static std::string UnloadText(imsrt::db::Database& db) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    std::string error;
    EXPECT_GE(imsrt::db::Unload(db, out, &error), 0) << error;
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
  }

  static bool LoadText(imsrt::db::Database& db, const std::string& text, bool replace, std::string* error,
                       imsrt::db::LoadResult* result = nullptr) {
    std::istringstream in(text);
    imsrt::db::LoadResult local;
    return imsrt::db::Load(db, in, replace, result ? result : &local, error);
  }

  TempDir temp;
  std::string location;

 private:
  void Stored(const imsrt::gen::GenResult& result) {
    ASSERT_LT(result.returnCode, 8) << (result.diagnostics.empty() ? "" : result.diagnostics[0].message);
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(loc) << error.message;
    ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
  }
};

}  // namespace dbtest
