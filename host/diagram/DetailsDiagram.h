// DetailsDiagram.h - the hierarchy diagram beside the DBD and PSB Gen Details: which dialog
// it is, and its picture's model from the plug-in's typed hierarchy (a DBD's segments; each
// database PCB of a PSB over its DBD's hierarchy).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "HierarchyLayout.h"
#include "HierarchySource.h"

class CWnd;
class HostApp;

// Whether `window` is a DBD or a PSB Gen Details dialog, and of which DBD or PSB (as the
// plug-in that made it says).
DetailsKind DetailsKindOf(const CWnd* window, std::string* name);
// The title over a database PCB's tree: "PCB 3 SVCPCB: DBD CYCLEDB", or "PCB 1: DBD STOCKDB"
// for a PCB without a name; a terminal PCB's "PCB 1 PRTPCB: TP, LTERM WSHPPRT" ("TP" alone for
// one whose destination the program sets), a GSAM PCB's "PCB 4 LOGPCB: GSAM, DBD LOGDB,
// PROCOPT LS".
std::string PcbTitle(int number, const std::string& pcbName, const std::string& target,
                     ImsPcbType type = IMS_PCB_DATABASE, const std::string& procopt = "");
// The diagram of such a dialog; false with the reason when there is none to draw.
bool DiagramOfDetails(HostApp& app, CWnd* window, DiagramLayout* layout, std::string* error);
