// WindowLayout.cpp - the window layout kept in the profile.
#include "WindowLayout.h"

#include <QByteArray>
#include <QMainWindow>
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
  return true;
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
