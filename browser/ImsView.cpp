// ImsView.cpp - the category tree of the location window.
#include "ImsView.h"

const CRuntimeClass CImsView::classCImsView = MakeRuntimeClass<CImsView>("CImsView", &CView::classCView, true);
static RuntimeClassRegistration s_regImsView(&CImsView::classCImsView);
const CRuntimeClass* CImsView::GetRuntimeClass() const { return &classCImsView; }

CImsView::CImsView() = default;
CImsView::~CImsView() = default;

void CImsView::OnDraw(CDC*) {}
