// DiagramSteps.cpp - the hierarchy diagram in scripts:
//   show diagram            "diagram: NAME, N boxes, WxH", a "title:" line per PCB of a PSB,
//                           and "box: NAME level L at X,Y under PARENT | length ... | key ..."
//   diagram export FILE     the picture the window shows, as .png, .svg or .pdf (drawn by the
//                           desktop window's module on Qt's offscreen platform)
// SPDX-License-Identifier: Apache-2.0
#include "DiagramSteps.h"

#include "DesktopModule.h"
#include "DetailsDiagram.h"
#include "ScriptRunner.h"

namespace {
using W = const std::vector<std::string>&;

CWnd* Details(ScriptRunner& r) {
  CWnd* modal = r.ModalWindow();
  if (!modal || DetailsKindOf(modal, nullptr) == DetailsKind::None) r.Fail(2, "no DBD or PSB Gen Details is showing");
  return modal;
}

void ShowDiagram(ScriptRunner& r, W) {
  DiagramLayout layout;
  std::string error;
  if (!DiagramOfDetails(r.App(), Details(r), &layout, &error)) {
    r.Out().Line("diagram: none: " + error);
    return;
  }
  r.Out().Line(DescribeLayout(layout));
}

void ExportDiagram(ScriptRunner& r, W w) {
  CWnd* modal = Details(r);
  std::string error;
  DesktopModule* desktop = DesktopModule::Get(&error);
  if (!desktop) r.Fail(2, "diagrams are drawn by the desktop window: " + error);
  if (!desktop->ExportDiagram(r.App(), modal, w[2], &error)) r.Fail(2, error);
  r.Out().Line("diagram: written to " + w[2]);
}
}  // namespace

const ScriptStepTable& DiagramSteps() {
  static const ScriptStepTable steps = {
      {"show", "diagram", 1, 1, "show diagram", kStepModal | kStepPlugins, &ShowDiagram},
      {"diagram", "export", 2, 2, "diagram export FILE.png|FILE.svg|FILE.pdf", kStepModal | kStepPlugins, &ExportDiagram},
  };
  return steps;
}
