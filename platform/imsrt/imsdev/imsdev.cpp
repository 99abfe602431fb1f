// imsdev.cpp - the stage 1 entries: function "IMSTRX" extracts transactions from a stage 1
// file (job 1) or imports a transaction file into location 1 (job 2). IMSDEV takes location 1
// from the environment of a started program, IMSDEVLC from its caller (the IDE).
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "ims_location.h"
#include "imstrx_block.h"
#include "stage1.h"

namespace {

using namespace imsrt::imsdev;
namespace field = imsrt::imsdev::request;

// The file name of a request field: what is between the double quotes, up to the zero byte.
std::string FieldName(const unsigned char* request, field::Field nameField) {
  const unsigned char* bytes = request + nameField.offset;
  std::size_t length = 0;
  while (length < nameField.width && bytes[length] != 0) ++length;
  std::string name(reinterpret_cast<const char*>(bytes), length);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::size_t start = name.find_first_not_of(' ');
  name = start == std::string::npos ? std::string() : name.substr(start);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  } else if (!name.empty() && name.front() == '"') {
    name = name.substr(1);  // an unclosed quote: the rest is the name
  }
  return name;
}

void SetResult(unsigned char* request, Reason reason) {
  request[field::kResult.offset] = reason == kNone ? 0 : 1;
  request[field::kResult.offset + 1] = reason;
}

// Reads a yes/no option byte: 0 or 1 (also the digits).
bool Option(unsigned char byte, bool* value) {
  if (byte == 0 || byte == '0') {
    *value = false;
    return true;
  }
  if (byte == 1 || byte == '1') {
    *value = true;
    return true;
  }
  return false;
}

// The job byte: the number, or its digit.
bool IsJob(unsigned char byte, unsigned char job) { return byte == job || byte == '0' + job; }

void RunTransactionJob(unsigned char* request, imsrt::stage1::Log& log, const std::string& locationOne) {
  using namespace imsrt::stage1;
  const unsigned char job = request[field::kJob.offset];
  std::string stage1File = FieldName(request, field::kStage1File);
  std::string transactionFile = FieldName(request, field::kTransactionFile);
  if (IsJob(job, field::kExtract)) {
    if (stage1File.empty() || transactionFile.empty()) {
      LogHeading(log, "stage 1 transaction extract");
      log.Write(std::string("  error: the request names no ") +
                (stage1File.empty() ? "stage 1 file" : "transaction file"));
      log.Write("  completed with errors");
      SetResult(request, kBadRequest);
      return;
    }
    Result result = ExtractTransactions(stage1File, transactionFile, log);
    SetResult(request, result.ok ? kNone : result.completed ? kInputErrors : kJobFailed);
    return;
  }
  if (IsJob(job, field::kImport)) {
    ImportOptions options;
    if (transactionFile.empty() ||
        !Option(request[field::kReplaceExisting.offset], &options.replaceExisting) ||
        !Option(request[field::kDeleteExisting.offset], &options.deleteExisting)) {
      LogHeading(log, "transaction import");
      log.Write(transactionFile.empty() ? "  error: the request names no transaction file"
                                        : "  error: the replace and delete bytes must be 0 or 1");
      log.Write("  completed with errors");
      SetResult(request, kBadRequest);
      return;
    }
    Result result = ImportTransactions(locationOne, transactionFile, options, log);
    SetResult(request, result.ok ? kNone : result.completed ? kInputErrors : kJobFailed);
    return;
  }
  LogHeading(log, "IMSTRX");
  log.Write("  error: unknown job " + std::to_string(job) + " (1 extract, 2 import)");
  SetResult(request, kBadRequest);
}

// One job of either entry; `locationOne` answers where an import goes.
template <class LocationOne>
void Run(const char* function, unsigned char* request, LocationOne locationOne) {
  try {
    imsrt::stage1::FileLog log(imsrt::stage1::ImsLogPath());
    if (!request) {
      imsrt::stage1::LogHeading(log, "IMSDEV");
      log.Write("  error: called without a request block");
      return;
    }
    if (!function || std::memcmp(function, kTransactionFunction, kFunctionSize) != 0) {
      std::string name = function ? std::string(function, strnlen(function, kFunctionSize)) : "(none)";
      imsrt::stage1::LogHeading(log, "IMSDEV");
      log.Write("  error: unknown function '" + name + "'");
      SetResult(request, kBadRequest);
      return;
    }
    // The log is where the job's problems go: a job whose log cannot be written reports
    // failure, not success, and one that cannot even open it is not run.
    if (!log.IsOpen()) {
      std::fprintf(stderr, "IMSDEV: cannot open the IMS log %s: %s; the job was not run\n",
                   log.Path().c_str(), log.OpenError().c_str());
      SetResult(request, kJobFailed);
      return;
    }
    RunTransactionJob(request, log, locationOne());
    if (log.Failed()) {
      std::fprintf(stderr, "IMSDEV: the IMS log %s could not be written in full\n",
                   log.Path().c_str());
      SetResult(request, kJobFailed);
    }
  } catch (const std::exception& e) {
    if (request) SetResult(request, kInternal);
    try {
      imsrt::stage1::FileLog log(imsrt::stage1::ImsLogPath());
      log.Write(std::string("  error: ") + e.what());
    } catch (...) {
    }
  } catch (...) {
    if (request) SetResult(request, kInternal);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void IMSDEV(const char* function, unsigned char* request) {
  Run(function, request, [] { return imsrt::stage1::LocationOneDirectory(); });
}

extern "C" __attribute__((visibility("default"))) void IMSDEVLC(const char* function, unsigned char* request,
                                                                const ImsLocationTexts* location) {
  Run(function, request, [location] {
    const auto first = location ? imsloc::Location::FromTexts(*location).Catalog(1) : std::nullopt;
    return first ? first->text : std::string();
  });
}
