// WindowLayout.cpp - the window layout kept in the profile.
// SPDX-License-Identifier: Apache-2.0
#include "WindowLayout.h"

#include <algorithm>

#include <QByteArray>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QStringList>

#include "QtText.h"
#include "afx_app.h"

namespace {
const char kSection[] = "Window";

QByteArray Read(CWinApp& app, const char* key) {
  return QByteArray::fromBase64(app.GetProfileString(kSection, key, "").str().c_str());
}
void Write(CWinApp& app, const char* key, const QByteArray& value) {
  app.WriteProfileString(kSection, key, value.toBase64().constData());
}
}  // namespace

bool RestoreWindowLayout(QMainWindow* window, CWinApp& app) {
  QByteArray geometry = Read(app, "Geometry");
  if (geometry.isEmpty() || !window->restoreGeometry(geometry)) return false;
  window->restoreState(Read(app, "State"));
  KeepOnScreen(window);
  return true;
}

void KeepOnScreen(QWidget* window) {
  const QRect frame = window->frameGeometry();
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const int x = std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
  const int y = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
  if (QPoint(x, y) != frame.topLeft()) window->move(x, y);
}

void PlaceOverParent(QWidget* window, const QWidget* over) {
  if (over) {
    const QRect parent = over->window()->frameGeometry();
    window->move(parent.center() - QPoint(window->width() / 2, window->height() / 2));
  }
  KeepOnScreen(window);
}

void SaveWindowLayout(const QMainWindow* window, CWinApp& app) {
  Write(app, "Geometry", window->saveGeometry());
  Write(app, "State", window->saveState());
}

void RememberSplitter(QSplitter* splitter, CWinApp& app) {
  QStringList saved = ToQt(app.GetProfileString(kSection, "Splitter", "")).split(QLatin1Char(','), Qt::SkipEmptyParts);
  QList<int> sizes;
  for (const QString& size : saved) sizes << size.toInt();
  // Qt keeps the proportions when the window is of another size now.
  if (sizes.size() == splitter->count() && !sizes.contains(0)) splitter->setSizes(sizes);
  QObject::connect(splitter, &QSplitter::splitterMoved, splitter, [splitter, &app] {
    QStringList now;
    for (int size : splitter->sizes()) now << QString::number(size);
    app.WriteProfileString(kSection, "Splitter", FromQt(now.join(QLatin1Char(','))));
  });
}
