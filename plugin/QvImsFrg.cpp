// QvImsFrg.cpp - the plug-in object: services, menu, the Tools commands' table and update
// rule, its interface map. The folders above it implement what they own (the template in
// browser/, Trace Print in tools/, the stage 1 sheet in stage1/, the interfaces' methods in
// catalog/ and editors/).
// SPDX-License-Identifier: Apache-2.0
#include "QvImsFrg.h"

#include <algorithm>
#include <cstring>

#include "resource.h"

CQvImsFrg::CQvImsFrg() = default;
CQvImsFrg::~CQvImsFrg() = default;

const MessageMap* CQvImsFrg::GetMessageMap() const {
  static const MessageMap map(CIdeFragment::ClassMessageMap(), {
      Command(ID_IMS_DATABASE_UTILITY, &CQvImsFrg::OnDatabaseUtility),
      UpdateCommand(ID_IMS_DATABASE_UTILITY, &CQvImsFrg::OnUpdateToolsCommand),
      Command(ID_IMS_IMPORT_STAGE1, &CQvImsFrg::OnImportStage1),
      UpdateCommand(ID_IMS_IMPORT_STAGE1, &CQvImsFrg::OnUpdateToolsCommand),
      Command(ID_IMS_REMOTE_TEST, &CQvImsFrg::OnRemoteTest),
      UpdateCommand(ID_IMS_REMOTE_TEST, &CQvImsFrg::OnUpdateToolsCommand),
      Command(ID_IMS_TRACE_PRINT, &CQvImsFrg::OnTracePrint),
      UpdateCommand(ID_IMS_TRACE_PRINT, &CQvImsFrg::OnUpdateToolsCommand),
      Command(ID_IMS_RUN_PROGRAM, &CQvImsFrg::OnRunProgram),
      UpdateCommand(ID_IMS_RUN_PROGRAM, &CQvImsFrg::OnUpdateToolsCommand),
  });
  return &map;
}

const std::vector<InterfaceMapEntry>* CQvImsFrg::GetInterfaceMap() const {
  static const std::vector<InterfaceMapEntry> map = {
      {&IID_IIMSFileDetails,
       [](CCmdTarget* t) -> IUnknown* { return &static_cast<CQvImsFrg*>(t)->m_xFileDetails; }},
      {&IID_IImsCatalogAccess,
       [](CCmdTarget* t) -> IUnknown* { return &static_cast<CQvImsFrg*>(t)->m_xCatalogAccess; }},
      {&IID_IImsHierarchy, [](CCmdTarget* t) -> IUnknown* { return &static_cast<CQvImsFrg*>(t)->m_xHierarchy; }},
      {&IID_IImsLocationInfo,
       [](CCmdTarget* t) -> IUnknown* { return &static_cast<CQvImsFrg*>(t)->m_xLocationInfo; }},
  };
  return &map;
}

namespace {
template <class Service>
Service* Acquire(const GUID& iid) {
  void* service = nullptr;
  CIdeApp* app = IdeGetApp();
  if (!app || !app->QueryService(iid, &service)) return nullptr;
  return static_cast<Service*>(service);
}

template <class Service>
void ReleaseService(Service*& service) {
  if (service) {
    service->Release();
    service = nullptr;
  }
}
}  // namespace

std::int32_t CQvImsFrg::LocationInfoPart::GetEntryCount() { return ImsFrg().OpenLocation().Count(); }

std::int32_t CQvImsFrg::LocationInfoPart::GetEntry(std::int32_t number, std::int32_t* kind, char* buffer,
                                                  std::int32_t size) {
  const imsloc::Location& location = ImsFrg().OpenLocation();
  if (number < 1 || number > location.Count()) return -1;
  const imsloc::LocationEntry& entry = location.Entries()[static_cast<std::size_t>(number) - 1];
  if (kind) *kind = entry.kind == imsloc::EntryKind::Server ? IMS_ENTRY_SERVER : IMS_ENTRY_DIRECTORY;
  if (buffer && size > 0) {
    const std::size_t n = std::min(entry.text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, entry.text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<std::int32_t>(entry.text.size());
}

const imsloc::Location& CQvImsFrg::OpenLocation() const {
  static const imsloc::Location kNone;
  return m_pOpenLocation ? *m_pOpenLocation : kNone;
}

int CQvImsFrg::OnHostServicesReady() {
  m_pHeldService = Acquire<HostProjectService>(IID_HostProjectService);
  m_pBuildService = Acquire<HostBuildService>(IID_HostBuildService);
  m_pImsService = Acquire<HostImsService>(IID_HostImsService);
  m_pLocationService = Acquire<HostLocationService>(IID_HostLocationService);
  m_bImsUsable = 1;
  return 1;
}

void CQvImsFrg::OnReleaseServices() {
  ReleaseService(m_pHeldService);
  ReleaseService(m_pBuildService);
  ReleaseService(m_pImsService);
  ReleaseService(m_pLocationService);
}

int CQvImsFrg::OnHostNotify() { return 1; }
int CQvImsFrg::OnHostNotifyParam(std::uint32_t) { return 1; }

int CQvImsFrg::OnMergeMenus(CMenu* hostMenu) {
  CMenu menu;
  if (menu.LoadMenu(IDR_IMS_TOOLS_MENU)) MergeMenus(hostMenu, &menu, 4);
  return 1;
}

int CQvImsFrg::GetVersionString(char* buffer, std::uint32_t) {
  std::memcpy(buffer, kImsVersionString, sizeof kImsVersionString);
  return static_cast<int>(sizeof kImsVersionString);
}

void CQvImsFrg::OnUpdateToolsCommand(CCmdUI* cmdUI) { cmdUI->Enable(m_bImsUsable != 0); }

void CQvImsFrg::ReportRuntimeUnavailable(const char* command) {
  CModuleSwitch module(ImsModule());
  char directory[4096] = {};
  if (!m_pImsService || !m_pImsService->GetRuntimeDirectory(directory, sizeof directory)) directory[0] = '\0';
  CString text;
  text.LoadString(IDS_RUNTIME_UNAVAILABLE);
  // Both names go in as they are, never read as a format.
  int at = text.Find("%s");
  if (at >= 0) text = text.Left(at) + command + text.Mid(at + 2);
  at = text.Find("%s", at >= 0 ? at + static_cast<int>(std::strlen(command)) : 0);
  if (at >= 0) text = text.Left(at) + directory + text.Mid(at + 2);
  AppMessageBox(text, MB_ICONSTOP | MB_OK, 0);
}

void CQvImsFrg::OnDatabaseUtility() { LaunchProgram("zqims.exe IMSUTIL", nullptr); }

void CQvImsFrg::OnRemoteTest() { LaunchProgram("zqimsw.exe RTPROBE IMSDEV", nullptr); }

HRESULT CQvImsFrg::PartQueryInterface(REFIID iid, void** object) {
  CModuleSwitch module(ImsModule());
  return ImsFrg().ExternalQueryInterface(&iid, object);
}
std::uint32_t CQvImsFrg::PartAddRef() {
  CModuleSwitch module(ImsModule());
  return ImsFrg().ExternalAddRef();
}
std::uint32_t CQvImsFrg::PartRelease() {
  CModuleSwitch module(ImsModule());
  return ImsFrg().ExternalRelease();
}
