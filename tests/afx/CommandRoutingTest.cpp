// CommandRoutingTest.cpp - message maps, update handlers and the routing order of commands
// through a document window (active view, its document, the frame, the application).
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_app.h"
#include "afx_doc.h"
#include "afx_frame.h"
#include "afx_menu.h"
#include "afx_module.h"

namespace {

std::vector<std::string> g_calls;

// A command target with one entry of each kind, and a derived class that overrides one.
class BaseTarget : public CCmdTarget {
 public:
  void OnA() { g_calls.push_back("base A"); }
  void OnB() { g_calls.push_back("base B"); }
  void OnUpdateA(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateC(CCmdUI* ui) { ui->Enable(TRUE); }
  void OnRange(UINT id) { g_calls.push_back("range " + std::to_string(id)); }
  static const MessageMap* ClassMessageMap() {
    static const MessageMap map(CCmdTarget::ClassMessageMap(), {
        Command(100, &BaseTarget::OnA),
        UpdateCommand(100, &BaseTarget::OnUpdateA),
        Command(101, &BaseTarget::OnB),
        UpdateCommand(102, &BaseTarget::OnUpdateC),
        CommandRange(110, 119, &BaseTarget::OnRange),
    });
    return &map;
  }
  const MessageMap* GetMessageMap() const override { return ClassMessageMap(); }
};

class DerivedTarget : public BaseTarget {
 public:
  void OnDerivedA() { g_calls.push_back("derived A"); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(BaseTarget::ClassMessageMap(), {Command(100, &DerivedTarget::OnDerivedA)});
    return &map;
  }
};

TEST(MessageMap, DerivedEntryComesFirstAndBaseEntriesStillAnswer) {
  DerivedTarget t;
  g_calls.clear();
  EXPECT_TRUE(t.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(115, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(t.OnCmdMsg(120, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"derived A", "base B", "range 115"}));
}

TEST(MessageMap, HandlerInfoOnlyTellsWithoutCalling) {
  BaseTarget t;
  g_calls.clear();
  AFX_CMDHANDLERINFO info;
  EXPECT_TRUE(t.OnCmdMsg(101, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.target, &t);
  EXPECT_TRUE(g_calls.empty());
  // A notification code other than CN_COMMAND does not reach a plain command handler.
  EXPECT_FALSE(t.OnCmdMsg(101, 7, nullptr, nullptr));
}

struct UpdateCase {
  UINT id;
  bool disableIfNoHandler;
  bool answered;      // an update handler ran
  bool enableChanged; // someone decided the state
  bool enabled;
};

class UpdateRule : public ::testing::TestWithParam<UpdateCase> {};

// "No update handler answered" is told apart from "disabled": only the caller that asks for
// it turns a missing update handler into the command handler's existence.
TEST_P(UpdateRule, AnswersAsTheHandlersSay) {
  const UpdateCase& c = GetParam();
  BaseTarget t;
  CCmdUI ui;
  ui.m_nID = c.id;
  EXPECT_EQ(ui.DoUpdate(&t, c.disableIfNoHandler), c.answered);
  EXPECT_EQ(ui.m_bEnableChanged, c.enableChanged);
  if (c.enableChanged) {
    EXPECT_EQ(ui.m_bEnabled, c.enabled);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateRule,
                         ::testing::Values(UpdateCase{100, true, true, true, false},    // handler disables
                                           UpdateCase{100, false, true, true, false},
                                           UpdateCase{101, true, false, true, true},    // command handler only
                                           UpdateCase{101, false, false, false, true},  // nobody answered
                                           UpdateCase{102, true, true, true, true},     // update handler only
                                           UpdateCase{103, true, false, true, false},   // no handler at all
                                           UpdateCase{103, false, false, false, true},
                                           UpdateCase{112, true, false, true, true}));  // range handler

// ---- routing through a document window ----

const char kResources[] = "STRING 700 \"\\nTest\\nTest\\nTest files (*.tst)\\n.tst\\nTest.Document\\nTest Document\"\n";

class RoutingApp : public CWinApp {
 public:
  void On(UINT id) { g_calls.push_back("app " + std::to_string(id)); }
  void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWinApp::ClassMessageMap(), {
        CommandRange(200, 203, &RoutingApp::On),
        UpdateCommand(206, &RoutingApp::OnUpdateDisabled),
    });
    return &map;
  }
};

class RoutingDoc : public CDocument {
 public:
  void On(UINT id) { g_calls.push_back("doc " + std::to_string(id)); }
  void OnUpdate205(CCmdUI* ui) { ui->Enable(FALSE); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDocument::ClassMessageMap(), {
        CommandRange(200, 201, &RoutingDoc::On),
        CommandRange(205, 206, &RoutingDoc::On),
        UpdateCommand(205, &RoutingDoc::OnUpdate205),
    });
    return &map;
  }
  static const CRuntimeClass classRoutingDoc;
  const CRuntimeClass* GetRuntimeClass() const override { return &classRoutingDoc; }
};
const CRuntimeClass RoutingDoc::classRoutingDoc =
    MakeRuntimeClass<RoutingDoc>("RoutingDoc", &CDocument::classCDocument, true);

class RoutingFrame : public CMDIChildWnd {
 public:
  void On(UINT id) { g_calls.push_back("frame " + std::to_string(id)); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CFrameWnd::ClassMessageMap(), {CommandRange(200, 202, &RoutingFrame::On)});
    return &map;
  }
  static const CRuntimeClass classRoutingFrame;
  const CRuntimeClass* GetRuntimeClass() const override { return &classRoutingFrame; }
};
const CRuntimeClass RoutingFrame::classRoutingFrame =
    MakeRuntimeClass<RoutingFrame>("RoutingFrame", &CMDIChildWnd::classCMDIChildWnd, true);

class RoutingView : public CView {
 public:
  void On(UINT id) { g_calls.push_back("view " + std::to_string(id)); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CView::ClassMessageMap(), {CommandRange(200, 200, &RoutingView::On)});
    return &map;
  }
  static const CRuntimeClass classRoutingView;
  const CRuntimeClass* GetRuntimeClass() const override { return &classRoutingView; }
};
const CRuntimeClass RoutingView::classRoutingView =
    MakeRuntimeClass<RoutingView>("RoutingView", &CView::classCView, true);

class RoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = AfxRegisterModule("routing", &anchor, kResources, &error);
    ASSERT_NE(module, nullptr) << error;
    main.Create("mainframe", "main", WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
    app.m_pMainWnd = &main;
    {
      CModuleSwitch sw(module);
      app.AddDocTemplate(new CMultiDocTemplate(700, &RoutingDoc::classRoutingDoc, &RoutingFrame::classRoutingFrame,
                                               &RoutingView::classRoutingView));
    }
    doc = app.OpenDocumentFile("/some/where/file.tst");
    ASSERT_NE(doc, nullptr);
    g_calls.clear();
  }
  void TearDown() override {
    if (doc) doc->OnCloseDocument();
    app.DeleteDocTemplates();
    main.DestroyWindow();
    AfxUnregisterModule(module);
  }

  char anchor = 0;
  AfxModule* module = nullptr;
  RoutingApp app;
  CMDIFrameWnd main;
  CDocument* doc = nullptr;
};

TEST_F(RoutingTest, ActiveViewThenDocumentThenFrameThenApplication) {
  for (UINT id = 200; id <= 204; ++id) main.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"view 200", "doc 201", "frame 202", "app 203"}));
}

TEST_F(RoutingTest, MenuUpdateAsksAlongTheSameRoute) {
  CMenu bar;
  bar.CreateMenu();
  auto popup = std::make_unique<CMenu>();
  popup->CreatePopupMenu();
  for (UINT id : {200u, 203u, 204u, 205u, 206u}) popup->AppendMenu(MF_STRING, id, "item");
  bar.AppendPopup(std::move(popup), "&Test");
  bar.UpdateItems(&main);
  CMenu* items = bar.GetSubMenu(0);
  auto grayed = [&](UINT id) { return (items->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  EXPECT_FALSE(grayed(200));  // the view handles it
  EXPECT_FALSE(grayed(203));  // only the application handles it
  EXPECT_TRUE(grayed(204));   // nobody handles it
  EXPECT_TRUE(grayed(205));   // the document's update rule disables it
  // Update rules are looked up on their own: the document's command handler for 206 does not
  // hide the application's disabling rule further along the route.
  EXPECT_TRUE(grayed(206));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(RoutingTest, AfterTheDocumentClosesOnlyTheApplicationAnswers) {
  doc->OnCloseDocument();
  doc = nullptr;
  for (UINT id = 200; id <= 203; ++id) main.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"app 200", "app 201", "app 202", "app 203"}));
}

}  // namespace
