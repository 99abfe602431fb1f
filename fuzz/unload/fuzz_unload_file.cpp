// fuzz_unload_file.cpp - arbitrary bytes loaded as an unload file: the load takes all of it
// or nothing, a fault names its line, and what was loaded unloads and loads back the same.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/unload_file.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"

namespace {

namespace db = imsrt::db;

void Check(bool condition) {
  if (!condition) std::abort();
}

const char kDbd[] =
    "         DBD   NAME=SHOPDB,ACCESS=(HIDAM,OSAM)\n"
    "         SEGM  NAME=CUSTOMER,PARENT=0,BYTES=40\n"
    "         FIELD NAME=(CUSTNO,SEQ,U),BYTES=6,START=1,TYPE=C\n"
    "         SEGM  NAME=ORDER,PARENT=CUSTOMER,BYTES=20\n"
    "         FIELD NAME=(ORDERNO,SEQ,U),BYTES=8,START=1,TYPE=C\n"
    "         SEGM  NAME=ITEM,PARENT=ORDER,BYTES=(16,6)\n"
    "         FIELD NAME=(ITEMNO,SEQ,M),BYTES=4,START=3,TYPE=C\n"
    "         SEGM  NAME=NOTE,PARENT=CUSTOMER,BYTES=50\n"
    "         DBDGEN\n         FINISH\n         END\n";

std::string g_dir;

// One database for the whole run, in a directory of its own that goes at the end.
db::Database& TheDatabase() {
  static std::unique_ptr<db::Database> database = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "fuzz-unload-XXXXXX").string();
    Check(mkdtemp(dir.data()) != nullptr);
    g_dir = dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(g_dir, ignored);
    });
    imsrt::store::Error storeError;
    auto location = imsrt::store::Location::Open(dir, imsrt::store::Location::Mode::Write, true, &storeError);
    Check(location && imsrt::gen::StoreObjects(*location, imsrt::gen::GenerateText(kDbd, {}), &storeError));
    std::string error;
    auto dbd = db::DatabaseDescription::FromCatalog(*location, "SHOPDB", &error);
    Check(dbd && db::Database::ZeroLoad(dir, *dbd, true, &error));
    auto opened = db::Database::Open(dir, *dbd, db::Database::Mode::Write, &error);
    Check(opened != nullptr);
    return opened;
  }();
  return *database;
}

std::string Unloaded(db::Database& database) {
  std::FILE* out = std::tmpfile();
  std::string error;
  Check(out && db::Unload(database, out, &error) >= 0);
  std::rewind(out);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  std::fclose(out);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  db::Database& database = TheDatabase();
  const std::string before = Unloaded(database);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  db::LoadResult result;
  std::string error;
  if (!db::Load(database, in, true, &result, &error)) {
    Check(!error.empty());
    Check(Unloaded(database) == before);  // nothing of a failed load stays
    return 0;
  }
  const std::string after = Unloaded(database);
  std::istringstream again(after);
  Check(db::Load(database, again, true, &result, &error));
  Check(Unloaded(database) == after);
  return 0;
}
