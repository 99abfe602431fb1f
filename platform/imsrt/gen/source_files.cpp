// source_files.cpp - generation straight from source text or files, through the macro reader.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/operands.h"

namespace imsrt::gen {

using namespace detail;

namespace {
GenResult WithReaderDiagnostics(const std::vector<Statement>& statements,
                                std::vector<Diagnostic> readerDiagnostics, const MfsDeviceSizes& devices) {
  int readerCode = 0;
  for (const auto& d : readerDiagnostics) readerCode = std::max(readerCode, static_cast<int>(d.severity));
  // A source the reader could not read at all (nothing read, with errors) is told so by
  // the reader alone.
  if (statements.empty() && readerCode >= 8) {
    GenResult result;
    result.returnCode = readerCode;
    result.diagnostics = std::move(readerDiagnostics);
    return result;
  }
  GenResult result = Generate(statements, devices);
  if (readerCode >= 8) {
    result.objects.clear();
  }
  result.returnCode = std::max(result.returnCode, readerCode);
  result.diagnostics.insert(result.diagnostics.begin(), readerDiagnostics.begin(),
                            readerDiagnostics.end());
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
  return result;
}
}  // namespace

GenResult GenerateText(std::string_view source, const macro::ReadOptions& options, const MfsDeviceSizes& devices) {
  std::vector<Diagnostic> diagnostics;
  auto statements = macro::ReadSource(source, options, &diagnostics);
  return WithReaderDiagnostics(statements, std::move(diagnostics), devices);
}

GenResult GenerateFile(const std::string& path, const macro::ReadOptions& options, const MfsDeviceSizes& devices) {
  std::vector<Statement> statements;
  std::vector<Diagnostic> diagnostics;
  std::string error;
  if (!macro::ReadSourceFile(path, options, &statements, &diagnostics, &error)) {
    GenResult result;
    Reporter(&result).Add(0, Severity::Error, "cannot read " + path + ": " + error);
    return result;
  }
  return WithReaderDiagnostics(statements, std::move(diagnostics), devices);
}

}  // namespace imsrt::gen
