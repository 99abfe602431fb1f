// protocol_test.cpp - imsls driven over its pipes as an editor drives it: a session's
// messages in, the replies and diagnostics out.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lsp_client.h"

using imsls_test::Json;
using imsls_test::LspClient;

namespace {

// One card: `text` in columns 1-71, a continuation mark in 72 when `continued`, and a
// sequence field when given.
std::string Card(const std::string& text, bool continued = false, const std::string& seq = {}) {
  std::string card = text;
  if (continued || !seq.empty()) card.resize(71, ' ');
  if (continued) card += 'X';
  else if (!seq.empty()) card += ' ';
  return card + seq + "\n";
}

// A HIDAM DBD: a root with a sequence field and a child; FIELD BADPOS runs past its segment.
const std::string kDbd = Card("* PARTS DATABASE") +
                         Card("         DBD   NAME=PARTDB,ACCESS=(HIDAM,OSAM)") +
                         Card("         DATASET DD1=PARTDD,DEVICE=3390") +
                         Card("         SEGM  NAME=PART,PARENT=0,BYTES=50,", true) +
                         Card("               PTR=TWINBWD") +
                         Card("         FIELD NAME=(PARTNO,SEQ,U),BYTES=10,START=1,TYPE=C") +
                         Card("         FIELD NAME=DESCR,BYTES=40,START=11,TYPE=C") +
                         Card("         SEGM  NAME=STOCK,PARENT=PART,BYTES=20") +
                         Card("         FIELD NAME=(LOC,SEQ,U),BYTES=6,START=1,TYPE=C") +
                         Card("         FIELD NAME=QTY,BYTES=4,START=7,TYPE=P") +
                         Card("         DBDGEN") + Card("         FINISH") + Card("         END");

// A PSB on it: KEYLEN too short for PART+STOCK (16), and a SENSEG naming no segment of PARTDB.
const std::string kPsb = Card("         PCB   TYPE=DB,DBDNAME=PARTDB,PROCOPT=G,KEYLEN=10") +
                         Card("         SENSEG NAME=PART,PARENT=0") +
                         Card("         SENSEG NAME=STOCK,PARENT=PART") +
                         Card("         SENSEG NAME=ORDERS,PARENT=PART") +
                         Card("         PSBGEN PSBNAME=PARTPSB,LANG=COBOL") + Card("         END");

class ImslsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/imsls-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name) << text;
    return "file://" + dir_ + "/" + name;
  }
  static Json Pos(int line, int character) { return {{"line", line}, {"character", character}}; }
  static Json At(const std::string& uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}}, {"position", Pos(line, character)}};
  }
  // The diagnostics' "line:start-end message" lines, for compact expectations.
  static std::vector<std::string> Places(const Json& diagnostics) {
    std::vector<std::string> out;
    for (const auto& d : diagnostics)
      out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(d["range"]["start"]["character"].get<int>()) + "-" +
                    std::to_string(d["range"]["end"]["character"].get<int>()));
    return out;
  }
  std::string dir_;
  LspClient client_{IMSLS_PATH};
};

TEST_F(ImslsTest, InitializeOffersTheFeatures) {
  Json caps = client_.Initialize()["result"]["capabilities"];
  for (const char* c : {"hoverProvider", "definitionProvider", "referencesProvider", "documentSymbolProvider",
                        "foldingRangeProvider", "documentFormattingProvider", "completionProvider",
                        "semanticTokensProvider"})
    EXPECT_TRUE(caps.contains(c)) << c;
  EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, GeneratorFindingsArriveAtTheirOperandAndGoWhenMended) {
  client_.Initialize();
  // BYTES=40 at START=11 of a 50-byte segment fits; make it run past the end.
  std::string bad = kDbd;
  bad.replace(bad.find("BYTES=40,START=11"), 17, "BYTES=45,START=11");
  const std::string uri = Write("PARTDB.dbd", bad);
  client_.Open(uri, bad);
  Json d = client_.Diagnostics(uri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["severity"], 1);
  EXPECT_EQ(d[0]["range"]["start"]["line"], 6);  // the FIELD statement
  EXPECT_EQ(d[0]["source"], "imscat gen");
  // An edit of one character (45 -> 40) clears it.
  const std::string line6 = "         FIELD NAME=DESCR,BYTES=45,START=11,TYPE=C";
  const int at = static_cast<int>(line6.find("45")) + 1;
  client_.Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", uri}, {"version", 2}}},
                  {"contentChanges", {{{"range", {{"start", Pos(6, at)}, {"end", Pos(6, at + 1)}}}, {"text", "0"}}}}});
  EXPECT_EQ(client_.Diagnostics(uri), Json::array());
  // A continuation card with text in columns 1-15 is the reader's error, on that statement.
  client_.Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", uri}, {"version", 3}}},
                  {"contentChanges", {{{"range", {{"start", Pos(4, 0)}, {"end", Pos(4, 3)}}}, {"text", "PTR"}}}}});
  d = client_.Diagnostics(uri);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d[0]["range"]["start"]["line"], 3);
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, PsbIsVerifiedAgainstTheDbdBesideIt) {
  client_.Initialize();
  Write("PARTDB.dbd", kDbd);  // not open: found in the PSB's directory
  const std::string uri = Write("PARTPSB.psb", kPsb);
  client_.Open(uri, kPsb);
  Json d = client_.Diagnostics(uri);
  std::vector<std::string> places = Places(d);
  // KEYLEN=10 on the PCB card; ORDERS on its SENSEG card.
  EXPECT_NE(std::find(places.begin(), places.end(), "0:48-57"), places.end()) << d.dump();
  EXPECT_NE(std::find(places.begin(), places.end(), "3:21-27"), places.end()) << d.dump();
  for (const auto& f : d) EXPECT_EQ(f["source"], "PSBVERIFY") << f.dump();

  // Opening the DBD with ORDERS added leaves only the KEYLEN finding.
  std::string dbd = kDbd;
  dbd.insert(dbd.find(Card("         DBDGEN")), Card("         SEGM  NAME=ORDERS,PARENT=PART,BYTES=10"));
  const std::string dbdUri = "file://" + dir_ + "/PARTDB.dbd";
  client_.Open(dbdUri, dbd);
  EXPECT_EQ(client_.Diagnostics(dbdUri), Json::array());
  d = client_.Diagnostics(uri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_NE(d[0]["message"].get<std::string>().find("KEYLEN"), std::string::npos);
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, PsbIsVerifiedAgainstTheLocationCatalog) {
  const std::string catalog = dir_ + "/catalog";
  const std::string dbdPath = dir_ + "/gen/PARTDB.dbd";
  mkdir(catalog.c_str(), 0755);
  mkdir((dir_ + "/gen").c_str(), 0755);
  mkdir((dir_ + "/src").c_str(), 0755);
  std::ofstream(dbdPath) << kDbd;
  ASSERT_EQ(std::system(("'" IMSCAT_PATH "' init --location '" + catalog + "' >/dev/null && '" IMSCAT_PATH "' gen --location '" +
                         catalog + "' '" + dbdPath + "' >/dev/null").c_str()), 0);
  std::ofstream(dir_ + "/work.imsl") << catalog << "\n";
  client_.Initialize();
  const std::string uri = Write("src/PARTPSB.psb", kPsb);  // the .imsl is in the directory above
  client_.Open(uri, kPsb);
  EXPECT_EQ(Places(client_.Diagnostics(uri)).size(), 2u);
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, Stage1ExtractFindings) {
  client_.Initialize();
  const std::string text = Card("         APPLCTN PSB=PARTPSB,PGMTYPE=TP") +
                           Card("         TRANSACT CODE=PARTINQUIRY,PRTY=(7,10,2)") +
                           Card("         TRANSACT CODE=PARTUPD");
  const std::string uri = Write("STAGE1.asm", text);
  client_.Open(uri, text);
  Json d = client_.Diagnostics(uri);
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["range"]["start"]["line"], 1);
  EXPECT_EQ(d[0]["source"], "stage 1 extract");
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, HoverGivesSegmentFieldAndKeyLengths) {
  client_.Initialize();
  const std::string dbdUri = Write("PARTDB.dbd", kDbd);
  const std::string uri = Write("PARTPSB.psb", kPsb);
  client_.Open(uri, kPsb);
  client_.Open(dbdUri, kDbd);
  struct Case {
    std::string uri;
    int line, character;
    std::string expected;
  } cases[] = {
      {uri, 2, 23, "level 2, parent PART, length 20, key LOC (6 bytes at offset 0)"},
      {uri, 0, 10, "Concatenated key length: 16"},
      {uri, 0, 45, "The processing options"},
      {dbdUri, 6, 22, "offset 10 (START=11), length 40, type C"},
      {dbdUri, 1, 35, "HIDAM"},
  };
  for (const auto& c : cases) {
    Json h = client_.Call("textDocument/hover", At(c.uri, c.line, c.character));
    ASSERT_TRUE(h["result"].is_object()) << c.expected << h.dump();
    EXPECT_NE(h["result"]["contents"]["value"].get<std::string>().find(c.expected), std::string::npos)
        << h["result"]["contents"]["value"];
  }
  EXPECT_TRUE(client_.Call("textDocument/hover", At(uri, 0, 70))["result"].is_null());
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, DefinitionAndReferencesAcrossSources) {
  const std::string index = Card("         DBD   NAME=PARTIX,ACCESS=(INDEX,VSAM)") +
                            Card("         SEGM  NAME=PARTIXS,PARENT=0,BYTES=10") +
                            Card("         FIELD NAME=(IXNO,SEQ,U),BYTES=10,START=1") +
                            Card("         LCHILD NAME=(PART,PARTDB),INDEX=PARTNO") + Card("         DBDGEN");
  client_.Initialize();
  const std::string dbdUri = Write("PARTDB.dbd", kDbd);
  const std::string ixUri = Write("PARTIX.dbd", index);
  const std::string uri = Write("PARTPSB.psb", kPsb);
  client_.Open(uri, kPsb);
  struct Case {
    std::string from;
    int line, character;
    std::string to;
    int toLine, toCharacter;
  } cases[] = {
      {uri, 2, 22, dbdUri, 7, 20},   // SENSEG NAME=STOCK -> its SEGM
      {uri, 2, 36, dbdUri, 3, 20},   // PARENT=PART
      {uri, 0, 33, dbdUri, 1, 20},   // DBDNAME=PARTDB -> the DBD statement
      {ixUri, 3, 22, dbdUri, 3, 20}, // LCHILD NAME=(PART,PARTDB) -> PARTDB's PART
  };
  for (const auto& c : cases) {
    Json r = client_.Call("textDocument/definition", At(c.from, c.line, c.character))["result"];
    if (c.from == ixUri && r.is_null()) {  // the index DBD is read from its file once opened
      client_.Open(ixUri, index);
      r = client_.Call("textDocument/definition", At(c.from, c.line, c.character))["result"];
    }
    ASSERT_TRUE(r.is_object()) << c.line << ":" << c.character;
    EXPECT_EQ(r["uri"], c.to);
    EXPECT_EQ(r["range"]["start"], Pos(c.toLine, c.toCharacter));
  }
  EXPECT_TRUE(client_.Call("textDocument/definition", At(uri, 3, 22))["result"].is_null());  // ORDERS: none

  // PART: its SEGM, STOCK's PARENT=, the index's LCHILD, and the PSB's NAME= and PARENT= twice.
  Json params = At(uri, 1, 22);
  params["context"] = {{"includeDeclaration", true}};
  Json refs = client_.Call("textDocument/references", params)["result"];
  EXPECT_EQ(refs.size(), 6u) << refs.dump();
  params["context"]["includeDeclaration"] = false;
  EXPECT_EQ(client_.Call("textDocument/references", params)["result"].size(), 5u);
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, CompletionOffersMacrosKeywordsValuesAndNames) {
  client_.Initialize();
  Write("PARTDB.dbd", kDbd);
  const std::string text = kPsb + Card("         SENSEG NAME=");
  const std::string uri = Write("PARTPSB.psb", text);
  client_.Open(uri, text);
  auto labels = [&](int line, int character) {
    std::vector<std::string> out;
    const Json reply = client_.Call("textDocument/completion", At(uri, line, character));
    for (const auto& i : reply["result"]["items"]) out.push_back(i["label"]);
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  auto names = labels(6, 21);
  EXPECT_TRUE(has(names, "PART") && has(names, "STOCK")) << ::testing::PrintToString(names);
  EXPECT_TRUE(has(labels(0, 46), "GO"));          // PROCOPT= values
  EXPECT_TRUE(has(labels(1, 30), "PARENT="));     // keywords of SENSEG
  auto macros = labels(6, 11);
  EXPECT_TRUE(has(macros, "SENSEG") && has(macros, "PSBGEN") && !has(macros, "SEGM"));
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, FormattingPutsOperandsOnCards) {
  client_.Initialize();
  const std::string text =
      "PARTPCB PCB TYPE=DB,DBDNAME=PARTDB,PROCOPT=GOT,KEYLEN=16,PCBNAME=PCB01\n" +
      Card(" SENSEG NAME=PART,", true, "00000010") + Card("               PARENT=0", false, "00000020") +
      Card("         PSBGEN PSBNAME=PARTPSB,LANG=COBOL");
  const std::string uri = Write("P.psb", text);
  client_.Open(uri, text);
  Json edits = client_.Call("textDocument/formatting", {{"textDocument", {{"uri", uri}}},
                                                         {"options", {{"tabSize", 8}, {"insertSpaces", true}}}})["result"];
  ASSERT_EQ(edits.size(), 2u) << edits.dump();
  EXPECT_EQ(edits[0]["range"]["start"]["line"], 0);
  EXPECT_EQ(edits[0]["newText"], Card("PARTPCB  PCB   TYPE=DB,DBDNAME=PARTDB,PROCOPT=GOT,KEYLEN=16,", true) +
                                     "               PCBNAME=PCB01");
  // Sequence numbers stay on their cards; only the columns move.
  EXPECT_EQ(edits[1]["newText"], Card("         SENSEG NAME=PART,", true, "00000010") +
                                     Card("               PARENT=0", false, "00000020").substr(0, 80));
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, OutlineFoldingAndTokens) {
  client_.Initialize();
  const std::string uri = Write("PARTDB.dbd", kDbd);
  client_.Open(uri, kDbd);
  Json symbols = client_.Call("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}})["result"];
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]["name"], "PARTDB");
  // DATASET and the root PART; STOCK under PART beside its fields.
  Json part = symbols[0]["children"][1];
  EXPECT_EQ(part["name"], "PART");
  std::vector<std::string> children;
  for (const auto& c : part["children"]) children.push_back(c["name"]);
  EXPECT_EQ(children, (std::vector<std::string>{"PARTNO", "DESCR", "STOCK"}));
  EXPECT_EQ(part["range"]["end"]["line"], 9);  // holds STOCK's fields

  Json folds = client_.Call("textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}})["result"];
  ASSERT_EQ(folds.size(), 1u);
  EXPECT_EQ(folds[0]["startLine"], 3);
  EXPECT_EQ(folds[0]["endLine"], 4);

  Json data = client_.Call("textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}})["result"]["data"];
  // Line 0 is a remark (type 6); line 1 starts with the operation DBD at column 9 (type 1),
  // then the keyword NAME (type 2) and the value PARTDB (type 3).
  ASSERT_GE(data.size(), 20u);
  EXPECT_EQ((std::vector<int>(data.begin(), data.begin() + 20)),
            (std::vector<int>{0, 0, 16, 6, 0, 1, 9, 3, 1, 0, 0, 6, 4, 2, 0, 0, 5, 6, 3, 0}));
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, BadInputGetsAnErrorAndTheSessionGoesOn) {
  client_.Initialize();
  client_.SendRaw("Content-Length: 9\r\n\r\n{not json");
  Json e = client_.Receive();
  EXPECT_EQ(e["error"]["code"], -32700);
  EXPECT_TRUE(e["id"].is_null());
  client_.SendRaw("X-Nothing: 1\r\n\r\n");
  EXPECT_EQ(client_.Receive()["error"]["code"], -32700);
  // A message over the size taken is read past, not kept.
  const std::size_t huge = (160u << 20) + 1;
  client_.SendRaw("Content-Length: " + std::to_string(huge) + "\r\n\r\n");
  client_.SendRaw(std::string(huge, ' '));
  EXPECT_EQ(client_.Receive()["error"]["code"], -32600);

  EXPECT_EQ(client_.Call("no/such", Json::object())["error"]["code"], -32601);
  EXPECT_EQ(client_.Call("textDocument/hover", {{"textDocument", {{"uri", "file:///x"}}}})["error"]["code"], -32602);
  const std::string uri = "file://" + dir_ + "/junk.dbd";
  client_.Open(uri, std::string("\x01\x7f SEGM (((\xc3\xa9\n'", 15) + std::string(200, 'A'));
  client_.Diagnostics(uri);
  client_.Notify("textDocument/didChange",  // a range past the end of the text
                 {{"textDocument", {{"uri", uri}, {"version", 2}}},
                  {"contentChanges", {{{"range", {{"start", Pos(90, 5)}, {"end", Pos(2, 0)}}}, {"text", "x"}}}}});
  client_.Diagnostics(uri);
  EXPECT_EQ(client_.Call("textDocument/hover", {{"textDocument", {{"uri", uri}}}, {"position", "here"}})["error"]["code"],
            -32602);
  EXPECT_TRUE(client_.Call("textDocument/hover", At(uri, -4, 99999))["result"].is_null());
  EXPECT_EQ(client_.Shutdown(), 0);
}

TEST_F(ImslsTest, ExitWithoutShutdownIsAFailure) {
  client_.Call("initialize", {{"capabilities", Json::object()}});
  client_.Notify("exit", nullptr);
  EXPECT_EQ(client_.Wait(), 1);
}

TEST_F(ImslsTest, RequestsBeforeInitializeAreRefused) {
  EXPECT_EQ(client_.Call("textDocument/hover", At("file:///x", 0, 0))["error"]["code"], -32002);
  client_.Initialize();
  EXPECT_EQ(client_.Shutdown(), 0);
}

}  // namespace
