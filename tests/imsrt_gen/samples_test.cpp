// samples_test.cpp - the sample sources generate cleanly through the macro reader, and every
// sample PSB verifies against the sample DBDs, so the demo location is sound.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/psbverify/psb_check.h"

namespace imsrt {
namespace {

namespace fs = std::filesystem;

TEST(Samples, GenerateWithoutFindingsAndVerify) {
  std::map<std::string, gen::GeneratedObject> dbds, psbs;
  int mfs = 0;
  for (const auto& entry : fs::directory_iterator(IMSRT_SAMPLES_DIR)) {
    if (entry.path().extension() == ".asm") continue;  // the stage 1 deck
    gen::GenResult result = gen::GenerateFile(entry.path().string(), {});
    std::string messages;
    for (const auto& d : result.diagnostics) messages += gen::FormatDiagnostic(d) + "\n";
    EXPECT_EQ(result.returnCode, 0) << entry.path() << "\n" << messages;
    for (auto& object : result.objects) {
      if (result.kind == gen::SourceKind::Dbd) dbds[object.name] = object;
      if (result.kind == gen::SourceKind::Psb) psbs[object.name] = object;
      if (result.kind == gen::SourceKind::Mfs) ++mfs;
    }
  }
  ASSERT_EQ(dbds.size(), 4u);
  ASSERT_EQ(psbs.size(), 3u);
  EXPECT_EQ(mfs, 1);
  // The continued SEGM statement of CUSTOMER (RULES on the next line, a remark after it).
  gen::Segment customer = gen::SegmentsOf(dbds.at("CYCLEDB").objects).at(0);
  EXPECT_EQ(customer.name, "CUSTOMER");
  EXPECT_EQ(customer.length, 160);
  EXPECT_EQ(gen::ParseDbdMember(dbds.at("CYCLEDB").member).maxLevel, 4);
  for (const auto& [name, psb] : psbs) {
    auto findings = psbverify::CheckPsb(psb.objects, [&](const std::string& dbd) -> std::optional<psbverify::DbdInfo> {
      auto it = dbds.find(dbd);
      if (it == dbds.end()) return std::nullopt;
      psbverify::DbdInfo info{gen::ParseDbdMember(it->second.member), gen::SegmentsOf(it->second.objects)};
      return info;
    });
    for (const auto& f : findings) EXPECT_EQ(f.severity, gen::Severity::Info) << name << ": " << f.message;
  }
}

TEST(Samples, ReaderErrorsWriteNothing) {
  gen::GenResult result = gen::GenerateText(
      "         DBD   NAME=BROKEN,ACCESS=(HDAM,OSAM\n"
      "         SEGM  NAME=A,PARENT=0,BYTES=10\n"
      "         DBDGEN\n", {});
  EXPECT_EQ(result.returnCode, 8);
  EXPECT_TRUE(result.objects.empty());
  ASSERT_FALSE(result.diagnostics.empty());
  EXPECT_EQ(result.diagnostics.front().line, 1);
}

}  // namespace
}  // namespace imsrt
