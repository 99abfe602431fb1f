// transaction_file_writer.cpp - the transaction file through a private temporary file.
// SPDX-License-Identifier: Apache-2.0
#include "transaction_file_writer.h"

#include "stage1.h"

namespace imsrt::stage1 {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool TransactionFileWriter::Open(const std::string& path, std::string* error) {
  Abandon();
  path_ = path;
  std::string reason;
  if (!file_.Open(path, &reason)) {
    *error = "cannot create a temporary file in " + DirectoryOf(path) + ": " + reason;
    return false;
  }
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

void TransactionFileWriter::Add(const char* line) {
  buffer_.append(line, kLineWidth);
  buffer_ += '\n';
  if (buffer_.size() >= kBufferSize) Flush();
}

void TransactionFileWriter::Flush() {
  file_.Write(buffer_);
  buffer_.clear();
}

bool TransactionFileWriter::Commit(std::string* error) {
  if (file_.Descriptor() < 0) {
    *error = "the transaction file was not opened";
    return false;
  }
  Flush();
  std::string reason;
  if (!file_.Commit(&reason)) {
    *error = "cannot write " + path_ + ": " + reason;
    return false;
  }
  return true;
}

void TransactionFileWriter::Abandon() {
  file_.Abandon();
  buffer_.clear();
}

}  // namespace imsrt::stage1
