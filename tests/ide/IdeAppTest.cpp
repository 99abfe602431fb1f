// IdeAppTest.cpp - the host application object as plug-ins see it: services by identifier,
// command routing to plug-in objects, the host's message box, the plug-in's template.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_frontend.h"
#include "ide_app.h"
#include "ide_fragment.h"
#include "ide_services.h"

namespace {

class CountedService : public HostBuildService {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++refs; }
  std::uint32_t Release() override { return --refs; }
  std::int32_t StartBuild(const char*) override { return 0; }
  std::int32_t StopBuild() override { return 0; }
  std::int32_t IsBuilding() override { return 1; }
  std::uint32_t refs = 1;
};

TEST(IdeApp, ServicesAreHandedOutByIdentifierWithAReference) {
  CIdeApp app;
  CountedService build;
  void* out = &build;
  EXPECT_EQ(app.QueryService(IID_HostBuildService, &out), 0);
  EXPECT_EQ(out, nullptr);
  app.SetService(IID_HostBuildService, &build);
  ASSERT_EQ(app.QueryService(IID_HostBuildService, &out), 1);
  EXPECT_EQ(out, static_cast<IUnknown*>(&build));
  EXPECT_EQ(build.refs, 2u);
  EXPECT_EQ(app.QueryService(IID_HostImsService, &out), 0);  // another identifier
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(app.QueryService(IID_HostBuildService, nullptr), 0);
  app.SetService(IID_HostBuildService, nullptr);  // withdrawn
  EXPECT_EQ(app.QueryService(IID_HostBuildService, &out), 0);
  EXPECT_EQ(build.refs, 2u);
}

std::vector<std::string> g_calls;

class Fragment : public CIdeFragment {
 public:
  explicit Fragment(std::string name) : m_name(std::move(name)) {}
  void On(UINT id) { g_calls.push_back(m_name + " " + std::to_string(id)); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CIdeFragment::ClassMessageMap(), {CommandRange(300, 302, &Fragment::On)});
    return &map;
  }
  std::string m_name;
};

class SecondFragment : public Fragment {
 public:
  using Fragment::Fragment;
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CIdeFragment::ClassMessageMap(), {CommandRange(300, 303, &Fragment::On)});
    return &map;
  }
};

class RoutingApp : public CIdeApp {
 public:
  void On302() { g_calls.push_back("app 302"); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWinApp::ClassMessageMap(), {Command(302, &RoutingApp::On302)});
    return &map;
  }
};

TEST(IdeApp, CommandsGoToTheApplicationThenFragmentsInRegistrationOrder) {
  RoutingApp app;
  Fragment first("first");
  SecondFragment second("second");
  RegisterFragment(&first);
  RegisterFragment(&second);
  ASSERT_EQ(app.GetFragments().size(), 2u);
  g_calls.clear();
  for (UINT id = 300; id <= 304; ++id) app.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first 300", "first 301", "app 302", "second 303"}));
}

TEST(IdeApp, RegisteringWithoutAnApplicationIsHarmless) {
  ASSERT_EQ(IdeGetApp(), nullptr);
  Fragment f("alone");
  RegisterFragment(&f);
  CIdeApp app;
  EXPECT_TRUE(app.GetFragments().empty());
}

TEST(IdeApp, FragmentBaseOperationsAnswerNeutrally) {
  CIdeFragment f;
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(f.GetVersionString(buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(f.OnHostServicesReady(), 1);
  EXPECT_EQ(f.OnHostNotify(), 1);
  EXPECT_EQ(f.OnHostNotifyParam(5), 1);
  EXPECT_EQ(f.OnIdle(0), 0);
}

class RecordingFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd*) override { return IDCANCEL; }
  int MessageBox(const char* text, const char* caption, UINT style) override {
    shown.push_back(std::string(caption) + "|" + text + "|" + std::to_string(style));
    return IDYES;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
  std::vector<std::string> shown;
};

TEST(IdeApp, AppMessageBoxShowsTheHostCaptionAndReturnsTheButton) {
  RecordingFrontEnd fe;
  AfxSetFrontEnd(&fe);
  EXPECT_EQ(AppMessageBox("no application", MB_OK, 0), IDYES);
  {
    CIdeApp app;
    app.m_strAppName = "My Host";
    EXPECT_EQ(AppMessageBox("Replace it?", MB_YESNO | MB_ICONQUESTION, 0), IDYES);
  }
  AfxSetFrontEnd(nullptr);
  EXPECT_EQ(fe.shown, (std::vector<std::string>{"imside|no application|0", "My Host|Replace it?|36"}));
}

struct FieldCase {
  const char* field;
  int width;
  const char* text;
};
class SpaceTerm : public ::testing::TestWithParam<FieldCase> {};
TEST_P(SpaceTerm, TakesCharactersUpToTheFirstBlankAtMostTheWidth) {
  EXPECT_EQ(StringFromSpaceTerm(GetParam().field, GetParam().width), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Cases, SpaceTerm,
                         ::testing::Values(FieldCase{"DBD1    NEXT", 8, "DBD1"}, FieldCase{"ABCDEFGHIJ", 8, "ABCDEFGH"},
                                           FieldCase{"ABCDEFGH", 8, "ABCDEFGH"}, FieldCase{"A B", 3, "A"},
                                           FieldCase{"        ", 8, ""}, FieldCase{"AB\0CD", 5, "AB"},
                                           FieldCase{"ABC", 0, ""}));

// ---- the plug-in's template: its module and its keys ----

const char kResources[] = R"(STRING 661 "\nLoc\nLoc\nLoc (*.loc)\n.loc\nLoc.Doc\nLoc"
ACCELERATORS 600
  KEY TAB 33967
  KEY DELETE 33960
END
)";

int g_nextPane = 0;

class KeyDoc : public CDocument {
 public:
  void OnNextPane() { ++g_nextPane; }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDocument::ClassMessageMap(), {Command(33967, &KeyDoc::OnNextPane)});
    return &map;
  }
  static const CRuntimeClass classKeyDoc;
  const CRuntimeClass* GetRuntimeClass() const override { return &classKeyDoc; }
};
const CRuntimeClass KeyDoc::classKeyDoc = MakeRuntimeClass<KeyDoc>("KeyDoc", &CDocument::classCDocument, true);

class KeyView : public CView {
 public:
  static const CRuntimeClass classKeyView;
  const CRuntimeClass* GetRuntimeClass() const override { return &classKeyView; }
};
const CRuntimeClass KeyView::classKeyView = MakeRuntimeClass<KeyView>("KeyView", &CView::classCView, true);

TEST(IdeTemplate, FramesGetTheAcceleratorsOfTheirModule) {
  char anchor = 0;
  char hostAnchor = 0;
  AfxModule* host = AfxRegisterModule("host", &hostAnchor, "");
  AfxModule* module = AfxRegisterModule("plugin", &anchor, kResources);
  ASSERT_NE(module, nullptr);
  {
    CIdeApp app;
    app.SetModuleRanges(module, {{1, 33950, 33999}, {2, 600, 699}});
    CIdeMultiDocTemplate* t = nullptr;
    {
      CModuleSwitch sw(module);
      t = new CIdeMultiDocTemplate(661, &KeyDoc::classKeyDoc, &CIdeChildWnd::classCIdeChildWnd, &KeyView::classKeyView,
                                   nullptr);
    }
    app.AddDocTemplate(t);
    EXPECT_EQ(t->GetModule(), module);
    // Opened while the host's module is current: the frame still finds the plug-in's keys.
    CDocument* doc = app.OpenDocumentFile("a.loc");
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
    ASSERT_NE(frame->GetAccelerators(), nullptr);
    EXPECT_EQ(frame->GetAccelerators()->size(), 2u);
    g_nextPane = 0;
    EXPECT_TRUE(frame->PreTranslateMessage(WM_KEYDOWN, VK_TAB, 0));
    EXPECT_EQ(g_nextPane, 1);
    EXPECT_FALSE(frame->PreTranslateMessage(WM_KEYDOWN, VK_TAB, 1));  // SHIFT+TAB is not bound
    EXPECT_EQ(g_nextPane, 1);
    doc->OnCloseDocument();
  }
  AfxUnregisterModule(module);
  AfxUnregisterModule(host);
}

}  // namespace
