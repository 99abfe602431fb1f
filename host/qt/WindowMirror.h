// WindowMirror.h - Qt widgets that mirror a subtree of the framework's windows: frames and
// plain windows as containers, static splitters, views painted from what their drawing
// records, and the dialog controls, kept in step through the window observers.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QFrame;
class QTabBar;

#include "DialogUnits.h"
#include "afx_frame.h"

class WindowMirror : public QObject, public IWindowObserver {
 public:
  WindowMirror();
  ~WindowMirror() override;
  WindowMirror(const WindowMirror&) = delete;
  WindowMirror& operator=(const WindowMirror&) = delete;

  // Builds the widgets of `window` and its children under `parent`; windows created later
  // below `window` join the mirror as they appear.
  QWidget* Mirror(CWnd* window, QWidget* parent);
  // A top-level window for a modal window (dialog, property sheet) at its template's size;
  // `onClose` runs when the person closes it with the title bar.
  QWidget* MirrorTopLevel(CWnd* window, QWidget* parent, std::function<void()> onClose);
  // Drops the widgets of `window` and its subtree.
  void Forget(CWnd* window);

  QWidget* WidgetFor(const CWnd* window) const;
  // The model window of a widget, also of a property sheet's top-level window.
  CWnd* WindowFor(const QWidget* widget) const;
  // The top-level window of a modal window: a property sheet's holds its tabs and its window.
  QWidget* TopLevelFor(const CWnd* window) const;
  // A property sheet's page tabs, or null.
  QTabBar* TabsFor(const CWnd* sheet) const;
  // Called when a person asks for help with the title bar's help button of `window`.
  void SetHelpRequest(std::function<void(CWnd* window)> request) { m_helpRequest = std::move(request); }

  // A still picture (a screenshot): the focus its widgets take does not go back to the model.
  void SetStill(bool still) { m_still = still; }

  BaseUnits Units() const { return m_units; }
  // Whether `window`'s rectangle is in dialog units (it is a control of a dialog).
  static bool UsesDialogUnits(const CWnd* window);

  // IWindowObserver
  void OnWindowCreated(CWnd* window) override;
  void OnWindowChanged(CWnd* window, WindowChange what) override;
  void OnWindowDestroyed(CWnd* window) override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // How one kind of window is shown: the table in WindowMirror.cpp (KindOf).
  struct WidgetKind {
    WindowKind kind;
    QWidget* (*create)(WindowMirror& mirror, CWnd* window, QWidget* parent);
    bool (*sync)(CWnd* window, QWidget* widget, WindowChange what);  // false: the mirror's own handling
    void (*detach)(QWidget* widget);                                  // the window goes away
  };
  struct Mirrored {
    QPointer<QWidget> widget;
    const WidgetKind* kind = nullptr;
  };
  static const WidgetKind& KindOf(WindowKind kind);
  static QWidget* CreateContainer(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateSplitter(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateView(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateButton(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateCheck(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateGroupBox(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateLabel(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateEdit(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateComboBox(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateSpin(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateTree(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static QWidget* CreateList(WindowMirror& mirror, CWnd* window, QWidget* parent);
  static void Detach(const Mirrored& mirrored);

  void Place(CWnd* window, QWidget* widget);
  // Sizes a dialog's label or check box for its text where there is room: see the .cpp.
  void FitToText(CWnd* window, QWidget* widget);
  void SyncState(CWnd* window, QWidget* widget);
  void SyncSplitter(CWnd* splitter);
  void SyncSheet(CWnd* sheet);
  void SetTabOrder(CWnd* parent);
  void ModelFocus(CWnd* window);
  void FocusThroughView(CWnd* window);

  std::map<const CWnd*, Mirrored> m_widgets;
  struct SheetWidgets {
    QPointer<QWidget> top;
    QPointer<QTabBar> tabs;
    QPointer<QFrame> pane;
  };
  std::map<const CWnd*, SheetWidgets> m_sheets;
  int m_tabSync = 0;  // the tabs follow the model: not a person's choice
  std::function<void(CWnd*)> m_helpRequest;
  BaseUnits m_units;
  int m_updating = 0;  // changes the mirror itself makes in the model are not mirrored back
  bool m_still = false;
  CWnd* m_resizing = nullptr;  // the window the mirror is giving its shown size
};
