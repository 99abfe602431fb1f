// DocTemplateTest.cpp - the seven-part document string and the life of a document with its
// frame and views: opened, refused, closed.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "afx_app.h"
#include "afx_doc.h"
#include "afx_frame.h"
#include "afx_module.h"

namespace {

const char kResources[] =
    "STRING 701 \"\\nIMS Location\\nIMS Location\\nIMS Location (*.imsl)\\n.imsl\\nIMS.Location\\nIMS Location\\n\\n\\n\"\n"
    "STRING 702 \"Title only\"\n"
    "STRING 703 \"\\nName\\n\\nFilter (*.x)\\n.x\"\n";

struct Counts {
  int docs = 0, views = 0, initialUpdates = 0, opens = 0, news = 0;
};
Counts g_live;
bool g_openResult = true;

class CountedDoc : public CDocument {
 public:
  CountedDoc() { ++g_live.docs; }
  ~CountedDoc() override { --g_live.docs; }
  bool OnOpenDocument(const char* path) override {
    ++g_live.opens;
    SetTitle(path);
    return g_openResult;
  }
  bool OnNewDocument() override {
    ++g_live.news;
    return g_openResult;
  }
  static const CRuntimeClass classCountedDoc;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCountedDoc; }
};
const CRuntimeClass CountedDoc::classCountedDoc =
    MakeRuntimeClass<CountedDoc>("CountedDoc", &CDocument::classCDocument, true);

class CountedView : public CView {
 public:
  CountedView() { ++g_live.views; }
  ~CountedView() override { --g_live.views; }
  void OnInitialUpdate() override { ++g_live.initialUpdates; }
  static const CRuntimeClass classCountedView;
  const CRuntimeClass* GetRuntimeClass() const override { return &classCountedView; }
};
const CRuntimeClass CountedView::classCountedView =
    MakeRuntimeClass<CountedView>("CountedView", &CView::classCView, true);

class DocTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = AfxRegisterModule("doctemplate", &anchor, kResources, &error);
    ASSERT_NE(module, nullptr) << error;
    g_live = {};
    g_openResult = true;
  }
  void TearDown() override { AfxUnregisterModule(module); }
  CMultiDocTemplate* MakeTemplate(UINT id) {
    CModuleSwitch sw(module);
    return new CMultiDocTemplate(id, &CountedDoc::classCountedDoc, &CMDIChildWnd::classCMDIChildWnd,
                                 &CountedView::classCountedView);
  }

  char anchor = 0;
  AfxModule* module = nullptr;
  CWinApp app;
};

struct DocStringCase {
  UINT id;
  CDocTemplate::DocStringIndex index;
  bool present;
  const char* text;
};

class DocString : public DocTemplateTest, public ::testing::WithParamInterface<DocStringCase> {};

TEST_P(DocString, PartsAreSeparatedByLineFeeds) {
  const DocStringCase& c = GetParam();
  std::unique_ptr<CMultiDocTemplate> t(MakeTemplate(c.id));
  CString text("stale");
  EXPECT_EQ(t->GetDocString(text, c.index), c.present);
  EXPECT_STREQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocString,
    ::testing::Values(DocStringCase{701, CDocTemplate::windowTitle, false, ""},
                      DocStringCase{701, CDocTemplate::docName, true, "IMS Location"},
                      DocStringCase{701, CDocTemplate::fileNewName, true, "IMS Location"},
                      DocStringCase{701, CDocTemplate::filterName, true, "IMS Location (*.imsl)"},
                      DocStringCase{701, CDocTemplate::filterExt, true, ".imsl"},
                      DocStringCase{701, CDocTemplate::regFileTypeId, true, "IMS.Location"},
                      DocStringCase{701, CDocTemplate::regFileTypeName, true, "IMS Location"},
                      // A string with fewer parts: the first is the whole text, the missing are empty.
                      DocStringCase{702, CDocTemplate::windowTitle, true, "Title only"},
                      DocStringCase{702, CDocTemplate::docName, false, ""},
                      DocStringCase{703, CDocTemplate::fileNewName, false, ""},
                      DocStringCase{703, CDocTemplate::filterExt, true, ".x"},
                      DocStringCase{703, CDocTemplate::regFileTypeName, false, ""},
                      // No such string at all.
                      DocStringCase{799, CDocTemplate::docName, false, ""}));

TEST_F(DocTemplateTest, MatchesPathByTheExtensionPartIgnoringCase) {
  std::unique_ptr<CMultiDocTemplate> t(MakeTemplate(701));
  EXPECT_TRUE(t->MatchesPath("/a/b/test.imsl"));
  EXPECT_TRUE(t->MatchesPath("TEST.IMSL"));
  EXPECT_TRUE(t->MatchesPath(".imsl"));
  EXPECT_FALSE(t->MatchesPath("test.imslx"));
  EXPECT_FALSE(t->MatchesPath("imsl"));
  EXPECT_FALSE(t->MatchesPath(nullptr));
  std::unique_ptr<CMultiDocTemplate> none(MakeTemplate(702));
  EXPECT_FALSE(none->MatchesPath("x.imsl"));
}

TEST_F(DocTemplateTest, OpenCreatesFrameAndViewThenCloseTakesAllDown) {
  app.AddDocTemplate(MakeTemplate(701));
  CDocument* doc = app.OpenDocumentFile("/data/one.imsl");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(g_live.docs, 1);
  EXPECT_EQ(g_live.views, 1);
  EXPECT_EQ(g_live.initialUpdates, 1);
  EXPECT_EQ(doc->GetPathName(), "/data/one.imsl");
  ASSERT_EQ(doc->GetViewCount(), 1);
  CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetActiveView(), doc->GetView(0));
  EXPECT_TRUE(frame->IsVisibleFlag());
  EXPECT_EQ(frame->GetWindowTextValue(), "/data/one.imsl");  // the frame shows the title
  ASSERT_EQ(app.GetRecentFiles().size(), 1u);
  EXPECT_EQ(app.GetRecentFiles()[0], "/data/one.imsl");

  doc->OnCloseDocument();
  EXPECT_EQ(g_live.docs, 0);
  EXPECT_EQ(g_live.views, 0);
  EXPECT_TRUE(app.GetDocTemplates()[0]->GetDocuments().empty());
}

// The frame deletes itself while it handles WM_CLOSE; the dispatch must not touch it after.
TEST_F(DocTemplateTest, ClosingTheWindowClosesTheDocument) {
  app.AddDocTemplate(MakeTemplate(701));
  CDocument* doc = app.OpenDocumentFile("/data/one.imsl");
  ASSERT_NE(doc, nullptr);
  CFrameWnd* frame = doc->GetView(0)->GetParentFrame();
  EXPECT_EQ(frame->SendMessage(WM_CLOSE), 0);
  EXPECT_EQ(g_live.docs, 0);
  EXPECT_EQ(g_live.views, 0);
}

TEST_F(DocTemplateTest, AFailedOpenLeavesNothingBehind) {
  app.AddDocTemplate(MakeTemplate(701));
  g_openResult = false;
  EXPECT_EQ(app.OpenDocumentFile("/data/bad.imsl"), nullptr);
  EXPECT_EQ(g_live.opens, 1);
  EXPECT_EQ(g_live.docs, 0);
  EXPECT_EQ(g_live.views, 0);
  EXPECT_EQ(g_live.initialUpdates, 0);
  EXPECT_TRUE(app.GetRecentFiles().empty());
  EXPECT_TRUE(app.GetDocTemplates()[0]->GetDocuments().empty());
}

TEST_F(DocTemplateTest, WithoutAPathTheDocumentIsNewAndMayRefuse) {
  std::unique_ptr<CMultiDocTemplate> t(MakeTemplate(701));
  g_openResult = false;
  EXPECT_EQ(t->OpenDocumentFile(nullptr), nullptr);
  EXPECT_EQ(g_live.news, 1);
  EXPECT_EQ(g_live.opens, 0);
  EXPECT_EQ(g_live.docs, 0);
  EXPECT_EQ(g_live.views, 0);
}

TEST_F(DocTemplateTest, NoTemplateForTheExtensionOpensNothing) {
  app.AddDocTemplate(MakeTemplate(701));
  EXPECT_EQ(app.OpenDocumentFile("/data/one.txt"), nullptr);
  EXPECT_EQ(g_live.opens, 0);
}

}  // namespace

TEST_F(DocTemplateTest, ADestroyedViewIsNoLongerTheFramesActiveView) {
  app.AddDocTemplate(MakeTemplate(701));
  CDocument* doc = app.OpenDocumentFile("/data/one.imsl");
  ASSERT_NE(doc, nullptr);
  CView* view = doc->GetView(0);
  CFrameWnd* frame = view->GetParentFrame();
  ASSERT_EQ(frame->GetActiveView(), view);
  view->DestroyWindow();  // the view deletes itself
  EXPECT_EQ(frame->GetActiveView(), nullptr);
  frame->SetActiveView(nullptr);  // must not reach the deleted view
  doc->OnCloseDocument();          // no view is left: the frame goes on its own
  frame->DestroyWindow();
}
