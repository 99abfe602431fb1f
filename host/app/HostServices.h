// HostServices.h - the services the host offers its plug-ins (build, IMS, location, project),
// each a small object over the host's own state.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

#include "ide_services.h"

class HostApp;

class HostServices {
 public:
  explicit HostServices(HostApp& app);
  ~HostServices();
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // Offers every service through the host's service table.
  void OfferAll();
  // The service object of `iid`, null for one the host does not have.
  IUnknown* Service(const GUID& iid);

 private:
  struct Objects;
  HostApp& m_app;
  std::unique_ptr<Objects> m_objects;
};
