// IMSTransImportSheet.cpp - the Import Stage 1 File command of the Tools menu.
#include "QvImsFrg.h"

void CQvImsFrg::OnImportStage1() {
  if (!m_pImsService) return;
  if (m_pImsService->QueryStatus() < 0) return;
  // The extract and import sheet is not built yet; the command does nothing further.
}
