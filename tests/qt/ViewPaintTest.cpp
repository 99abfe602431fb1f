// ViewPaintTest.cpp - a view is painted from what its OnDraw records, at the size the person sees.
// SPDX-License-Identifier: Apache-2.0
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QSplitter>

#include "DesktopWindow.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"

namespace {
// A view that draws one centred, word-broken text over its whole client area, as an empty
// list view does.
class CenteredTextView : public CView {
 public:
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText("This view is intentionally empty", &client, DT_CENTER | DT_WORDBREAK);
  }
};

QRect InkBounds(const QImage& image) {
  QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}
}  // namespace

TEST(ViewPaint, TheRecordedTextIsPaintedCentredAtTheShownSize) {
  UseUiFontMetrics();
  CWnd frame;
  frame.Create("frame", "Location", WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
  auto* view = new CenteredTextView;  // deletes itself when destroyed
  ASSERT_TRUE(view->Create("view", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &frame, AFX_IDW_PANE_FIRST));

  WindowMirror mirror;
  std::unique_ptr<QWidget> top(mirror.Mirror(&frame, nullptr));
  top->resize(420, 200);
  top->show();
  SpinEvents();
  QWidget* pane = mirror.WidgetFor(view);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->size(), QSize(420, 200)) << "a view that fills its frame keeps filling it";
  EXPECT_EQ(view->GetRect().Width(), 420) << "the model draws for the shown size";

  QImage image = pane->grab().toImage();
  QRect ink = InkBounds(image);
  ASSERT_FALSE(ink.isEmpty());
  int leftMargin = ink.left();
  int rightMargin = image.width() - 1 - ink.right();
  EXPECT_NEAR(leftMargin, rightMargin, 4);
  EXPECT_LT(ink.top(), 30);
  view->DestroyWindow();
  SpinEvents();
}
