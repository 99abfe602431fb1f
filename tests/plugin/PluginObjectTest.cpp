// PluginObjectTest.cpp - the plug-in object as the host drives it: start-up, services, the
// Tools commands and their enable rule, the version string, the interface map, the template.
// SPDX-License-Identifier: Apache-2.0
#include <cstring>

#include "PluginFixture.h"
#include "resource.h"

namespace plugintest {
namespace {

const UINT kToolsCommands[] = {ID_IMS_DATABASE_UTILITY, ID_IMS_IMPORT_STAGE1, ID_IMS_REMOTE_TEST, ID_IMS_RUN_PROGRAM,
                               ID_IMS_TRACE_PRINT};
constexpr int kToolsCount = 5;

TEST(PluginModule, RegistersItselfWithItsResourcesWhenLoaded) {
  ASSERT_NE(ImsModule(), nullptr);  // the resource text parsed
  EXPECT_EQ(ImsModule()->name, "zqrims.so");
  EXPECT_EQ(ImsModule()->resources.menus.count(IDR_IMS_TOOLS_MENU), 1u);
  EXPECT_EQ(ImsModule()->resources.accelerators.count(IDR_IMS_ACCELERATORS), 1u);
}

TEST_F(PluginTest, ToolsCommandsFollowTheLocationFlag) {
  StartPlugin();
  auto states = [&] {
    std::vector<bool> out;
    for (UINT id : kToolsCommands) out.push_back(Enabled(id));
    return out;
  };
  const std::vector<bool> on(kToolsCount, true), off(kToolsCount, false);
  EXPECT_EQ(states(), on) << "enabled from start-up on, before any location";
  EXPECT_EQ(Open((dir / "missing.imsl").string()), nullptr);
  EXPECT_EQ(states(), off) << "after a location failed to open";
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(states(), on) << "after a location opened";
  doc->OnCloseDocument();
  EXPECT_EQ(states(), off) << "after the location closed";
  ASSERT_NE(Open(WriteFile("two.imsl", "D2\n")), nullptr);
  EXPECT_EQ(states(), on) << "after another location opened";
}

TEST_F(PluginTest, ToolsMenuIsMergedIntoTheHostToolsMenu) {
  StartPlugin();
  CMenu* tools = hostMenu.GetSubMenu(0);
  ASSERT_EQ(tools->GetMenuItemCount(), 2);  // Options..., then IMS; no placeholder
  CMenu* ims = tools->GetSubMenu(1);
  ASSERT_NE(ims, nullptr);
  CString title;
  tools->GetMenuString(1, title, MF_BYPOSITION);
  EXPECT_EQ(title, "&IMS");
  ASSERT_EQ(ims->GetMenuItemCount(), kToolsCount);
  for (int i = 0; i < kToolsCount; ++i) EXPECT_EQ(ims->GetMenuItemID(i), kToolsCommands[i]);
  ims->UpdateItems(&app);
  for (UINT id : kToolsCommands) EXPECT_EQ(ims->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(PluginTest, ToolsCommandsStartTheirPrograms) {
  StartPlugin();
  app.OnCmdMsg(ID_IMS_DATABASE_UTILITY, CN_COMMAND, nullptr, nullptr);
  app.OnCmdMsg(ID_IMS_REMOTE_TEST, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(app.StartedLines(), (std::vector<std::string>{"zqims.exe IMSUTIL", "zqimsw.exe RTPROBE IMSDEV"}));
  EXPECT_TRUE(app.failed.empty());
}

TEST_F(PluginTest, VersionStringIsTwentyTwoBytesWithItsZero) {
  StartPlugin();
  char buffer[64];
  std::memset(buffer, 0x5A, sizeof buffer);
  EXPECT_EQ(Frg().GetVersionString(buffer, 0xFFFFFFFF), 22);
  const char expected[22] = {'Z', 'Q', 'R', 'I', 'M', 'S', '.', 'D', 'L', 'L', '\t',
                             'V', 'r', 'n', ' ', '1', '.', '0', '.', '0', '1', '\0'};
  EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
  EXPECT_EQ(buffer[22], 0x5A) << "nothing is written past the zero";
  EXPECT_EQ(Frg().GetVersionString(buffer, 0), 22) << "always 22";
}

TEST_F(PluginTest, ServicesAreHeldUntilReleasedAndASecondReleaseIsHarmless) {
  StartPlugin();
  EXPECT_EQ(Frg().ProjectService(), &project);
  EXPECT_EQ(Frg().BuildService(), &build);
  EXPECT_EQ(Frg().ImsService(), &ims);
  EXPECT_EQ(Frg().LocationService(), &location);
  for (auto* refs : {&project.refs, &build.refs, &ims.refs, &location.refs}) EXPECT_EQ(*refs, 2u);
  Frg().OnReleaseServices();
  Frg().OnReleaseServices();
  EXPECT_EQ(Frg().ProjectService(), nullptr);
  EXPECT_EQ(Frg().BuildService(), nullptr);
  EXPECT_EQ(Frg().ImsService(), nullptr);
  EXPECT_EQ(Frg().LocationService(), nullptr);
  for (int releases : {project.releases, build.releases, ims.releases, location.releases}) EXPECT_EQ(releases, 1);
  for (auto* refs : {&project.refs, &build.refs, &ims.refs, &location.refs}) EXPECT_EQ(*refs, 1u);
  // Later calls find the services missing and go on without them.
  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  doc->OnCloseDocument();
  EXPECT_TRUE(location.calls.empty());
}

struct MissingCase {
  const char* name;
  bool project, build, ims, location;
};

class MissingService : public PluginTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingService, IsStoredAsNullAndTheRestWorks) {
  const MissingCase& c = GetParam();
  StartPlugin(c.project, c.build, c.ims, c.location);
  EXPECT_EQ(Frg().ProjectService() != nullptr, c.project);
  EXPECT_EQ(Frg().BuildService() != nullptr, c.build);
  EXPECT_EQ(Frg().ImsService() != nullptr, c.ims);
  EXPECT_EQ(Frg().LocationService() != nullptr, c.location);
  EXPECT_EQ(Frg().ImsUsable(), 1);
  for (UINT id : kToolsCommands) EXPECT_TRUE(Enabled(id));

  CImsDoc* doc = Open(WriteFile("one.imsl", "D1\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(Frg().OpenLocation().Directory(1), "D1");
  // The tools start without the status test when the IMS service is missing.
  app.OnCmdMsg(ID_IMS_DATABASE_UTILITY, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(app.StartedLines(), (std::vector<std::string>{"zqims.exe IMSUTIL"}));
  app.OnCmdMsg(ID_IMS_IMPORT_STAGE1, CN_COMMAND, nullptr, nullptr);
  app.OnCmdMsg(ID_IMS_TRACE_PRINT, CN_COMMAND, nullptr, nullptr);
  // Both commands ask the status first; the trace print dialog asks it once more when it reads
  // its proposal from the catalog.
  EXPECT_EQ(ims.queries, c.ims ? 3 : 0);
  doc->OnCloseDocument();
  const std::vector<int> expectedCalls = c.location ? std::vector<int>{1, 0} : std::vector<int>{};
  EXPECT_EQ(location.calls, expectedCalls);
  Frg().OnReleaseServices();
  EXPECT_EQ(location.releases, c.location ? 1 : 0);
  EXPECT_EQ(ims.releases, c.ims ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingService,
                         ::testing::Values(MissingCase{"None", true, true, true, true},
                                           MissingCase{"Project", false, true, true, true},
                                           MissingCase{"Build", true, false, true, true},
                                           MissingCase{"Ims", true, true, false, true},
                                           MissingCase{"Location", true, true, true, false},
                                           MissingCase{"All", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, InterfaceMapOrderAndOneSharedReferenceCount) {
  StartPlugin();
  CQvImsFrg& frg = Frg();
  void* p = nullptr;
  ASSERT_EQ(frg.ExternalQueryInterface(&IID_IIMSFileDetails, &p), S_OK);
  EXPECT_EQ(p, static_cast<IIMSFileDetails*>(&frg.FileDetails()));
  IUnknown* fileDetails = static_cast<IIMSFileDetails*>(p);
  ASSERT_EQ(frg.ExternalQueryInterface(&IID_IImsCatalogAccess, &p), S_OK);
  EXPECT_EQ(p, static_cast<IImsCatalogAccess*>(&frg.CatalogAccess()));
  IUnknown* catalog = static_cast<IImsCatalogAccess*>(p);
  // IUnknown answers the first entry of the map: one identity for the object.
  IUnknown* unknownFromCatalog = nullptr;
  ASSERT_EQ(catalog->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknownFromCatalog)), S_OK);
  EXPECT_EQ(unknownFromCatalog, fileDetails);
  IUnknown* catalogFromFile = nullptr;
  ASSERT_EQ(fileDetails->QueryInterface(IID_IImsCatalogAccess, reinterpret_cast<void**>(&catalogFromFile)), S_OK);
  EXPECT_EQ(catalogFromFile, catalog);
  // Every reference counts on the object, whichever interface it was taken through.
  std::uint32_t n = fileDetails->AddRef();
  EXPECT_EQ(catalog->AddRef(), n + 1);
  EXPECT_EQ(fileDetails->Release(), n);
  EXPECT_EQ(catalog->Release(), n - 1);
  for (int i = 0; i < 4; ++i) fileDetails->Release();  // the four queries above

  void* none = &frg;
  const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(catalog->QueryInterface(other, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(frg.ExternalQueryInterface(&IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(PluginTest, InterfaceCallsRestoreTheCallersModule) {
  StartPlugin();
  char anchor = 0;
  AfxModule* caller = AfxRegisterModule("caller", &anchor, "");
  {
    CModuleSwitch sw(caller);
    IUnknown* unknown = static_cast<IIMSFileDetails*>(&Frg().FileDetails());
    void* p = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IImsCatalogAccess, &p), S_OK);
    EXPECT_EQ(AfxGetCurrentModule(), caller);
    static_cast<IImsCatalogAccess*>(p)->Release();
    EXPECT_EQ(AfxGetCurrentModule(), caller);
  }
  AfxUnregisterModule(caller);
}

TEST_F(PluginTest, TemplateIsRegisteredWithTheLocationDocumentString) {
  StartPlugin();
  ASSERT_NE(Frg().DocTemplate(), nullptr);
  ASSERT_EQ(app.GetDocTemplates().size(), 1u);
  EXPECT_EQ(app.GetDocTemplates()[0], Frg().DocTemplate());
  EXPECT_EQ(Frg().DocTemplate()->m_nNewMenuFlag, 0);
  EXPECT_EQ(Frg().DocTemplate()->GetModule(), ImsModule());
  CString part;
  EXPECT_FALSE(Frg().DocTemplate()->GetDocString(part, CDocTemplate::windowTitle));
  const std::pair<CDocTemplate::DocStringIndex, const char*> parts[] = {
      {CDocTemplate::docName, "IMS Location"},          {CDocTemplate::fileNewName, "IMS Location"},
      {CDocTemplate::filterName, "IMS Location (*.imsl)"}, {CDocTemplate::filterExt, ".imsl"},
      {CDocTemplate::regFileTypeId, "IMS.Location"},     {CDocTemplate::regFileTypeName, "IMS Location"}};
  for (const auto& [index, text] : parts) {
    EXPECT_TRUE(Frg().DocTemplate()->GetDocString(part, index));
    EXPECT_EQ(part, text);
  }
}

TEST_F(PluginTest, NewDocumentsAreRefused) {
  StartPlugin();
  CIMSMultiDocTemplate* t = Frg().DocTemplate();
  // The plug-in's template refuses without a word.
  EXPECT_EQ(t->OpenDocumentFile(nullptr, true), nullptr);
  EXPECT_TRUE(frontEnd.boxes.empty());
  // A new document made by the framework refuses with its message, and nothing is left.
  EXPECT_EQ(t->CIdeMultiDocTemplate::OpenDocumentFile(nullptr, true), nullptr);
  ASSERT_EQ(frontEnd.boxes.size(), 1u);
  EXPECT_EQ(frontEnd.boxes[0].text, "Creating new IMS view is not supported.");
  EXPECT_EQ(frontEnd.boxes[0].style, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(t->GetDocuments().empty());
  EXPECT_TRUE(main.GetChildren().empty());
  EXPECT_EQ(Frg().LocationDoc(), nullptr);
}

}  // namespace
}  // namespace plugintest
