// LanguageClient.cpp - imsls over a pipe for the source window (LanguageClient.h).
// SPDX-License-Identifier: Apache-2.0
#include "LanguageClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
QString ServerProgram() {
  QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("imsls"));
  if (QFileInfo(beside).isExecutable()) return beside;
  return QStandardPaths::findExecutable(QStringLiteral("imsls"));
}
}  // namespace

LanguageClient::LanguageClient(QObject* parent) : QObject(parent) {
  QString program = ServerProgram();
  if (program.isEmpty()) return;
  m_process = new QProcess(this);
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(m_process, &QProcess::readyReadStandardOutput, this, [this] { Read(); });
  // A server that stops takes nothing with it: the window goes on without its findings.
  connect(m_process, &QProcess::finished, this, [this] {
    m_process->deleteLater();
    m_process = nullptr;
    m_pending.clear();
  });
  m_process->start(program, {QStringLiteral("--stdio")});
  Request(QStringLiteral("initialize"),
          {{QStringLiteral("processId"), static_cast<qint64>(QCoreApplication::applicationPid())},
           {QStringLiteral("capabilities"), QJsonObject()}},
          [](const QJsonValue&) {});
  Notify(QStringLiteral("initialized"), QJsonObject());
}

LanguageClient::~LanguageClient() {
  if (!m_process) return;
  disconnect(m_process, nullptr, this, nullptr);
  Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), ++m_lastId},
        {QStringLiteral("method"), QStringLiteral("shutdown")}});
  Notify(QStringLiteral("exit"), QJsonObject());
  m_process->closeWriteChannel();
  if (!m_process->waitForFinished(2000)) m_process->kill();
}

void LanguageClient::Send(const QJsonObject& message) {
  if (!m_process) return;
  QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
  m_process->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

void LanguageClient::Request(const QString& method, const QJsonObject& params,
                             std::function<void(const QJsonValue&)> reply) {
  if (!m_process) return;
  int id = ++m_lastId;
  m_pending[id] = std::move(reply);
  Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
        {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

void LanguageClient::Notify(const QString& method, const QJsonObject& params) {
  Send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method},
        {QStringLiteral("params"), params}});
}

void LanguageClient::Open(const QString& path, const QString& text) {
  m_uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
  m_version = 1;
  Notify(QStringLiteral("textDocument/didOpen"),
         {{QStringLiteral("textDocument"),
           QJsonObject{{QStringLiteral("uri"), m_uri}, {QStringLiteral("languageId"), QStringLiteral("ims")},
                       {QStringLiteral("version"), m_version}, {QStringLiteral("text"), text}}}});
}

void LanguageClient::Change(const QString& text) {
  if (m_uri.isEmpty()) return;
  Notify(QStringLiteral("textDocument/didChange"),
         {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}, {QStringLiteral("version"), ++m_version}}},
          {QStringLiteral("contentChanges"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}});
}

void LanguageClient::Hover(int line, int column, std::function<void(const QString&)> reply) {
  if (m_uri.isEmpty() || !m_process) return;
  Request(QStringLiteral("textDocument/hover"),
          {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}}},
           {QStringLiteral("position"), QJsonObject{{QStringLiteral("line"), line}, {QStringLiteral("character"), column}}}},
          [reply = std::move(reply)](const QJsonValue& result) {
            QString text = result.toObject().value(QStringLiteral("contents")).toObject().value(QStringLiteral("value")).toString();
            text.remove(QStringLiteral("**"));  // a call tip shows plain text
            reply(text);
          });
}

void LanguageClient::Symbols(std::function<void(const std::vector<Symbol>&)> reply) {
  if (m_uri.isEmpty() || !m_process) return;
  Request(QStringLiteral("textDocument/documentSymbol"),
          {{QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), m_uri}}}},
          [reply = std::move(reply)](const QJsonValue& result) {
            std::vector<Symbol> out;
            std::function<void(const QJsonArray&, int)> walk = [&](const QJsonArray& list, int depth) {
              for (const QJsonValue& v : list) {
                QJsonObject o = v.toObject();
                int line = o.value(QStringLiteral("selectionRange")).toObject().value(QStringLiteral("start")).toObject()
                               .value(QStringLiteral("line")).toInt();
                out.push_back({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("detail")).toString(),
                               line, depth});
                walk(o.value(QStringLiteral("children")).toArray(), depth + 1);
              }
            };
            walk(result.toArray(), 0);
            reply(out);
          });
}

void LanguageClient::Read() {
  m_buffer += m_process->readAllStandardOutput();
  for (;;) {
    int end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    int at = m_buffer.indexOf("Content-Length:");
    if (at < 0 || at > end) {  // not LSP's framing: dropped up to the next header
      m_buffer.remove(0, end + 4);
      continue;
    }
    bool ok = false;
    int length = m_buffer.mid(at + 15, end - at - 15).trimmed().toInt(&ok);
    if (!ok || length < 0) {
      m_buffer.remove(0, end + 4);
      continue;
    }
    if (m_buffer.size() < end + 4 + length) return;
    QJsonDocument doc = QJsonDocument::fromJson(m_buffer.mid(end + 4, length));
    m_buffer.remove(0, end + 4 + length);
    if (doc.isObject()) Dispatch(doc.object());
  }
}

void LanguageClient::Dispatch(const QJsonObject& message) {
  if (message.contains(QStringLiteral("id")) && !message.contains(QStringLiteral("method"))) {
    auto it = m_pending.find(message.value(QStringLiteral("id")).toInt());
    if (it == m_pending.end()) return;
    auto reply = std::move(it->second);
    m_pending.erase(it);
    reply(message.value(QStringLiteral("result")));
    return;
  }
  if (message.value(QStringLiteral("method")).toString() != QStringLiteral("textDocument/publishDiagnostics")) return;
  QJsonObject params = message.value(QStringLiteral("params")).toObject();
  if (params.value(QStringLiteral("uri")).toString() != m_uri || !m_onDiagnostics) return;
  std::vector<Diagnostic> list;
  for (const QJsonValue& v : params.value(QStringLiteral("diagnostics")).toArray()) {
    QJsonObject d = v.toObject();
    QJsonObject range = d.value(QStringLiteral("range")).toObject();
    QJsonObject start = range.value(QStringLiteral("start")).toObject(), end = range.value(QStringLiteral("end")).toObject();
    int severity = d.value(QStringLiteral("severity")).toInt(1);
    if (severity > 2) continue;
    list.push_back({start.value(QStringLiteral("line")).toInt(), start.value(QStringLiteral("character")).toInt(),
                    end.value(QStringLiteral("line")).toInt(), end.value(QStringLiteral("character")).toInt(), severity == 1,
                    d.value(QStringLiteral("message")).toString()});
  }
  m_onDiagnostics(list);
}
