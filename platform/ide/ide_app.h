// ide_app.h - CIdeApp, the host application object as plug-ins see it: profile, services by
// interface identifier, document templates, documents by name, started programs.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <vector>

#include "afx_app.h"
#include "afx_com.h"
#include "afx_frame.h"
#include "afx_module.h"

class CIdeFragment;
class CDocument;

// A range of identifiers a module owns, as its IdeResource export lists them.
struct IdeResourceRange {
  std::uint32_t kind;   // 1 commands, 2 resources and controls
  std::uint32_t first;
  std::uint32_t last;
};

class CIdeApp : public CWinApp {
 public:
  CIdeApp();
  ~CIdeApp() override;

  // Service query: nonzero and an added-reference pointer when the host offers `iid`.
  virtual int QueryService(const GUID& iid, void** service);
  // Offers (or withdraws, with null) a service.
  void SetService(const GUID& iid, IUnknown* service);

  // Plug-in objects, in registration order; commands not handled by the application itself
  // go to them in this order.
  void AddFragment(CIdeFragment* fragment);
  const std::vector<CIdeFragment*>& GetFragments() const { return m_fragments; }
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

  // Opens a document by name (for instance a generated object's source); null when no
  // component opens it.
  virtual CDocument* OpenDocument(const char* name);

  // Program starts: the host says whether programs really start (or are only recorded), where
  // a run's output goes (a new file's name in a directory of the user's own; empty: nowhere),
  // and is told of every start and every failure to start.
  virtual bool StartsPrograms() const { return true; }
  virtual CString ProgramLogPath(const CString& program);
  // The directories a program's first word is looked up in, separated by ':' ($PATH here;
  // the host puts its own program directories first).
  virtual CString ProgramSearchPath() const;
  virtual void OnProgramStarted(const CString& commandLine, int pid, const CString& logPath);
  virtual void OnProgramNotStarted(const CString& commandLine, const CString& reason);

  // The resource ranges each module owns (filled by the host's loader).
  void SetModuleRanges(AfxModule* module, std::vector<IdeResourceRange> ranges);
  const std::vector<IdeResourceRange>* GetModuleRanges(AfxModule* module) const;

  CString m_strAppName = "imside";

 protected:
  struct ServiceEntry {
    GUID iid;
    IUnknown* service;
  };
  std::vector<ServiceEntry> m_services;
  std::vector<CIdeFragment*> m_fragments;
  std::map<AfxModule*, std::vector<IdeResourceRange>> m_ranges;
};

CIdeApp* IdeGetApp();

// A document template of a plug-in. Its frames get the accelerator table of the plug-in's
// first resource identifier (the module's own keys for its windows).
class CIdeMultiDocTemplate : public CMultiDocTemplate {
 public:
  CIdeMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass, CCmdTarget* owner);
  CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override;
  AfxModule* GetModule() const { return m_pModule; }

  CCmdTarget* m_pOwner;
  // Whether the host offers the template in File New; plug-ins that refuse new documents
  // set it to 0.
  std::int32_t m_nNewMenuFlag = 1;

 private:
  AfxModule* m_pModule;
};

// The host's child frame of a document window.
class CIdeChildWnd : public CMDIChildWnd {
 public:
  // The frame keeps its window placement in the profile when set.
  std::int32_t m_bSavePlacement = 0;
  static const CRuntimeClass classCIdeChildWnd;
  const CRuntimeClass* GetRuntimeClass() const override;
};

// Shows a message box through the front end with the host's caption. `helpId` 0: no help.
int AppMessageBox(const char* text, UINT style = MB_OK, UINT helpId = 0);

// The characters of a fixed-width field up to its first blank, at most `width`.
CString StringFromSpaceTerm(const char* field, int width);
