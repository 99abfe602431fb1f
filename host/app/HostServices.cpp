// HostServices.cpp - the services the host offers its plug-ins.
// SPDX-License-Identifier: Apache-2.0
#include "HostServices.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "HostApp.h"
#include "HostPaths.h"

namespace {

// A service object with its own reference count; the host owns it.
template <class Interface>
class ServiceBase : public Interface {
 public:
  explicit ServiceBase(const GUID& iid) : m_iid(iid) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == m_iid || iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++m_refs; }
  std::uint32_t Release() override { return m_refs ? --m_refs : 0; }

 private:
  GUID m_iid;
  std::uint32_t m_refs = 1;
};

struct Build : ServiceBase<HostBuildService> {
  explicit Build(HostApp& a) : ServiceBase(IID_HostBuildService), app(a) {}
  // A component's own build command runs as the host's build.
  std::int32_t StartBuild(const char* command) override {
    if (app.IsBuilding()) return 0;
    std::string error;
    if (command && *command) return app.Builds().BuildCommand(command, &error) ? 1 : 0;
    app.SetBuilding(true);
    return 1;
  }
  std::int32_t StopBuild() override {
    app.Builds().Stop();
    app.SetBuilding(false);
    return 1;
  }
  std::int32_t IsBuilding() override { return app.IsBuilding() ? 1 : 0; }
  HostApp& app;
};

struct Ims : ServiceBase<HostImsService> {
  explicit Ims(HostApp& a) : ServiceBase(IID_HostImsService), app(a) {}
  std::int32_t QueryStatus() override { return app.ImsStatus(); }
  std::int32_t GetRuntimeDirectory(char* buffer, std::int32_t size) override {
    std::string dir = RuntimeDirectory();
    if (!buffer || size <= 0) return 0;
    std::strncpy(buffer, dir.c_str(), static_cast<std::size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return 1;
  }
  HostApp& app;
};

struct Location : ServiceBase<HostLocationService> {
  explicit Location(HostApp& a) : ServiceBase(IID_HostLocationService), app(a) {}
  std::int32_t ShowStatusText(const char*) override { return 1; }
  std::int32_t AppendLog(const char* line) override {
    app.GetTranscript()->Line(std::string("log: ") + (line ? line : ""));
    return 1;
  }
  std::int32_t SetLocationOpen(std::int32_t open) override {
    app.LocationChanged(open != 0);
    return 1;
  }
  HostApp& app;
};

struct Project : ServiceBase<HostProjectService> {
  Project() : ServiceBase(IID_HostProjectService) {}
};

}  // namespace

struct HostServices::Objects {
  explicit Objects(HostApp& app) : build(app), ims(app), location(app) {}
  Build build;
  Ims ims;
  Location location;
  Project project;
};

HostServices::HostServices(HostApp& app) : m_app(app), m_objects(std::make_unique<Objects>(app)) {}

HostServices::~HostServices() = default;

void HostServices::OfferAll() {
  for (const GUID* iid : {&IID_HostProjectService, &IID_HostBuildService, &IID_HostImsService, &IID_HostLocationService})
    m_app.SetService(*iid, Service(*iid));
}

IUnknown* HostServices::Service(const GUID& iid) {
  if (iid == IID_HostProjectService) return &m_objects->project;
  if (iid == IID_HostBuildService) return &m_objects->build;
  if (iid == IID_HostImsService) return &m_objects->ims;
  if (iid == IID_HostLocationService) return &m_objects->location;
  return nullptr;
}
