// WindowMirror.cpp - widgets for the framework's windows, kept in step with the model.
#include "WindowMirror.h"

#include <algorithm>
#include <sstream>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>

#include "ControlMirrors.h"
#include "QtText.h"
#include "afx_menu.h"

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

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The model decides: the title bar's close button is a Cancel.
    event->ignore();
    if (m_onClose) m_onClose();
  }

 private:
  std::function<void()> m_onClose;
};

bool IsDialogKind(const CString& kind) {
  return kind == "dialog" || kind == "propertysheet" || kind == "propertypage" || kind == "sheet" || kind == "page";
}

bool StateHas(const CWnd* window, const char* word) {
  std::istringstream in(window->DescribeState().str());
  std::string w;
  while (in >> w)
    if (w == word) return true;
  return false;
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
  return parent && IsDialogKind(parent->GetKind());
}

bool WindowMirror::IsControlKind(const CString& kind) {
  static const char* const kinds[] = {"button", "defbutton", "checkbox", "radio",   "groupbox",
                                      "label",  "edit",      "combobox", "listview"};
  for (const char* k : kinds)
    if (kind == k) return true;
  return false;
}

QWidget* WindowMirror::WidgetFor(const CWnd* window) const {
  auto it = m_widgets.find(window);
  return it == m_widgets.end() ? nullptr : it->second.data();
}

CWnd* WindowMirror::WindowFor(const QWidget* widget) const {
  if (!widget) return nullptr;
  for (const auto& [window, w] : m_widgets)
    if (w.data() == widget) return const_cast<CWnd*>(window);
  return nullptr;
}

QWidget* WindowMirror::Mirror(CWnd* window, QWidget* parent) {
  if (!window) return nullptr;
  if (QWidget* existing = WidgetFor(window)) return existing;
  QWidget* widget = CreateWidget(window, parent);
  m_widgets[window] = widget;
  widget->installEventFilter(this);
  Place(window, widget);
  SyncState(window, widget);
  for (CWnd* child : window->GetChildren()) Mirror(child, widget);
  if (window->GetKind() == "splitter") SyncSplitter(window);
  SetTabOrder(window);
  if (CWnd* parent = window->GetParent()) FocusThroughView(parent);
  return widget;
}

QWidget* WindowMirror::MirrorTopLevel(CWnd* window, QWidget* parent, std::function<void()> onClose) {
  auto* top = new TopLevelWidget(parent, std::move(onClose));
  top->setWindowTitle(ToQt(window->GetWindowTextValue()));
  m_widgets[window] = top;
  top->installEventFilter(this);
  CRect r = window->GetRect();
  QSize size = IsDialogKind(window->GetKind()) ? DialogRectToPixels(r, m_units).size() : QSize(r.Width(), r.Height());
  top->setFixedSize(size.expandedTo(QSize(1, 1)));
  for (CWnd* child : window->GetChildren()) Mirror(child, top);
  SetTabOrder(window);
  return top;
}

void WindowMirror::Detach(QWidget* widget) {
  if (auto* view = dynamic_cast<ViewWidget*>(widget)) view->Detach();
  if (widget) DetachControlWidget(widget);
}

void WindowMirror::Forget(CWnd* window) {
  auto it = m_widgets.find(window);
  if (it == m_widgets.end()) return;
  QPointer<QWidget> widget = it->second;
  m_widgets.erase(it);
  if (!widget) return;
  for (auto i = m_widgets.begin(); i != m_widgets.end();) {
    if (!i->second || widget->isAncestorOf(i->second)) {
      Detach(i->second.data());
      i = m_widgets.erase(i);
    } else {
      ++i;
    }
  }
  Detach(widget.data());
  // The widget may be inside its own signal (a button that ends the dialog). Hiding it moves
  // Qt's focus; the model's windows around it may be going away too, so it is not told.
  ++m_updating;
  widget->hide();
  --m_updating;
  widget->deleteLater();
}

QWidget* WindowMirror::CreateWidget(CWnd* window, QWidget* parent) {
  const CString& kind = window->GetKind();
  QString text = ToQt(window->GetWindowTextValue());
  if (QWidget* control = CreateControlWidget(*this, window, parent)) return control;
  if (kind == "splitter") {
    auto* splitter = dynamic_cast<CSplitterWnd*>(window);
    auto* widget = new QSplitter(splitter && splitter->GetColumnCount() < 2 ? Qt::Vertical : Qt::Horizontal, parent);
    widget->setChildrenCollapsible(false);
    return widget;
  }
  if (auto* view = dynamic_cast<CView*>(window)) return new ViewWidget(view, parent);
  if (kind == "button" || kind == "defbutton") {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(kind == "defbutton");
    connect(button, &QPushButton::clicked, this, [this, button] {
      if (CWnd* w = WindowFor(button)) w->CommandParent(BN_CLICKED);
    });
    return button;
  }
  if (kind == "checkbox" || kind == "radio") {
    QAbstractButton* button = kind == "checkbox" ? static_cast<QAbstractButton*>(new QCheckBox(text, parent))
                                                 : static_cast<QAbstractButton*>(new QRadioButton(text, parent));
    button->setAutoExclusive(false);
    connect(button, &QAbstractButton::clicked, this, [this, button](bool checked) {
      CWnd* w = WindowFor(button);
      if (!w) return;
      if (w->GetKind() == "radio" && checked && w->GetParent()) {
        // The other radio buttons of its group (up to the next one that starts a group).
        const auto& siblings = w->GetParent()->GetChildren();
        auto self = std::find(siblings.begin(), siblings.end(), w);
        auto first = self;
        while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP) && (*(first - 1))->GetKind() == "radio")
          --first;
        for (auto i = first; i != siblings.end() && (*i)->GetKind() == "radio"; ++i) {
          if (i != first && ((*i)->GetStyle() & WS_GROUP)) break;
          if (*i != w)
            if (auto* other = qobject_cast<QAbstractButton*>(WidgetFor(*i))) other->setChecked(false);
        }
      }
      w->CommandParent(BN_CLICKED);
      if (CWnd* again = WindowFor(button); again && !again->DescribeState().IsEmpty())
        button->setChecked(StateHas(again, "checked"));
    });
    return button;
  }
  if (kind == "groupbox") return new QGroupBox(text, parent);
  if (kind == "label") {
    auto* label = new QLabel(WithoutAccessKeys(window->GetWindowTextValue()), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | (window->HasStyleWord("center")  ? Qt::AlignHCenter
                                        : window->HasStyleWord("right") ? Qt::AlignRight
                                                                         : Qt::AlignLeft));
    return label;
  }
  if (kind == "edit") {
    if (window->HasStyleWord("multiline")) {
      auto* edit = new QPlainTextEdit(text, parent);
      edit->setReadOnly(window->HasStyleWord("readonly"));
      connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
        CWnd* w = WindowFor(edit);
        if (!w || m_updating) return;
        ++m_updating;
        w->SetWindowText(FromQt(edit->toPlainText()));
        w->CommandParent(EN_CHANGE);
        --m_updating;
      });
      return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(window->HasStyleWord("readonly"));
    if (window->HasStyleWord("password")) edit->setEchoMode(QLineEdit::Password);
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& value) {
      CWnd* w = WindowFor(edit);
      if (!w) return;
      ++m_updating;
      w->SetWindowText(FromQt(value));
      w->CommandParent(EN_CHANGE);
      --m_updating;
    });
    return edit;
  }
  if (kind == "combobox") {
    auto* combo = new QComboBox(parent);
    combo->setEditable(!window->HasStyleWord("dropdownlist"));
    if (!text.isEmpty()) {
      if (combo->isEditable()) combo->setEditText(text);
      else combo->addItem(text);
    }
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
      if (CWnd* w = WindowFor(combo)) w->CommandParent(CBN_SELCHANGE);
    });
    return combo;
  }
  if (kind == "listview") {
    auto* list = new QTreeView(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    return list;
  }
  auto* container = new QWidget(parent);
  return container;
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
    // A combo box's template height includes its drop-down list; the field is one line.
    if (qobject_cast<QComboBox*>(widget)) pixels.setHeight(std::min(pixels.height(), widget->sizeHint().height()));
    widget->setGeometry(pixels);
    return;
  }
  CRect client;
  parent->GetClientRect(&client);
  // A window that fills its parent keeps filling it as the parent's widget resizes.
  bool fills = r.left == 0 && r.top == 0 && r.Width() == client.Width() && r.Height() == client.Height();
  widget->setProperty("imsideFills", fills);
  widget->setGeometry(fills ? parentWidget->rect() : QRect(r.left, r.top, r.Width(), r.Height()));
}

void WindowMirror::SyncState(CWnd* window, QWidget* widget) {
  if (widget->parentWidget() && WidgetFor(window->GetParent()) == widget->parentWidget())
    widget->setVisible(window->IsVisibleFlag());
  widget->setEnabled(window->IsWindowEnabled());
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    if (button->isCheckable() && !window->DescribeState().IsEmpty()) button->setChecked(StateHas(window, "checked"));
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
    if (CWnd* window = WindowFor(widget)) ModelFocus(window);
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
  if (parent->GetKind() == "splitter") SyncSplitter(parent);
  SetTabOrder(parent);
}

void WindowMirror::OnWindowChanged(CWnd* window, WindowChange what) {
  QWidget* widget = WidgetFor(window);
  if (!widget) return;
  if (SyncControlWidget(window, widget, what)) return;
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
      if (window->GetParent() && window->GetParent()->GetKind() == "splitter") {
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
