// IMSMultiDocTemplate.h - the template of IMS Location documents: one location at a time, and
// only while the host profile enables it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ide_app.h"

class CIMSMultiDocTemplate : public CIdeMultiDocTemplate {
 public:
  using CIdeMultiDocTemplate::CIdeMultiDocTemplate;
  CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
};
