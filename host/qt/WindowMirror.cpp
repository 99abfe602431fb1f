// WindowMirror.cpp - widgets for the framework's windows, kept in step with the model.
// SPDX-License-Identifier: Apache-2.0
#include "WindowMirror.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWhatsThis>

#include "ControlMirrors.h"
#include "DialogControls.h"
#include "IdeWidgets.h"
#include "QtText.h"
#include "afx_ctrl_button.h"
#include "afx_menu.h"
#include "afx_propsheet.h"

namespace {
// A view: paints what the view's OnDraw records, asks for context menus.
class ViewWidget : public QWidget {
 public:
  ViewWidget(CView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
  }
  void Detach() { m_view = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_view) return;
    QPainter painter(this);
    CDC dc;
    m_view->Paint(&dc);
    for (const CDC::TextOp& op : dc.TextOps()) {
      int flags = Qt::AlignTop;
      flags |= (op.format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
      if (op.format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
      if (!(op.format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
      QRect r(op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height());
      // The model measured with fixed cells; give the real font room for the last line.
      r.setHeight(std::max(r.height(), fontMetrics().height()) + fontMetrics().height());
      painter.drawText(r, flags, ToQt(op.text));
    }
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!m_view) return;
    CPoint point(-1, -1);
    if (event->reason() != QContextMenuEvent::Keyboard) {
      CRect screen;
      m_view->GetWindowRect(&screen);
      point = CPoint(screen.left + event->pos().x(), screen.top + event->pos().y());
    }
    m_view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_view), PackPoint(point));
  }

 private:
  CView* m_view;
};

// A top-level window of a modal run (dialog, property sheet).
class TopLevelWidget : public QWidget {
 public:
  TopLevelWidget(QWidget* parent, std::function<void()> onClose)
      : QWidget(parent, Qt::Dialog), m_onClose(std::move(onClose)) {}
  // The title bar's help button asks the model for help, as Shift+F1 does.
  std::function<void()> onHelp;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::EnterWhatsThisMode) {
      QWhatsThis::leaveWhatsThisMode();
      if (onHelp) onHelp();
      return true;
    }
    return QWidget::event(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // The model decides: the title bar's close button is a Cancel.
    event->ignore();
    if (m_onClose) m_onClose();
  }

 private:
  std::function<void()> m_onClose;
};

// The check state of a check box or radio button; -1 for a window that keeps none.
int CheckOf(const CWnd* window) {
  auto* button = dynamic_cast<const CButton*>(window);
  return button ? button->GetCheck() : -1;
}

// A control's text as it is drawn: "&&" is one "&", a single "&" marks the access key.
QString DrawnText(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// The UI font is wider than the one dialog templates were drawn for: a text that does not fit
// its control is drawn condensed, so that it shows whole where the template puts the control.
void FitText(QWidget* widget) {
  QString text;
  int room = widget->width();
  auto* label = qobject_cast<QLabel*>(widget);
  if (label) {
    if (label->wordWrap()) return;
    text = label->buddy() ? DrawnText(label->text()) : label->text();
    room -= 2 * label->margin() + 2;
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    text = DrawnText(group->title());
    room -= 16;
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    text = DrawnText(button->text());
    if (qobject_cast<QPushButton*>(widget)) {
      room -= 6;
    } else {
      // Beside the indicator of a check box or radio button.
      QFont plain = widget->font();
      plain.setStretch(100);
      QFontMetrics metrics(plain);
      QFont saved = widget->font();
      widget->setFont(plain);
      room -= widget->sizeHint().width() - metrics.horizontalAdvance(text);
      widget->setFont(saved);
    }
  } else {
    return;
  }
  QFont font = widget->font();
  font.setStretch(100);
  int needed = QFontMetrics(font).horizontalAdvance(text);
  if (needed > room && room > 0) {
    font.setStretch(std::clamp(room * 100 / needed, 50, 99));
    // Glyph widths round to pixels: a condensed text is not quite in proportion.
    while (font.stretch() > 50 && QFontMetrics(font).horizontalAdvance(text) > room) font.setStretch(font.stretch() - 1);
  }
  widget->setFont(font);
}

// A label's "&" marks without a buddy to jump to are shown as plain text.
QString WithoutAccessKeys(const CString& text) { return ToQt(StripAccessKeys(text)); }
}  // namespace

WindowMirror::WindowMirror() {
  m_units = BaseUnitsForFont(QFont());
  AfxAddWindowObserver(this);
}

WindowMirror::~WindowMirror() { AfxRemoveWindowObserver(this); }

bool WindowMirror::UsesDialogUnits(const CWnd* window) {
  const CWnd* parent = window ? window->GetParent() : nullptr;
  return parent && IsDialogKind(parent->GetWindowKind());
}

QWidget* WindowMirror::WidgetFor(const CWnd* window) const {
  auto it = m_widgets.find(window);
  return it == m_widgets.end() ? nullptr : it->second.widget.data();
}

CWnd* WindowMirror::WindowFor(const QWidget* widget) const {
  if (!widget) return nullptr;
  for (const auto& [window, mirrored] : m_widgets)
    if (mirrored.widget.data() == widget) return const_cast<CWnd*>(window);
  for (const auto& [window, sheet] : m_sheets)
    if (sheet.top.data() == widget) return const_cast<CWnd*>(window);
  return nullptr;
}

QWidget* WindowMirror::TopLevelFor(const CWnd* window) const {
  auto it = m_sheets.find(window);
  if (it != m_sheets.end()) return it->second.top.data();
  return WidgetFor(window);
}

QTabBar* WindowMirror::TabsFor(const CWnd* sheet) const {
  auto it = m_sheets.find(sheet);
  return it == m_sheets.end() ? nullptr : it->second.tabs.data();
}

QWidget* WindowMirror::Mirror(CWnd* window, QWidget* parent) {
  if (!window) return nullptr;
  if (QWidget* existing = WidgetFor(window)) return existing;
  const WidgetKind& kind = KindOf(window->GetWindowKind());
  QWidget* widget = kind.create(*this, window, parent);
  m_widgets[window] = {widget, &kind};
  widget->installEventFilter(this);
  Place(window, widget);
  SyncState(window, widget);
  for (CWnd* child : window->GetChildren()) Mirror(child, widget);
  if (window->GetWindowKind() == WindowKind::Splitter) SyncSplitter(window);
  SetTabOrder(window);
  if (CWnd* parent = window->GetParent()) FocusThroughView(parent);
  return widget;
}

QWidget* WindowMirror::MirrorTopLevel(CWnd* window, QWidget* parent, std::function<void()> onClose) {
  auto* top = new TopLevelWidget(parent, std::move(onClose));
  top->setWindowTitle(ToQt(window->GetWindowTextValue()));
  if (window->HasStyleWord("contexthelp")) {
    top->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    top->onHelp = [this, window] {
      if (m_helpRequest) m_helpRequest(window);
    };
  }
  QWidget* body = top;
  if (auto* sheet = dynamic_cast<CPropertySheet*>(window)) {
    // A sheet: its pages' tabs above the model's own window, which holds the pages and buttons.
    SheetWidgets& parts = m_sheets[window];
    parts.top = top;
    body = new QWidget(top);
    parts.pane = new QFrame(body);
    parts.pane->setFrameShape(QFrame::StyledPanel);
    parts.pane->setFrameShadow(QFrame::Raised);
    parts.tabs = new QTabBar(top);
    parts.tabs->setDrawBase(false);
    parts.tabs->setFocusPolicy(Qt::NoFocus);
    QTabBar* tabs = parts.tabs;
    connect(tabs, &QTabBar::currentChanged, this, [this, sheet, tabs](int index) {
      if (m_tabSync || index < 0) return;
      // The sheet decides: a page that refuses to be left keeps the sheet on it.
      if (!sheet->SetActivePage(index)) QMetaObject::invokeMethod(tabs, [this, sheet] { SyncSheet(sheet); }, Qt::QueuedConnection);
      AfterDialogInput();
    });
  }
  m_widgets[window] = {body, &KindOf(window->GetWindowKind())};
  body->installEventFilter(this);
  if (body == top) {
    CRect r = window->GetRect();
    QSize size = IsDialogKind(window->GetWindowKind()) ? DialogRectToPixels(r, m_units).size() : QSize(r.Width(), r.Height());
    top->setFixedSize(size.expandedTo(QSize(1, 1)));
  }
  for (CWnd* child : window->GetChildren()) Mirror(child, body);
  SetTabOrder(window);
  if (body != top) SyncSheet(window);
  DecorateTopLevel(window, top);
  return top;
}

void WindowMirror::SyncSheet(CWnd* window) {
  auto* sheet = dynamic_cast<CPropertySheet*>(window);
  auto it = m_sheets.find(window);
  if (!sheet || it == m_sheets.end() || !it->second.top || !it->second.tabs) return;
  SheetWidgets& parts = it->second;
  QWidget* body = WidgetFor(window);
  if (!body) return;
  ++m_tabSync;
  // The tabs are the model's pages, in its order, with its active page.
  while (parts.tabs->count() > sheet->GetPageCount()) parts.tabs->removeTab(parts.tabs->count() - 1);
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    QString caption = ToQt(sheet->GetPage(i)->GetPageCaption());
    if (i < parts.tabs->count()) parts.tabs->setTabText(i, caption);
    else parts.tabs->addTab(caption);
  }
  parts.tabs->setCurrentIndex(sheet->GetActiveIndex());
  --m_tabSync;

  // The pane frames the largest page; the tabs sit on its top edge.
  QSize size = DialogRectToPixels(window->GetRect(), m_units).size().expandedTo(QSize(1, 1));
  int pageWidth = 0, pageHeight = 0;
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (const DialogTemplate* t = sheet->GetPage(i)->FindTemplate()) {
      pageWidth = std::max(pageWidth, t->rect.Width());
      pageHeight = std::max(pageHeight, t->rect.Height());
    }
  const int margin = 7;  // the sheet's margin around its pages, in dialog units
  const int gap = 4;     // the pane's own border around them
  int paneLeft = DialogUnitsToPixelsX(margin - gap, m_units);
  int paneRight = DialogUnitsToPixelsX(margin + pageWidth + gap, m_units);
  int paneBottom = DialogUnitsToPixelsY(margin + pageHeight + gap, m_units);
  int tabsHeight = parts.tabs->sizeHint().height();
  int top = DialogUnitsToPixelsY(gap, m_units);
  parts.tabs->setGeometry(paneLeft + 2, top, std::min(parts.tabs->sizeHint().width(), size.width() - paneLeft - 4), tabsHeight);
  body->setGeometry(0, top + tabsHeight, size.width(), size.height());
  parts.pane->setGeometry(paneLeft, 0, paneRight - paneLeft, paneBottom);
  parts.pane->lower();
  parts.top->setFixedSize(size.width(), top + tabsHeight + size.height());
}


void WindowMirror::Forget(CWnd* window) {
  auto it = m_widgets.find(window);
  if (it == m_widgets.end()) return;
  Mirrored forgotten = it->second;
  QPointer<QWidget> widget = forgotten.widget;
  m_widgets.erase(it);
  if (!widget) return;
  for (auto i = m_widgets.begin(); i != m_widgets.end();) {
    if (!i->second.widget || widget->isAncestorOf(i->second.widget)) {
      Detach(i->second);
      i = m_widgets.erase(i);
    } else {
      ++i;
    }
  }
  Detach(forgotten);
  // A sheet's window is inside the top-level window that shows its tabs.
  QPointer<QWidget> top = widget;
  if (auto sheet = m_sheets.find(window); sheet != m_sheets.end()) {
    if (sheet->second.top) top = sheet->second.top;
    m_sheets.erase(sheet);
  }
  // The widget may be inside its own signal (a button that ends the dialog). Hiding it moves
  // Qt's focus; the model's windows around it may be going away too, so it is not told.
  ++m_updating;
  top->hide();
  --m_updating;
  top->deleteLater();
}

// ---- the widget of each kind of window ----

void WindowMirror::Detach(const Mirrored& mirrored) {
  if (mirrored.widget && mirrored.kind && mirrored.kind->detach) mirrored.kind->detach(mirrored.widget.data());
}

QWidget* WindowMirror::CreateContainer(WindowMirror&, CWnd*, QWidget* parent) { return new QWidget(parent); }

QWidget* WindowMirror::CreateSplitter(WindowMirror&, CWnd* window, QWidget* parent) {
  auto* splitter = dynamic_cast<CSplitterWnd*>(window);
  auto* widget = new QSplitter(splitter && splitter->GetColumnCount() < 2 ? Qt::Vertical : Qt::Horizontal, parent);
  widget->setChildrenCollapsible(false);
  return widget;
}

QWidget* WindowMirror::CreateView(WindowMirror&, CWnd* window, QWidget* parent) {
  if (QWidget* ide = CreateIdeWidget(window, parent)) return ide;
  auto* view = dynamic_cast<CView*>(window);
  return view ? new ViewWidget(view, parent) : new QWidget(parent);
}

QWidget* WindowMirror::CreateButton(WindowMirror& mirror, CWnd* window, QWidget* parent) {
  auto* button = new QPushButton(ToQt(window->GetWindowTextValue()), parent);
  button->setAutoDefault(false);
  button->setDefault(window->GetWindowKind() == WindowKind::DefButton);
  connect(button, &QPushButton::clicked, &mirror, [&mirror, button] {
    if (CWnd* w = mirror.WindowFor(button)) w->CommandParent(BN_CLICKED);
    AfterDialogInput();
  });
  return button;
}

QWidget* WindowMirror::CreateCheck(WindowMirror& mirror, CWnd* window, QWidget* parent) {
  QString text = ToQt(window->GetWindowTextValue());
  bool radio = window->GetWindowKind() == WindowKind::Radio;
  QAbstractButton* button = radio ? static_cast<QAbstractButton*>(new QRadioButton(text, parent))
                                  : static_cast<QAbstractButton*>(new QCheckBox(text, parent));
  button->setAutoExclusive(false);
  connect(button, &QAbstractButton::clicked, &mirror, [&mirror, button](bool checked) {
    CWnd* w = mirror.WindowFor(button);
    if (!w) return;
    auto isRadio = [](const CWnd* c) { return c->GetWindowKind() == WindowKind::Radio; };
    if (isRadio(w) && checked && w->GetParent()) {
      // The other radio buttons of its group (up to the next one that starts a group).
      const auto& siblings = w->GetParent()->GetChildren();
      auto self = std::find(siblings.begin(), siblings.end(), w);
      auto first = self;
      while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP) && isRadio(*(first - 1))) --first;
      for (auto i = first; i != siblings.end() && isRadio(*i); ++i) {
        if (i != first && ((*i)->GetStyle() & WS_GROUP)) break;
        if (*i != w)
          if (auto* other = qobject_cast<QAbstractButton*>(mirror.WidgetFor(*i))) other->setChecked(false);
      }
    }
    w->CommandParent(BN_CLICKED);
    // The model decides: a button whose handler keeps its state shows that state.
    if (CWnd* again = mirror.WindowFor(button); again && CheckOf(again) >= 0) button->setChecked(CheckOf(again) == BST_CHECKED);
    AfterDialogInput();
  });
  return button;
}

QWidget* WindowMirror::CreateGroupBox(WindowMirror&, CWnd* window, QWidget* parent) {
  return new QGroupBox(ToQt(window->GetWindowTextValue()), parent);
}

QWidget* WindowMirror::CreateLabel(WindowMirror& mirror, CWnd* window, QWidget* parent) {
  auto* label = new QLabel(WithoutAccessKeys(window->GetWindowTextValue()), parent);
  // A label one line high stays on its line; a taller one wraps its words.
  CRect r = window->GetRect();
  label->setWordWrap(DialogUnitsToPixelsY(r.Height(), mirror.m_units) >= 2 * label->fontMetrics().height());
  label->setAlignment(Qt::AlignTop | (window->HasStyleWord("center")  ? Qt::AlignHCenter
                                      : window->HasStyleWord("right") ? Qt::AlignRight
                                                                       : Qt::AlignLeft));
  return label;
}

QWidget* WindowMirror::CreateEdit(WindowMirror& mirror, CWnd* window, QWidget* parent) {
  if (QWidget* control = CreateDialogControlWidget(window, parent)) return control;
  QString text = ToQt(window->GetWindowTextValue());
  if (window->HasStyleWord("multiline")) {
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(window->HasStyleWord("readonly"));
    connect(edit, &QPlainTextEdit::textChanged, &mirror, [&mirror, edit] {
      CWnd* w = mirror.WindowFor(edit);
      if (!w || mirror.m_updating) return;
      ++mirror.m_updating;
      w->SetWindowText(FromQt(edit->toPlainText()));
      w->CommandParent(EN_CHANGE);
      --mirror.m_updating;
    });
    return edit;
  }
  auto* edit = new QLineEdit(text, parent);
  edit->setReadOnly(window->HasStyleWord("readonly"));
  if (window->HasStyleWord("password")) edit->setEchoMode(QLineEdit::Password);
  connect(edit, &QLineEdit::textEdited, &mirror, [&mirror, edit](const QString& value) {
    CWnd* w = mirror.WindowFor(edit);
    if (!w) return;
    ++mirror.m_updating;
    w->SetWindowText(FromQt(value));
    w->CommandParent(EN_CHANGE);
    --mirror.m_updating;
  });
  return edit;
}

QWidget* WindowMirror::CreateComboBox(WindowMirror& mirror, CWnd* window, QWidget* parent) {
  if (QWidget* control = CreateDialogControlWidget(window, parent)) return control;
  QString text = ToQt(window->GetWindowTextValue());
  auto* combo = new QComboBox(parent);
  combo->setEditable(!window->HasStyleWord("dropdownlist"));
  if (!text.isEmpty()) {
    if (combo->isEditable()) combo->setEditText(text);
    else combo->addItem(text);
  }
  connect(combo, &QComboBox::activated, &mirror, [&mirror, combo](int) {
    if (CWnd* w = mirror.WindowFor(combo)) w->CommandParent(CBN_SELCHANGE);
  });
  return combo;
}

QWidget* WindowMirror::CreateSpin(WindowMirror&, CWnd* window, QWidget* parent) {
  if (QWidget* control = CreateDialogControlWidget(window, parent)) return control;
  return new QWidget(parent);
}

QWidget* WindowMirror::CreateTree(WindowMirror&, CWnd* window, QWidget* parent) {
  if (QWidget* control = CreateControlWidget(window, parent)) return control;
  auto* tree = new QTreeWidget(parent);
  tree->setHeaderHidden(true);
  return tree;
}

QWidget* WindowMirror::CreateList(WindowMirror&, CWnd* window, QWidget* parent) {
  if (QWidget* control = CreateControlWidget(window, parent)) return control;
  auto* list = new QTreeView(parent);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  return list;
}

namespace {
void DetachView(QWidget* widget) {
  if (auto* view = dynamic_cast<ViewWidget*>(widget)) view->Detach();
  DetachIdeWidget(widget);
}
}  // namespace

const WindowMirror::WidgetKind& WindowMirror::KindOf(WindowKind kind) {
  // How each kind of window is shown: the widget made for it, how that widget follows a change
  // of the window (false: the mirror's own handling), and what it lets go of when the window
  // goes away. Kinds without a row are plain containers.
  static const WidgetKind kKinds[] = {
      {WindowKind::Splitter, &CreateSplitter, nullptr, nullptr},
      {WindowKind::View, &CreateView, &SyncIdeWidget, &DetachView},
      {WindowKind::Button, &CreateButton, nullptr, nullptr},
      {WindowKind::DefButton, &CreateButton, nullptr, nullptr},
      {WindowKind::CheckBox, &CreateCheck, nullptr, nullptr},
      {WindowKind::Radio, &CreateCheck, nullptr, nullptr},
      {WindowKind::GroupBox, &CreateGroupBox, nullptr, nullptr},
      {WindowKind::Label, &CreateLabel, nullptr, nullptr},
      {WindowKind::Edit, &CreateEdit, &SyncDialogControlWidget, &DetachDialogControlWidget},
      {WindowKind::ComboBox, &CreateComboBox, &SyncDialogControlWidget, &DetachDialogControlWidget},
      {WindowKind::Spin, &CreateSpin, &SyncDialogControlWidget, &DetachDialogControlWidget},
      {WindowKind::TreeView, &CreateTree, &SyncControlWidget, &DetachControlWidget},
      {WindowKind::ListView, &CreateList, &SyncControlWidget, &DetachControlWidget},
  };
  static const WidgetKind kContainer = {WindowKind::Other, &CreateContainer, nullptr, nullptr};
  for (const WidgetKind& row : kKinds)
    if (row.kind == kind) return row;
  return kContainer;
}

void WindowMirror::Place(CWnd* window, QWidget* widget) {
  CWnd* parent = window->GetParent();
  QWidget* parentWidget = widget->parentWidget();
  if (!parent || !parentWidget || WidgetFor(parent) != parentWidget) return;
  CRect r = window->GetRect();
  if (auto* splitter = qobject_cast<QSplitter*>(parentWidget)) {
    // The pane's size as the model made it; the person's own sizes later go back to the model.
    bool horizontal = splitter->orientation() == Qt::Horizontal;
    widget->setProperty("imsidePaneSize", horizontal ? r.Width() : r.Height());
    if (splitter->indexOf(widget) < 0) splitter->addWidget(widget);
    return;
  }
  if (UsesDialogUnits(window)) {
    QRect pixels = DialogRectToPixels(r, m_units);
    // An up-down control at its buddy's edge takes that part of the buddy's rectangle.
    if (CWnd* buddy = AlignedSpinBuddy(window)) {
      QRect rest = DialogRectToPixels(buddy->GetRect(), m_units);
      AlignSpinWithBuddy(window, pixels.width(), &rest, &pixels);
      if (QWidget* b = WidgetFor(buddy)) b->setGeometry(rest);
    } else {
      for (CWnd* sibling : parent->GetChildren())
        if (sibling != window && AlignedSpinBuddy(sibling) == window) {
          QRect spin;
          AlignSpinWithBuddy(sibling, DialogRectToPixels(sibling->GetRect(), m_units).width(), &pixels, &spin);
        }
    }
    // A combo box's template height includes its drop-down list; the field is one line.
    if (qobject_cast<QComboBox*>(widget)) pixels.setHeight(std::min(pixels.height(), widget->sizeHint().height()));
    widget->setGeometry(pixels);
    FitToText(window, widget);
    return;
  }
  CRect client;
  parent->GetClientRect(&client);
  // A window that fills its parent keeps filling it as the parent's widget resizes.
  bool fills = r.left == 0 && r.top == 0 && r.Width() == client.Width() && r.Height() == client.Height();
  widget->setProperty("imsideFills", fills);
  widget->setGeometry(fills ? parentWidget->rect() : QRect(r.left, r.top, r.Width(), r.Height()));
}

void WindowMirror::FitToText(CWnd* window, QWidget* widget) {
  // A label or a check box whose text is wider than its template place takes the free room to
  // its right (up to the next control on its line, the end of its group box or of the dialog);
  // only what still does not fit is drawn condensed.
  auto* label = qobject_cast<QLabel*>(widget);
  auto* button = qobject_cast<QAbstractButton*>(widget);
  bool grows = (label && !label->wordWrap() && !(label->alignment() & (Qt::AlignRight | Qt::AlignHCenter))) ||
               qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
  CWnd* parent = window->GetParent();
  if (grows && parent && widget->parentWidget()) {
    QRect place = DialogRectToPixels(window->GetRect(), m_units);
    QFont plain = widget->font();
    plain.setStretch(100);
    QFont shown = widget->font();
    widget->setFont(plain);
    int needed = label ? QFontMetrics(plain).horizontalAdvance(label->buddy() ? DrawnText(label->text()) : label->text()) +
                             2 * label->margin() + 2
                       : button->sizeHint().width();
    widget->setFont(shown);
    int right = widget->parentWidget()->width() - DialogUnitsToPixelsX(2, m_units);
    for (CWnd* sibling : parent->GetChildren()) {
      if (sibling == window) continue;
      QRect other = DialogRectToPixels(sibling->GetRect(), m_units);
      // A combo box's template height includes its drop-down list.
      if (sibling->GetWindowKind() == WindowKind::ComboBox)
        other.setHeight(std::min(other.height(), DialogUnitsToPixelsY(14, m_units)));
      if (other.top() > place.bottom() || other.bottom() < place.top()) continue;
      if (other.contains(place)) right = std::min(right, other.right() - DialogUnitsToPixelsX(3, m_units));
      else if (other.left() > place.left()) right = std::min(right, other.left() - DialogUnitsToPixelsX(2, m_units));
    }
    place.setWidth(std::max(place.width(), std::min(needed, right - place.left())));
    widget->setGeometry(place);
  }
  FitText(widget);
}

void WindowMirror::SyncState(CWnd* window, QWidget* widget) {
  if (widget->parentWidget() && WidgetFor(window->GetParent()) == widget->parentWidget())
    widget->setVisible(window->IsVisibleFlag());
  widget->setEnabled(window->IsWindowEnabled());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (button->isCheckable() && CheckOf(window) >= 0) button->setChecked(CheckOf(window) == BST_CHECKED);
  }
}

void WindowMirror::SyncSplitter(CWnd* splitter) {
  auto* widget = qobject_cast<QSplitter*>(WidgetFor(splitter));
  auto* model = dynamic_cast<CSplitterWnd*>(splitter);
  if (!widget || !model) return;
  QList<int> sizes;
  for (int i = 0; i < widget->count(); ++i) sizes.push_back(widget->widget(i)->property("imsidePaneSize").toInt());
  // Qt scales the model's sizes to the splitter's own size, keeping their proportions.
  widget->setSizes(sizes);
}

void WindowMirror::SetTabOrder(CWnd* parent) {
  QWidget* previous = nullptr;
  const auto& children = parent->GetChildren();
  for (std::size_t i = 0; i < children.size(); ++i) {
    QWidget* w = WidgetFor(children[i]);
    if (!w) continue;
    if (auto* label = qobject_cast<QLabel*>(w); label && i + 1 < children.size()) {
      // A label's access key moves to the control after it, as templates are laid out.
      if (QWidget* next = WidgetFor(children[i + 1]); next && next->focusPolicy() != Qt::NoFocus) {
        label->setText(ToQt(children[i]->GetWindowTextValue()));
        label->setBuddy(next);
        if (UsesDialogUnits(children[i])) FitToText(children[i], label);
      }
    }
    if (w->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void WindowMirror::FocusThroughView(CWnd* window) {
  // A view that holds a control (the tree, the list) passes the focus on to it, so that Tab
  // goes from pane to pane.
  auto* view = dynamic_cast<ViewWidget*>(WidgetFor(window));
  if (!view) return;
  for (CWnd* child : window->GetChildren())
    if (QWidget* w = WidgetFor(child); w && w->focusPolicy() != Qt::NoFocus) {
      view->setFocusProxy(w);
      return;
    }
}

void WindowMirror::ModelFocus(CWnd* window) {
  if (m_updating) return;
  ++m_updating;
  // A control inside a view (the tree, the list) makes that view the active one.
  CView* view = nullptr;
  for (CWnd* w = window; w && !view; w = w->GetParent()) view = dynamic_cast<CView*>(w);
  if (view) {
    CFrameWnd* frame = view->GetParentFrame();
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) {
      auto* main = dynamic_cast<CMDIFrameWnd*>(child->GetParent());
      if (main && main->MDIGetActive() != child) child->MDIActivate();
    }
    if (frame && frame->GetActiveView() != view) frame->SetActiveView(view);
  }
  if (!window->HasFocus()) window->SetFocus();
  --m_updating;
}

bool WindowMirror::eventFilter(QObject* object, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return false;
  if (event->type() == QEvent::FocusIn) {
    if (CWnd* window = WindowFor(widget); window && !m_still) ModelFocus(window);
  } else if (event->type() == QEvent::Resize) {
    CWnd* window = WindowFor(widget);
    if (!window) return false;
    for (CWnd* child : window->GetChildren())
      if (QWidget* c = WidgetFor(child); c && c->property("imsideFills").toBool()) c->setGeometry(widget->rect());
    // The model lays out and draws for the size the person sees.
    bool root = !widget->parentWidget() || WidgetFor(window->GetParent()) != widget->parentWidget();
    QPoint pos = root ? QPoint() : widget->pos();
    CRect shown(pos.x(), pos.y(), pos.x() + widget->width(), pos.y() + widget->height());
    if (!UsesDialogUnits(window) && window != m_resizing && window->GetRect() != shown &&
        (!root || dynamic_cast<CMDIChildWnd*>(window))) {
      // The model's own layout of the children (a view sizing its control) is mirrored.
      CWnd* outer = m_resizing;
      m_resizing = window;
      window->MoveWindow(shown, true);
      m_resizing = outer;
    }
  }
  return false;
}

void WindowMirror::OnWindowCreated(CWnd* window) {
  CWnd* parent = window->GetParent();
  QWidget* parentWidget = WidgetFor(parent);
  if (!parentWidget) return;
  Mirror(window, parentWidget);
  if (parent->GetWindowKind() == WindowKind::Splitter) SyncSplitter(parent);
  SetTabOrder(parent);
}

void WindowMirror::OnWindowChanged(CWnd* window, WindowChange what) {
  auto it = m_widgets.find(window);
  QWidget* widget = it == m_widgets.end() ? nullptr : it->second.widget.data();
  if (!widget) return;
  if (it->second.kind->sync && it->second.kind->sync(window, widget, what)) return;
  if (m_sheets.count(window)) {
    // A sheet's title, active page and size show on its top-level window and tabs.
    if (what == WindowChange::Text) {
      if (QWidget* top = TopLevelFor(window)) top->setWindowTitle(ToQt(window->GetWindowTextValue()));
    } else if (what == WindowChange::Selection || what == WindowChange::Rect) {
      SyncSheet(window);
    }
    if (what != WindowChange::Focus) return;
  }
  QString text = ToQt(window->GetWindowTextValue());
  switch (what) {
    case WindowChange::Text:
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
      else if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(label->buddy() ? text : WithoutAccessKeys(window->GetWindowTextValue()));
      else if (auto* edit = qobject_cast<QLineEdit*>(widget)) { if (edit->text() != text) edit->setText(text); }
      else if (auto* multi = qobject_cast<QPlainTextEdit*>(widget)) { if (!m_updating && multi->toPlainText() != text) multi->setPlainText(text); }
      else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text);
      else if (auto* combo = qobject_cast<QComboBox*>(widget)) { if (combo->isEditable()) combo->setEditText(text); }
      else widget->setWindowTitle(text);
      if (UsesDialogUnits(window)) FitToText(window, widget);
      break;
    case WindowChange::Visible:
    case WindowChange::Enabled:
    case WindowChange::Check:
    case WindowChange::Selection:
    case WindowChange::Style:
      SyncState(window, widget);
      widget->update();
      break;
    case WindowChange::Focus:
      if (!m_updating && window->HasFocus() && !widget->hasFocus()) {
        ++m_updating;
        widget->setFocus(Qt::OtherFocusReason);
        --m_updating;
      }
      break;
    case WindowChange::Rect:
      if (window == m_resizing) break;
      if (window->GetParent() && window->GetParent()->GetWindowKind() == WindowKind::Splitter) {
        Place(window, widget);
        SyncSplitter(window->GetParent());
      } else if (!widget->property("imsideFills").toBool() && widget->parentWidget() &&
               WidgetFor(window->GetParent()) == widget->parentWidget())
        Place(window, widget);
      break;
    case WindowChange::Content:
    case WindowChange::Paint:
    case WindowChange::Active:
      widget->update();
      break;
  }
}

void WindowMirror::OnWindowDestroyed(CWnd* window) { Forget(window); }
