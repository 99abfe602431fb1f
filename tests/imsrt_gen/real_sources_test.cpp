// real_sources_test.cpp - generates the real DBD and PSB sources of the shared fixtures and
// checks segment tables, PCB records and the KEYLEN findings. Skipped without the folder.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/psbverify/psb_check.h"

namespace imsrt {
namespace {

namespace fs = std::filesystem;

class RealSources : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = IMSRT_FIXTURES_DIR "/ims-sources";
    if (!fs::is_directory(root_)) GTEST_SKIP() << "no real IMS sources at " << root_;
    for (const char* folder : {"friendly-bank", "carddemo"}) {
      for (const auto& entry : fs::directory_iterator(root_ / folder)) {
        gen::GenResult result = gen::GenerateFile(entry.path().string(), {});
        std::string messages;
        for (const auto& d : result.diagnostics) messages += gen::FormatDiagnostic(d) + "\n";
        EXPECT_LT(result.returnCode, 8) << entry.path() << "\n" << messages;
        for (auto& object : result.objects) {
          if (result.kind == gen::SourceKind::Dbd) dbds_[object.name] = object;
          else if (result.kind == gen::SourceKind::Psb) psbs_[object.name] = object;
        }
      }
    }
  }

  std::vector<gen::Segment> Segments(const std::string& dbd) {
    return gen::SegmentsOf(dbds_.at(dbd).objects);
  }

  std::vector<psbverify::Finding> Verify(const std::string& psb) {
    return psbverify::CheckPsb(psbs_.at(psb).objects, [&](const std::string& name) -> std::optional<psbverify::DbdInfo> {
      auto it = dbds_.find(name);
      if (it == dbds_.end()) return std::nullopt;
      return psbverify::DbdInfo{gen::ParseDbdMember(it->second.member), Segments(name)};
    });
  }

  fs::path root_;
  std::map<std::string, gen::GeneratedObject> dbds_, psbs_;
};

TEST_F(RealSources, EveryDbdAndPsbGenerates) {
  EXPECT_EQ(dbds_.size(), 13u);  // 9 friendly-bank DBDs, 4 carddemo DBDs
  EXPECT_EQ(psbs_.size(), 12u);  // 8 + 4
}

TEST_F(RealSources, SegmentTables) {
  // name, level, parent, length, key, key length, key start, fields
  auto customer = Segments("CUSTOMER");
  ASSERT_EQ(customer.size(), 1u);
  EXPECT_EQ(customer[0].length, 279);
  EXPECT_EQ(customer[0].keyName, "CUSTID");
  EXPECT_EQ(customer[0].keyLength, 4);
  EXPECT_EQ(customer[0].fieldCount, 12);

  auto pending = Segments("DBPAUTP0");
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].name, "PAUTSUM0");
  EXPECT_EQ(pending[0].level, 1);
  EXPECT_EQ(pending[0].length, 100);
  EXPECT_EQ(pending[0].keyName, "ACCNTID");
  EXPECT_EQ(pending[0].keyLength, 6);
  EXPECT_EQ(pending[1].name, "PAUTDTL1");
  EXPECT_EQ(pending[1].number, 2);
  EXPECT_EQ(pending[1].level, 2);
  EXPECT_EQ(pending[1].parent, "PAUTSUM0");  // written PARENT=((PAUTSUM0,))
  EXPECT_EQ(pending[1].keyName, "PAUT9CTS");
  EXPECT_EQ(pending[1].keyLength, 8);

  EXPECT_EQ(gen::ParseDbdMember(dbds_.at("DBPAUTX0").member).access, "INDEX");
  EXPECT_TRUE(Segments("PADFLDBD").empty());
  EXPECT_EQ(gen::ParseDbdMember(dbds_.at("PASFLDBD").member).access, "GSAM");
}

TEST_F(RealSources, PcbRecords) {
  const auto& ib = psbs_.at("IB").objects;
  ASSERT_EQ(ib.size(), 9u);
  for (std::size_t i = 0; i < ib.size(); ++i) {
    gen::Pcb pcb = gen::ParsePcb(ib[i]);
    EXPECT_EQ(pcb.kind, 'D');
    EXPECT_EQ(pcb.number, static_cast<int>(i + 1));
    EXPECT_EQ(pcb.pcbName, pcb.target);  // PCBNAME= repeats the DBD name in these sources
    EXPECT_EQ(pcb.senseg, pcb.target);
    EXPECT_EQ(pcb.procopt, "AP");
  }
  const auto& gsam = psbs_.at("DLIGSAMP").objects;
  ASSERT_EQ(gsam.size(), 4u);
  std::string shape;
  for (const auto& r : gsam) {
    gen::Pcb pcb = gen::ParsePcb(r);
    shape += std::string(1, pcb.kind) + std::to_string(pcb.number) + pcb.target + pcb.senseg + "/";
  }
  EXPECT_EQ(shape, "D1DBPAUTP0PAUTSUM0/D1DBPAUTP0PAUTDTL1/G2PASFLDBD/G3PADFLDBD/");
  EXPECT_EQ(gen::ParsePcb(gsam[0]).pcbName, "PAUTBPCB");  // the label names the PCB
  EXPECT_EQ(gen::ParsePcb(gsam[0]).procopt, "GOTP");
  EXPECT_EQ(gen::ParsePcb(gsam[1]).parent, "PAUTSUM0");
  EXPECT_EQ(gen::ParsePsbMember(psbs_.at("PSBPAUTB").member).cmpat, true);
  EXPECT_EQ(gen::ParsePsbMember(psbs_.at("IBLOGIN").member).language, "PL/I");
}

TEST_F(RealSources, KeylenFindings) {
  // PSBPAUTB's KEYLEN=14 is exactly the concatenated key 6 + 8.
  auto findings = Verify("PSBPAUTB");
  EXPECT_EQ(psbverify::ReturnCode(findings), 0);
  for (const auto& f : findings) EXPECT_EQ(f.message.find("KEYLEN 14 is"), std::string::npos) << f.message;
  // Every real PSB verifies without errors against the real DBDs.
  for (const auto& [name, psb] : psbs_) EXPECT_LT(psbverify::ReturnCode(Verify(name)), 8) << name;
  // A KEYLEN one byte short of the concatenated key is an error.
  gen::GeneratedObject shorter = psbs_.at("PSBPAUTB");
  for (auto& r : shorter.objects) gen::PutNumber(r, store::layout::psb_pcb::kKeyLength, 13);
  psbs_["SHORT"] = shorter;
  auto bad = Verify("SHORT");
  EXPECT_EQ(psbverify::ReturnCode(bad), 8);
  bool found = false;
  for (const auto& f : bad) found |= f.message == "KEYLEN 13 is shorter than the concatenated key of PAUTDTL1 (14 bytes)";
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace imsrt
