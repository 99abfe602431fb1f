// macro_source.cpp - statements held on their own, and reading whole sources and files.
// SPDX-License-Identifier: Apache-2.0
#include "macro_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "character_classes.h"
#include "background_reader.h"
#include "source_reader.h"

namespace imsrt::macro {

namespace {

// Nesting is bounded by the operand reader (kMaxNesting), so the copy may recurse.
Value ToValue(const OperandList& list, const ValueView& view) {
  Value value;
  value.isList = view.isList;
  value.quoted = view.quoted;
  if (view.isList) {
    value.items.reserve(view.count);
    for (std::size_t i = 0; i < view.count; ++i) value.items.push_back(ToValue(list, list.Item(view, i)));
  } else if (view.quoted) {
    value.text = OperandList::Unquoted(view.text);
  } else {
    value.text.assign(view.text.data(), view.text.size());
  }
  return value;
}

constexpr std::size_t kChunkSize = 1 << 20;

// Feeds the file at `path` to `reader` in chunks.
bool FeedFile(const std::string& path, std::size_t limit, SourceReader& reader,
              std::string* error) {
  const int fd = OpenSourceFile(path, limit, error);
  if (fd < 0) return false;
  std::unique_ptr<char[]> buffer(new char[kChunkSize]);
  std::size_t total = 0;
  while (true) {
    const ssize_t got = ::read(fd, buffer.get(), kChunkSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int readErrno = errno;
      ::close(fd);
      if (error) *error = "cannot read " + path + ": " + std::strerror(readErrno);
      return false;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (limit > 0 && total > limit) {
      ::close(fd);
      if (error) *error = path + " is larger than " + std::to_string(limit) + " bytes, the most a source may have";
      return false;
    }
    reader.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  reader.Finish();
  return true;
}

}  // namespace

int OpenSourceFile(const std::string& path, std::size_t limit, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    if (error) *error = "cannot read " + path + ": " + std::strerror(EISDIR);
    return -1;
  }
  if (limit > 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) > limit) {
    ::close(fd);
    if (error) {
      *error = path + " is " + std::to_string(info.st_size) + " bytes; a source may have at most " +
               std::to_string(limit) + " bytes";
    }
    return -1;
  }
  return fd;
}

const Operand* Statement::Find(std::string_view keyword) const {
  for (const Operand& operand : operands) {
    if (!operand.keyword.empty() && operand.keyword == keyword) return &operand;
  }
  return nullptr;
}

std::vector<const Operand*> Statement::Positional() const {
  std::vector<const Operand*> out;
  for (const Operand& operand : operands) {
    if (operand.keyword.empty()) out.push_back(&operand);
  }
  return out;
}

Statement ToStatement(const StatementView& view) {
  Statement statement;
  statement.line = view.line;
  statement.label.assign(view.label.data(), view.label.size());
  statement.op.assign(view.op.data(), view.op.size());
  statement.text.assign(view.text.data(), view.text.size());
  statement.ok = view.ok;
  if (view.operands != nullptr) {
    const OperandList& list = *view.operands;
    statement.operands.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      Operand operand;
      operand.keyword.resize(list[i].keyword.size());
      for (std::size_t k = 0; k < operand.keyword.size(); ++k)
        operand.keyword[k] = chars::Upper(list[i].keyword[k]);
      operand.value = ToValue(list, list[i].value);
      statement.operands.push_back(std::move(operand));
    }
  }
  return statement;
}

std::vector<Statement> ReadSource(std::string_view source, const ReadOptions& options,
                                  std::vector<Diagnostic>* diagnostics) {
  std::vector<Statement> statements;
  SourceReader reader(
      options, [&](const StatementView& view) { statements.push_back(ToStatement(view)); },
      [&](Diagnostic&& d) {
        if (diagnostics) diagnostics->push_back(std::move(d));
      });
  reader.Feed(source);
  reader.Finish();
  return statements;
}

bool ReadSourceFile(const std::string& path, const ReadOptions& options,
                    std::vector<Statement>* statements, std::vector<Diagnostic>* diagnostics,
                    std::string* error) {
  std::vector<Statement> read;
  std::vector<Diagnostic> found;
  SourceReader reader(
      options, [&](const StatementView& view) { read.push_back(ToStatement(view)); },
      [&](Diagnostic&& d) { found.push_back(std::move(d)); });
  if (!FeedFile(path, kMaxSourceFileSize, reader, error)) return false;
  *statements = std::move(read);
  if (diagnostics) diagnostics->insert(diagnostics->end(), found.begin(), found.end());
  return true;
}

bool ForEachStatementInFile(const std::string& path, const ReadOptions& options,
                            const std::function<void(const StatementView&)>& handler,
                            const std::function<void(Diagnostic&&)>& onDiagnostic,
                            std::string* error) {
  return BackgroundReader::Run(path, options, handler, onDiagnostic, error);
}

}  // namespace imsrt::macro
