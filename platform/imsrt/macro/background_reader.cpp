// background_reader.cpp - a reading thread handing batches of statements to the caller's.
// SPDX-License-Identifier: Apache-2.0
#include "background_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace imsrt::macro {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

// Copies `text` to the end of the batch's bytes (grown by doubling) and answers where it is.
std::uint32_t Append(std::string& bytes, std::size_t& used, std::string_view text) {
  if (used + text.size() > bytes.size()) bytes.resize(std::max(bytes.size() * 2, used + text.size() + 4096));
  std::memcpy(bytes.data() + used, text.data(), text.size());
  const auto at = static_cast<std::uint32_t>(used);
  used += text.size();
  return at;
}

}  // namespace

bool BackgroundReader::Run(const std::string& path, const ReadOptions& options,
                           const SourceReader::StatementHandler& onStatement,
                           const SourceReader::DiagnosticHandler& onDiagnostic,
                           std::string* error) {
  const int fd = OpenSourceFile(path, 0, error);
  if (fd < 0) return false;
  BackgroundReader pipe;
  std::thread reader([&] { pipe.Read(fd, path, options); });
  OperandList operands;
  std::vector<std::string> problems;
  std::string failure;
  try {
    while (true) {
      std::unique_ptr<Batch> batch = pipe.Next();
      const std::string_view bytes(batch->bytes.data(), batch->used);
      for (const Entry& e : batch->entries) {
        auto text = [&](int i) { return bytes.substr(e.at[i], e.size[i]); };
        if (e.diagnostic) {
          if (onDiagnostic)
            onDiagnostic(Diagnostic{e.line, e.severity, std::string(text(0)), std::string(text(1))});
          continue;
        }
        StatementView view;
        view.line = e.line;
        view.label = text(0);
        view.op = text(1);
        view.text = text(2);
        view.operandText = text(3);
        view.ok = e.ok;
        view.noise = e.noise;
        if (SourceReader::CompleteStatement(view, operands, problems, onDiagnostic)) onStatement(view);
      }
      const bool last = batch->last;
      failure = batch->error;
      pipe.Recycle(std::move(batch));
      if (last) break;
    }
  } catch (...) {
    pipe.Stop();
    reader.join();
    ::close(fd);
    throw;
  }
  reader.join();
  ::close(fd);
  if (!failure.empty()) {
    if (error) *error = failure;
    return false;
  }
  return true;
}

void BackgroundReader::Read(int fd, const std::string& path, const ReadOptions& options) {
  std::unique_ptr<Batch> batch;
  bool stopped = false;
  auto current = [&]() -> Batch& {
    if (!batch) batch = TakeFree();
    if (!batch) stopped = true;
    return *batch;
  };
  auto handOnIfFull = [&] {
    if (batch && batch->entries.size() >= kBatchEntries) Hand(std::move(batch));
  };
  std::string error;
  try {
    SourceReader reader(
        options,
        [&](const StatementView& s) {
          if (stopped) return;
          Batch& b = current();
          if (stopped) return;
          Entry e{false, s.ok, s.noise, Severity::Info, s.line, {}, {}};
          const std::string_view parts[4] = {s.label, s.op, s.text, s.operandText};
          for (int i = 0; i < 4; ++i) {
            e.at[i] = Append(b.bytes, b.used, parts[i]);
            e.size[i] = static_cast<std::uint32_t>(parts[i].size());
          }
          b.entries.push_back(e);
          handOnIfFull();
        },
        [&](Diagnostic&& d) {
          if (stopped) return;
          Batch& b = current();
          if (stopped) return;
          Entry e{true, false, false, d.severity, d.line, {}, {}};
          e.at[0] = Append(b.bytes, b.used, d.message);
          e.size[0] = static_cast<std::uint32_t>(d.message.size());
          e.at[1] = Append(b.bytes, b.used, d.statement);
          e.size[1] = static_cast<std::uint32_t>(d.statement.size());
          b.entries.push_back(e);
          handOnIfFull();
        },
        /*parseOperands=*/false);
    std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    while (!stopped) {
      const ssize_t got = ::read(fd, buffer.get(), kChunkSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        error = "cannot read " + path + ": " + std::strerror(errno);
        break;
      }
      if (got == 0) {
        reader.Finish();
        break;
      }
      reader.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    }
  } catch (const std::exception& e) {
    error = std::string("cannot read ") + path + ": " + e.what();
  } catch (...) {
    error = "cannot read " + path;
  }
  if (stopped) return;
  current();
  if (stopped) return;
  batch->last = true;
  batch->error = error;
  Hand(std::move(batch));
}

std::unique_ptr<BackgroundReader::Batch> BackgroundReader::TakeFree() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || inFlight_ < kBatchesAhead; });
  if (stopped_) return nullptr;
  ++inFlight_;
  if (free_.empty()) return std::make_unique<Batch>();
  std::unique_ptr<Batch> batch = std::move(free_.back());
  free_.pop_back();
  return batch;
}

void BackgroundReader::Hand(std::unique_ptr<Batch> batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  full_.push_back(std::move(batch));
  changed_.notify_all();
}

std::unique_ptr<BackgroundReader::Batch> BackgroundReader::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !full_.empty(); });
  std::unique_ptr<Batch> batch = std::move(full_.front());
  full_.pop_front();
  return batch;
}

void BackgroundReader::Recycle(std::unique_ptr<Batch> batch) {
  batch->used = 0;
  batch->entries.clear();
  batch->last = false;
  batch->error.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(std::move(batch));
  --inFlight_;
  changed_.notify_all();
}

void BackgroundReader::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

}  // namespace imsrt::macro
