// ide_fragment.h - CIdeFragment, the base of every plug-in object, and its registration.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_cmdtarget.h"
#include "afx_menu.h"

class CPropertySheet;

// The version of the host interface: a plug-in exports it as RerUzidVersion, and the host
// loads only a plug-in built for the same version.
inline constexpr std::uint32_t kIdeInterfaceVersion = 131074;

// The host calls these virtual operations, in this slot order, after those of the command
// target.
class CIdeFragment : public CCmdTarget {
 public:
  CIdeFragment();
  ~CIdeFragment() override;

  virtual int OnHostServicesReady();
  virtual void OnReleaseServices();
  virtual int OnHostNotify();
  virtual int OnHostNotifyParam(std::uint32_t value);
  virtual int OnMergeMenus(CMenu* hostMenu);
  virtual int OnCreateDocTemplates();
  virtual void OnAddOptionsPages(CPropertySheet* sheet);
  virtual int GetVersionString(char* buffer, std::uint32_t unused);
  virtual void OnRequestCmdHelp(UINT commandId, char* buffer);
  virtual int OnIdle(long count);
  virtual int PreTranslateMessage(void* message);
  virtual int GetTextPropValue(void* request);
  virtual LRESULT OnFragmentMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Merges the popups of `pluginMenu` into `hostMenu`: each top-level popup of the plug-in's
  // menu is matched by its title (without access keys) with a popup of the host's menu bar;
  // its items, less placeholders ("<insert...>"), are inserted there at `position` (or at the
  // end when the host popup has fewer items). A popup without a match is added to the bar.
  static bool MergeMenus(CMenu* hostMenu, CMenu* pluginMenu, int position);

  // The module instance of the plug-in (set by its InitFragment).
  void* m_hInstance = nullptr;
};

// Registers a plug-in object with the host; the host keeps it and routes commands to it.
void RegisterFragment(CIdeFragment* fragment);
