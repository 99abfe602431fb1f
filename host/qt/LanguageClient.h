// LanguageClient.h - the source window's link to imsls, the language server other editors
// use too: the source's text goes to it as it is typed, its diagnostics and hover come back,
// so that the window and those editors agree.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QProcess;

class LanguageClient : public QObject {
 public:
  struct Diagnostic {
    int line = 0, column = 0, endLine = 0, endColumn = 0;
    bool error = true;
    QString message;
  };

  // One entry of the outline: a symbol and how deep in the hierarchy it stands.
  struct Symbol {
    QString name, detail;
    int line = 0, depth = 0;
  };

  // Starts imsls (beside this program, else on PATH); without it the client stays idle.
  explicit LanguageClient(QObject* parent);
  ~LanguageClient() override;
  bool Running() const { return m_process != nullptr; }

  void Open(const QString& path, const QString& text);
  void Change(const QString& text);
  // The hover text at a line and column, to `reply` when it comes (empty: nothing there).
  void Hover(int line, int column, std::function<void(const QString&)> reply);

  // The source's outline (the hierarchy of its statements), to `reply` when it comes.
  void Symbols(std::function<void(const std::vector<Symbol>&)> reply);

  void OnDiagnostics(std::function<void(const std::vector<Diagnostic>&)> handler) { m_onDiagnostics = std::move(handler); }

 private:
  void Send(const QJsonObject& message);
  void Request(const QString& method, const QJsonObject& params, std::function<void(const QJsonValue&)> reply);
  void Notify(const QString& method, const QJsonObject& params);
  void Read();
  void Dispatch(const QJsonObject& message);

  QProcess* m_process = nullptr;
  QByteArray m_buffer;
  QString m_uri;
  int m_version = 0;
  int m_lastId = 0;
  std::map<int, std::function<void(const QJsonValue&)>> m_pending;
  std::function<void(const std::vector<Diagnostic>&)> m_onDiagnostics;
};
