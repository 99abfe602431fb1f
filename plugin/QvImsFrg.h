// QvImsFrg.h - CQvImsFrg, the IMS plug-in object: host services, Tools menu, document
// template, command handlers, catalog lock and the interfaces offered to other components.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <utility>

#include "afx_sync.h"
#include "ide_app.h"
#include "ide_fragment.h"
#include "ide_services.h"
#include "ide_ims_interfaces.h"
#include "ims_location.h"

class CImsDoc;
class CIMSMultiDocTemplate;

class CQvImsFrg : public CIdeFragment {
 public:
  CQvImsFrg();
  ~CQvImsFrg() override;

  int OnHostServicesReady() override;
  void OnReleaseServices() override;
  int OnHostNotify() override;
  int OnHostNotifyParam(std::uint32_t value) override;
  int OnMergeMenus(CMenu* hostMenu) override;
  int OnCreateDocTemplates() override;
  int GetVersionString(char* buffer, std::uint32_t unused) override;

  // Starts a tool program with its command line and returns at once.
  void LaunchProgram(const char* program, const char* arguments);

  // Tools commands.
  void OnDatabaseUtility();
  void OnRemoteTest();
  void OnImportStage1();
  void OnTracePrint();
  void OnRunProgram();
  void OnUpdateToolsCommand(CCmdUI* cmdUI);
  // Tells the user that `command` cannot start because the IMS run-time is not available,
  // and where it is looked for.
  void ReportRuntimeUnavailable(const char* command);

  const MessageMap* GetMessageMap() const override;
  const std::vector<InterfaceMapEntry>* GetInterfaceMap() const override;

  // The open IMS Location (its document's), empty while none is open. The Tools commands and
  // dialogs take the location from here, never from the environment.
  const imsloc::Location& OpenLocation() const;
  void SetOpenLocation(const imsloc::Location* location) { m_pOpenLocation = location; }
  // The document of the open location, null while none is open.
  CImsDoc* LocationDoc() const { return m_pLocationDoc; }
  void SetLocationDoc(CImsDoc* doc) { m_pLocationDoc = doc; }
  CIMSMultiDocTemplate* DocTemplate() const { return m_pDocTemplate; }
  void SetDocTemplate(CIMSMultiDocTemplate* docTemplate) { m_pDocTemplate = docTemplate; }

  // The choices of the last Run Program, offered again at the next one while the plug-in is
  // loaded.
  struct RunChoices {
    CString psb, program, input;
    int mode = 0;
  };
  const RunChoices& LastRun() const { return m_lastRun; }
  void SetLastRun(RunChoices choices) { m_lastRun = std::move(choices); }

  // IMS work may be shown and started: set when the host's services are there, cleared by a
  // location that failed to open or was closed, set again by one that opened.
  bool ImsUsable() const { return m_bImsUsable; }
  void SetImsUsable(bool usable) { m_bImsUsable = usable; }

  // The host's services, each null while the host does not offer it.
  HostProjectService* ProjectService() const { return m_pHeldService; }
  HostBuildService* BuildService() const { return m_pBuildService; }
  HostImsService* ImsService() const { return m_pImsService; }
  HostLocationService* LocationService() const { return m_pLocationService; }
  // Puts `service` in place of the host's IMS service (a test's own answers).
  void SetImsService(HostImsService* service) { m_pImsService = service; }

  // What serialises the catalog conversations of the process (CatalogLock takes it).
  CCriticalSection& CatalogSection() { return m_csCatalog; }

  // The interfaces the object offers other components, as QueryInterface answers them.
  IIMSFileDetails& FileDetails() { return m_xFileDetails; }
  IImsCatalogAccess& CatalogAccess() { return m_xCatalogAccess; }
  IImsHierarchy& Hierarchy() { return m_xHierarchy; }
  IImsLocationInfo& LocationInfo() { return m_xLocationInfo; }

 private:
  RunChoices m_lastRun;
  HostProjectService* m_pHeldService = nullptr;
  bool m_bImsUsable = false;
  CCriticalSection m_csCatalog;
  HostBuildService* m_pBuildService = nullptr;
  HostImsService* m_pImsService = nullptr;
  CIMSMultiDocTemplate* m_pDocTemplate = nullptr;
  CImsDoc* m_pLocationDoc = nullptr;
  HostLocationService* m_pLocationService = nullptr;
  const imsloc::Location* m_pOpenLocation = nullptr;

  // The interfaces of the object; query, add-reference and release go to the object.
  static HRESULT PartQueryInterface(REFIID iid, void** object);
  static std::uint32_t PartAddRef();
  static std::uint32_t PartRelease();
  template <class Interface>
  struct Part : Interface {
    HRESULT QueryInterface(REFIID iid, void** object) override { return PartQueryInterface(iid, object); }
    std::uint32_t AddRef() override { return PartAddRef(); }
    std::uint32_t Release() override { return PartRelease(); }
  };
  struct FileDetailsPart : Part<IIMSFileDetails> {
    std::int32_t ShowFileDetails(const char* path) override;
  } m_xFileDetails;
  struct CatalogAccessPart : Part<IImsCatalogAccess> {
    std::int32_t OpenForRead(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t OpenForUpdate(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t GetUnique(CatalogRequest* request, std::int32_t fileType, const char* key) override;
    std::int32_t GetFirstMember(CatalogRequest* request, std::int32_t fileType, const char* key) override;
    std::int32_t GetNextMember(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t GetNext(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t CreateCatalogFile(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t ReorganizeFile(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t DeleteRecord(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t InsertRecord(CatalogRequest* request, std::int32_t fileType) override;
    std::int32_t ReplaceRecord(CatalogRequest* request, std::int32_t fileType, const char* key) override;
    std::int32_t CloseFile(CatalogRequest* request, std::int32_t fileType) override;
  } m_xCatalogAccess;
  struct HierarchyPart : Part<IImsHierarchy> {
    std::int32_t ObjectOfWindow(CWnd* window, char* name, std::int32_t* location) override;
    std::int32_t GetDbdSegments(const char* dbd, std::int32_t location, ImsSegmentInfo* segments, std::int32_t capacity,
                                std::int32_t* foundIn) override;
    std::int32_t GetPsbPcbs(const char* psb, std::int32_t location, ImsPcbInfo* pcbs, std::int32_t capacity,
                            std::int32_t* foundIn) override;
    std::int32_t GetSensitiveSegments(const char* psb, std::int32_t location, std::int32_t pcb,
                                      ImsSensitiveSegmentInfo* segments, std::int32_t capacity) override;
    std::int32_t GetDbdAccess(const char* dbd, std::int32_t location, char* access, std::int32_t size) override;
  } m_xHierarchy;
  struct LocationInfoPart : Part<IImsLocationInfo> {
    std::int32_t GetEntryCount() override;
    std::int32_t GetEntry(std::int32_t number, std::int32_t* kind, char* buffer, std::int32_t size) override;
  } m_xLocationInfo;
};

// The one plug-in object of the library.
CQvImsFrg& ImsFrg();
// The plug-in's own module (its resources and run-time classes).
AfxModule* ImsModule();

// The version string the host shows for the plug-in.
inline constexpr const char kImsVersionString[] = "ZQRIMS.DLL\tVrn 1.0.01";
