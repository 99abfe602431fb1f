// DiagramSteps.cpp - the hierarchy diagram in scripts:
//   show diagram            "diagram: NAME, N boxes, WxH", a "title:" line per PCB of a PSB,
//                           and "box: NAME level L at X,Y under PARENT | length ... | key ..."
//   diagram export FILE     the picture the window shows, as .png, .svg or .pdf (drawn by the
//                           desktop window's module on Qt's offscreen platform)
#include "DiagramSteps.h"

#include "DesktopModule.h"
#include "DetailsDiagram.h"
#include "ScriptRunner.h"

namespace {
bool ExportStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w.size() != 3 || w[1] != "export") r.Fail(2, "diagram export FILE.png|FILE.svg|FILE.pdf");
  CWnd* modal = r.ModalWindow();
  if (!modal || DetailsKindOf(modal, nullptr) == DetailsKind::None) r.Fail(2, "no DBD or PSB Gen Details is showing");
  std::string error;
  DesktopModule* desktop = DesktopModule::Get(&error);
  if (!desktop) r.Fail(2, "diagrams are drawn by the desktop window: " + error);
  if (!desktop->ExportDiagram(r.App(), modal, w[2], &error)) r.Fail(2, error);
  r.Out().Line("diagram: written to " + w[2]);
  return true;
}

bool DiagramStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w[0] == "diagram") return ExportStep(r, w);
  if (w[0] != "show" || w.size() != 2 || w[1] != "diagram") return false;
  CWnd* modal = r.ModalWindow();
  if (!modal || DetailsKindOf(modal, nullptr) == DetailsKind::None) r.Fail(2, "no DBD or PSB Gen Details is showing");
  DiagramLayout layout;
  std::string error;
  if (!DiagramOfDetails(r.App(), modal, &layout, &error)) {
    r.Out().Line("diagram: none: " + error);
    return true;
  }
  r.Out().Line(DescribeLayout(layout));
  return true;
}
}  // namespace

void RegisterDiagramSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&DiagramStep);
}
