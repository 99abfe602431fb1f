// DetailsDiagram.h - the hierarchy diagram beside the DBD and PSB Gen Details: which dialog
// it is, and its picture's model from what the dialog lists (a DBD's segments) or from the
// catalog (each database PCB of a PSB over its DBD's hierarchy).
#pragma once

#include <string>

#include "HierarchyLayout.h"

class CListCtrl;
class CWnd;
class HostApp;

enum class DetailsKind { None, Dbd, Psb };

// Whether `window` is a DBD or a PSB Gen Details dialog, and of which DBD or PSB.
DetailsKind DetailsKindOf(const CWnd* window, std::string* name);
// The segments a DBD Gen Details list shows, in its order.
std::vector<HierarchyNode> SegmentsOfDetailsList(CListCtrl& list);
// The title over a database PCB's tree: "PCB 3 SVCPCB: DBD CYCLEDB", or "PCB 1: DBD STOCKDB"
// for a PCB without a name.
std::string PcbTitle(int number, const std::string& pcbName, const std::string& dbd);
// The diagram of such a dialog; false with the reason when there is none to draw.
bool DiagramOfDetails(HostApp& app, CWnd* window, DiagramLayout* layout, std::string* error);
