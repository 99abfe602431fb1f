// imsdev.cpp - the stage 1 entry IMSDEV: function "IMSTRX" extracts transactions from a
// stage 1 file (job 1) or imports a transaction file into location 1 (job 2).
#include <cstring>
#include <exception>
#include <string>

#include "stage1.h"

namespace {

constexpr std::size_t kJob = 0;
constexpr std::size_t kResult = 1;
constexpr std::size_t kStage1File = 3;
constexpr std::size_t kTransactionFile = 263;
constexpr std::size_t kNameField = 260;
constexpr std::size_t kReplace = 523;
constexpr std::size_t kDelete = 524;

// Result byte 2 says why the job had errors.
enum Reason : unsigned char {
  kNone = 0,
  kInputErrors = 1,   // some statements or lines were rejected
  kJobFailed = 2,     // a file or the catalog could not be used
  kBadRequest = 3,    // unknown function or job, or a missing file name
  kInternal = 4,
};

// The file name of a request field: what is between the double quotes, up to the zero byte.
std::string FieldName(const unsigned char* field) {
  std::size_t length = 0;
  while (length < kNameField && field[length] != 0) ++length;
  std::string name(reinterpret_cast<const char*>(field), length);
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
  request[kResult] = reason == kNone ? 0 : 1;
  request[kResult + 1] = reason;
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

void RunTransactionJob(unsigned char* request, imsrt::stage1::Log& log) {
  using namespace imsrt::stage1;
  unsigned char job = request[kJob];
  std::string stage1File = FieldName(request + kStage1File);
  std::string transactionFile = FieldName(request + kTransactionFile);
  if (job == 1 || job == '1') {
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
  if (job == 2 || job == '2') {
    ImportOptions options;
    if (transactionFile.empty() || !Option(request[kReplace], &options.replaceExisting) ||
        !Option(request[kDelete], &options.deleteExisting)) {
      LogHeading(log, "transaction import");
      log.Write(transactionFile.empty() ? "  error: the request names no transaction file"
                                        : "  error: the replace and delete bytes must be 0 or 1");
      log.Write("  completed with errors");
      SetResult(request, kBadRequest);
      return;
    }
    Result result = ImportTransactions(LocationOneDirectory(), transactionFile, options, log);
    SetResult(request, result.ok ? kNone : result.completed ? kInputErrors : kJobFailed);
    return;
  }
  LogHeading(log, "IMSTRX");
  log.Write("  error: unknown job " + std::to_string(job) + " (1 extract, 2 import)");
  SetResult(request, kBadRequest);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void IMSDEV(const char* function,
                                                              unsigned char* request) {
  try {
    imsrt::stage1::FileLog log(imsrt::stage1::ImsLogPath());
    if (!request) {
      imsrt::stage1::LogHeading(log, "IMSDEV");
      log.Write("  error: called without a request block");
      return;
    }
    if (!function || std::memcmp(function, "IMSTRX  ", 8) != 0) {
      std::string name = function ? std::string(function, strnlen(function, 8)) : "(none)";
      imsrt::stage1::LogHeading(log, "IMSDEV");
      log.Write("  error: unknown function '" + name + "'");
      SetResult(request, kBadRequest);
      return;
    }
    RunTransactionJob(request, log);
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
