// IMSTracePrintDlg.cpp - the Trace Print command of the Tools menu.
#include "QvImsFrg.h"

void CQvImsFrg::OnTracePrint() {
  if (m_pImsService && m_pImsService->QueryStatus() < 0) return;
  // The trace print dialog is not built yet; the command does nothing further.
}
