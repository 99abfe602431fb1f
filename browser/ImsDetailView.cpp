// ImsDetailView.cpp - the detail list of the location window.
#include "ImsDetailView.h"

const CRuntimeClass CImsDetailView::classCImsDetailView =
    MakeRuntimeClass<CImsDetailView>("CImsDetailView", &CView::classCView, true);
static RuntimeClassRegistration s_regImsDetailView(&CImsDetailView::classCImsDetailView);
const CRuntimeClass* CImsDetailView::GetRuntimeClass() const { return &classCImsDetailView; }

CImsDetailView::CImsDetailView() = default;
CImsDetailView::~CImsDetailView() = default;

void CImsDetailView::OnDraw(CDC*) {}
