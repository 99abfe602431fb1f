// ide_services.h - the services the host offers its plug-ins, by interface identifier.
//
// Each service interface starts with the three IUnknown methods; the operations a plug-in
// calls sit at fixed positions after them, with reserved slots in between.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "afx_com.h"

// {4DD402DC-F62D-11D1-BE97-00A0C906780D}
inline constexpr GUID IID_HostBuildService = {0x4DD402DC, 0xF62D, 0x11D1, {0xBE, 0x97, 0x00, 0xA0, 0xC9, 0x06, 0x78, 0x0D}};
// {1FAB19E0-2F14-11D3-BF3A-00C04F83ECEB}
inline constexpr GUID IID_HostImsService = {0x1FAB19E0, 0x2F14, 0x11D3, {0xBF, 0x3A, 0x00, 0xC0, 0x4F, 0x83, 0xEC, 0xEB}};
// {A72030E8-4EE6-4F51-9EC0-A07D8737A73C}
inline constexpr GUID IID_HostLocationService = {0xA72030E8, 0x4EE6, 0x4F51, {0x9E, 0xC0, 0xA0, 0x7D, 0x87, 0x37, 0xA7, 0x3C}};
// {F88124E1-64D1-11D0-8FB0-0000C03320A6}: the host's own project service, which the IMS
// plug-in holds but never calls.
inline constexpr GUID IID_HostProjectService = {0xF88124E1, 0x64D1, 0x11D0, {0x8F, 0xB0, 0x00, 0x00, 0xC0, 0x33, 0x20, 0xA6}};

// Build state: IsBuilding is the third operation.
struct HostBuildService : IUnknown {
  virtual std::int32_t StartBuild(const char* command) = 0;
  virtual std::int32_t StopBuild() = 0;
  virtual std::int32_t IsBuilding() = 0;  // nonzero while a build runs
 protected:
  ~HostBuildService() = default;
};

// IMS support: QueryStatus is the first operation.
struct HostImsService : IUnknown {
  virtual std::int32_t QueryStatus() = 0;  // negative: catalog access and the IMS tools are not available now
  virtual std::int32_t GetRuntimeDirectory(char* buffer, std::int32_t size) = 0;
 protected:
  ~HostImsService() = default;
};

// Location notification: SetLocationOpen is the third operation.
struct HostLocationService : IUnknown {
  virtual std::int32_t ShowStatusText(const char* text) = 0;
  virtual std::int32_t AppendLog(const char* line) = 0;
  virtual std::int32_t SetLocationOpen(std::int32_t open) = 0;
 protected:
  ~HostLocationService() = default;
};

// The host's project service: only held.
struct HostProjectService : IUnknown {
 protected:
  ~HostProjectService() = default;
};
