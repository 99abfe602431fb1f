// DialogControls.cpp - edit, combo box and up-down widgets over the framework's controls.
// SPDX-License-Identifier: Apache-2.0
#include "DialogControls.h"

#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QToolTip>

#include "QtText.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"
#include "afx_dialog.h"

namespace {
// Qt's own "no limit" for a line edit.
constexpr int kNoLimit = 32767;

// Changes the widget makes in the model, or the model in the widget, are not sent back.
struct Guard {
  explicit Guard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
  ~Guard() { m_flag = m_old; }
  bool& m_flag;
  bool m_old;
};

// Text typed or pasted past a field's limit is refused whole, with a word at the field, rather
// than cut to the limit without a sign (a name of 10 characters must not become another name
// of 8); true when `value` was refused.
bool RefusedOverLimit(QLineEdit* field, const QString& value, int limit) {
  if (limit <= 0 || value.size() <= limit) return false;
  QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())),
                     QStringLiteral("At most %1 characters here: \"%2\" has %3.").arg(limit).arg(value).arg(value.size()),
                     field);
  return true;
}

// The up-down control whose arrow keys step the number in `buddy`, or null.
CSpinButtonCtrl* SpinOfBuddy(CWnd* buddy) {
  CWnd* parent = buddy ? buddy->GetParent() : nullptr;
  if (!parent) return nullptr;
  for (CWnd* sibling : parent->GetChildren())
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(sibling); spin && spin->GetBuddy() == buddy && spin->HasStyleWord("arrowkeys"))
      return spin;
  return nullptr;
}

// A single-line edit: what a person types goes through the edit's own rules in the model, and
// the field shows what the model kept.
class EditWidget : public QLineEdit {
 public:
  EditWidget(CEdit* edit, QWidget* parent) : QLineEdit(parent), m_edit(edit) {
    if (edit->HasStyleWord("password")) setEchoMode(QLineEdit::Password);
    SyncRules();
    SyncText();
    SyncSelection();  // a dialog may start with the text selected (Go to Line's current line)
    connect(this, &QLineEdit::textEdited, this, [this](const QString& value) { Typed(value); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { Selected(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { Selected(); });
  }
  void Detach() { m_edit = nullptr; }

  void SyncRules() {
    if (!m_edit) return;
    setReadOnly(m_edit->IsReadOnly());
    // The limit is kept in Typed, which says so; Qt's own would cut a paste silently.
    setMaxLength(kNoLimit);
  }
  void SyncText() {
    if (!m_edit || m_syncing) return;
    Guard guard(m_syncing);
    QString model = ToQt(m_edit->GetWindowTextValue());
    if (text() == model) return;
    int cursor = cursorPosition();
    setText(model);
    setCursorPosition(std::min(cursor, static_cast<int>(model.size())));
  }
  void SyncSelection() {
    if (!m_edit || m_syncing) return;
    Guard guard(m_syncing);
    int start = 0, end = 0;
    m_edit->GetSel(start, end);
    if (start == end) setCursorPosition(start);
    else setSelection(start, end - start);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Up and Down step the number of an up-down control that takes the arrow keys.
    if (m_edit && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
      if (CSpinButtonCtrl* spin = SpinOfBuddy(m_edit)) {
        spin->Step(event->key() == Qt::Key_Up ? 1 : -1);
        AfterDialogInput();
        return;
      }
    QLineEdit::keyPressEvent(event);
  }

 private:
  void Typed(const QString& value) {
    if (!m_edit || m_syncing) return;
    int cursor = cursorPosition();
    if (RefusedOverLimit(this, value, m_edit->GetLimitText())) {
      SyncText();
      return;
    }
    {
      Guard guard(m_syncing);
      m_edit->TypeOver(FromQt(value));
    }
    if (!m_edit) return;  // the change closed the dialog
    SyncText();
    // The model's caret is where the person's is.
    int length = m_edit->GetWindowTextLength();
    int caret = std::min(cursor, length);
    {
      Guard guard(m_syncing);
      setCursorPosition(caret);
      m_edit->SetSel(caret, caret);
    }
    AfterDialogInput();
  }
  void Selected() {
    if (!m_edit || m_syncing) return;
    Guard guard(m_syncing);
    if (hasSelectedText()) m_edit->SetSel(selectionStart(), selectionStart() + static_cast<int>(selectedText().size()));
    else m_edit->SetSel(cursorPosition(), cursorPosition());
  }

  CEdit* m_edit;
  bool m_syncing = false;
};

// A drop-down list, or a combo box with an edit field.
class ComboWidget : public QComboBox {
 public:
  ComboWidget(CComboBox* combo, QWidget* parent) : QComboBox(parent), m_combo(combo) {
    setEditable(combo->HasEdit());
    if (isEditable()) {
      // The model keeps the items; Enter and completion must not change them behind its back.
      setInsertPolicy(QComboBox::NoInsert);
      setCompleter(nullptr);
      connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& value) { Typed(value); });
    }
    Rebuild();
    connect(this, &QComboBox::activated, this, [this](int index) { Picked(index); });
  }
  void Detach() { m_combo = nullptr; }

  void Rebuild() {
    if (!m_combo) return;
    Guard guard(m_syncing);
    clear();
    for (int i = 0; i < m_combo->GetCount(); ++i) addItem(ToQt(m_combo->GetLBText(i)));
    SyncRules();
    SyncSelectionNow();
    SyncTextNow();
  }
  void SyncRules() {
    if (m_combo && lineEdit()) lineEdit()->setMaxLength(kNoLimit);
  }
  void SyncSelection() {
    if (!m_combo || m_syncing) return;
    Guard guard(m_syncing);
    SyncSelectionNow();
    SyncTextNow();
  }
  void SyncText() {
    if (!m_combo || m_syncing) return;
    Guard guard(m_syncing);
    SyncTextNow();
  }

 private:
  void SyncSelectionNow() {
    int selected = m_combo->GetCurSel();
    if (selected >= 0 || !isEditable()) {
      setCurrentIndex(selected);
    } else if (currentIndex() != -1) {
      // No item selected (Qt makes the first one current when items are added, so Down would
      // skip it); the edit field keeps its text and caret.
      QString text = currentText();
      int cursor = lineEdit()->cursorPosition();
      setCurrentIndex(-1);
      setEditText(text);
      lineEdit()->setCursorPosition(cursor);
    }
  }
  void SyncTextNow() {
    if (!isEditable()) return;
    QString model = ToQt(m_combo->GetWindowTextValue());
    if (currentText() == model) return;
    int cursor = lineEdit()->cursorPosition();
    setEditText(model);
    lineEdit()->setCursorPosition(std::min(cursor, static_cast<int>(model.size())));
  }
  void Picked(int index) {
    if (!m_combo || m_syncing) return;
    {
      Guard guard(m_syncing);
      m_combo->Pick(index);
    }
    SyncSelection();
    AfterDialogInput();
  }
  void Typed(const QString& value) {
    if (!m_combo || m_syncing) return;
    int cursor = lineEdit()->cursorPosition();
    if (RefusedOverLimit(lineEdit(), value, m_combo->GetLimitText())) {
      SyncText();
      return;
    }
    {
      Guard guard(m_syncing);
      m_combo->SetEditSel(0, -1);
      m_combo->Type(FromQt(value));
    }
    if (!m_combo) return;
    SyncText();
    int caret = std::min(cursor, m_combo->GetWindowTextLength());
    {
      Guard guard(m_syncing);
      lineEdit()->setCursorPosition(caret);
      m_combo->SetEditSel(caret, caret);
    }
    AfterDialogInput();
  }

  CComboBox* m_combo;
  bool m_syncing = false;
};

// An up-down control: two arrow buttons that step the model's position.
class SpinWidget : public QWidget {
 public:
  SpinWidget(CSpinButtonCtrl* spin, QWidget* parent) : QWidget(parent), m_spin(spin) {
    setFocusPolicy(Qt::NoFocus);
    m_up = MakeArrow(Qt::UpArrow, 1);
    m_down = MakeArrow(Qt::DownArrow, -1);
  }
  void Detach() { m_spin = nullptr; }
  QToolButton* Up() const { return m_up; }
  QToolButton* Down() const { return m_down; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
  }

 private:
  QToolButton* MakeArrow(Qt::ArrowType arrow, int delta) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, delta] {
      if (!m_spin) return;
      m_spin->Step(delta);
      AfterDialogInput();
    });
    return button;
  }
  CSpinButtonCtrl* m_spin;
  QToolButton* m_up;
  QToolButton* m_down;
};
}  // namespace

QWidget* CreateDialogControlWidget(CWnd* window, QWidget* parent) {
  if (auto* edit = dynamic_cast<CEdit*>(window); edit && !edit->IsMultiLine()) return new EditWidget(edit, parent);
  if (auto* combo = dynamic_cast<CComboBox*>(window)) return new ComboWidget(combo, parent);
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(window)) return new SpinWidget(spin, parent);
  return nullptr;
}

bool SyncDialogControlWidget(CWnd*, QWidget* widget, WindowChange what) {
  if (auto* edit = dynamic_cast<EditWidget*>(widget)) {
    switch (what) {
      case WindowChange::Text: edit->SyncText(); return true;
      case WindowChange::Selection: edit->SyncSelection(); return true;
      case WindowChange::Style: edit->SyncRules(); return true;
      default: return false;
    }
  }
  if (auto* combo = dynamic_cast<ComboWidget*>(widget)) {
    switch (what) {
      case WindowChange::Content: combo->Rebuild(); return true;
      case WindowChange::Selection: combo->SyncSelection(); return true;
      case WindowChange::Text: combo->SyncText(); return true;
      case WindowChange::Style: combo->SyncRules(); return true;
      default: return false;
    }
  }
  if (dynamic_cast<SpinWidget*>(widget)) return what == WindowChange::Content;
  return false;
}

void DetachDialogControlWidget(QWidget* widget) {
  if (auto* edit = dynamic_cast<EditWidget*>(widget)) edit->Detach();
  if (auto* combo = dynamic_cast<ComboWidget*>(widget)) combo->Detach();
  if (auto* spin = dynamic_cast<SpinWidget*>(widget)) spin->Detach();
}

CWnd* AlignedSpinBuddy(CWnd* spin) {
  auto* control = dynamic_cast<CSpinButtonCtrl*>(spin);
  if (!control || !(control->HasStyleWord("alignright") || control->HasStyleWord("alignleft"))) return nullptr;
  return control->GetBuddy();
}

void AlignSpinWithBuddy(CWnd* spin, int spinWidth, QRect* buddy, QRect* placed) {
  spinWidth = std::min(spinWidth, buddy->width() / 2);
  if (spin->HasStyleWord("alignleft")) {
    *placed = QRect(buddy->left(), buddy->top(), spinWidth, buddy->height());
    buddy->setLeft(buddy->left() + spinWidth);
  } else {
    *placed = QRect(buddy->right() + 1 - spinWidth, buddy->top(), spinWidth, buddy->height());
    buddy->setWidth(buddy->width() - spinWidth);
  }
}

void AfterDialogInput() { AfxIdleUpdateDialogs(); }
