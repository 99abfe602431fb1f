// transaction_file.cpp - transaction records, the lines of the transaction file, and the file.
// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "catalog_key.h"
#include "stage1.h"
#include "stage1_internal.h"
#include "transaction_file_writer.h"

namespace imsrt::stage1 {

namespace {

using namespace columns;

constexpr std::size_t kReadChunk = 1 << 20;

void PutText(char* out, Field f, const std::string& text) {
  std::memset(out + f.offset, ' ', f.width);
  std::memcpy(out + f.offset, text.data(), std::min(text.size(), f.width));
}

std::string GetText(std::string_view line, Field f) {
  std::string_view s = line.substr(f.offset, f.width);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// A name field: blank, or a name in its first columns with nothing after it.
bool CheckNameField(std::string_view line, Field f, const char* what, std::string* value,
                    std::string* message) {
  std::string_view field = line.substr(f.offset, f.width);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  if (!field.empty() && field.front() == ' ') {
    *message = std::string(what) + " must start in column " + std::to_string(f.offset + 1);
    return false;
  }
  // Upper-cased straight into the transaction; it is only kept when it is a name.
  std::string& text = *value;
  text.assign(field.data(), field.size());
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (!text.empty() && !IsImsName(text)) {
    *message = std::string(what) + " '" + text + "' is not a valid name";
    text.clear();
    return false;
  }
  return true;
}

// A number field: blank (0), or digits with blanks around them at most.
bool CheckNumberField(std::string_view line, Field f, const char* what, int* value,
                      std::string* message) {
  std::string_view s = line.substr(f.offset, f.width);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') {
      *message = std::string(what) + " in columns " + std::to_string(f.offset + 1) + "-" +
                 std::to_string(f.offset + f.width) + " is not a number: '" +
                 std::string(line.substr(f.offset, f.width)) + "'";
      return false;
    }
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

}  // namespace

bool IsImsName(std::string_view name) {
  if (name.empty() || name.size() > 8 || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    // in upper case already, and no byte outside the name characters
    if (c == 0 || kNameCharacters.upper[static_cast<unsigned char>(c)] != c) return false;
  }
  return true;
}

bool KeyedByProgram(const std::string& programType) { return imskey::KeyedByProgram(programType); }

std::string Transaction::Key() const {
  return imskey::CatalogKey(KeyedByProgram(programType) ? program : name);
}

void PutTransaction(char* out, const Transaction& t) {
  PutText(out, kType, t.programType);
  PutText(out, kName, t.name);
  PutText(out, kPsb, t.psb);
  PutText(out, kProgram, t.program);
  PutNumber(out, kLimit, t.processingLimit);
  PutNumber(out, kSpa, t.spaSize);
  PutNumber(out, kSegments, t.maxSegments);
}

std::string FormatTransactionLine(const Transaction& t) {
  std::string line(kLineWidth, ' ');
  PutTransaction(line.data(), t);
  return line;
}

bool ParseTransactionLine(std::string_view line, Transaction* t, std::string* message) {
  // Text bytes only: 0x20-0x7E. Checked eight at a time, then byte by byte for the column.
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHigh;
    const std::uint64_t del = word ^ (kOnes * 0x7F);
    const std::uint64_t is7f = (del - kOnes) & ~del & kHigh;
    if (((word & kHigh) | below20 | is7f) != 0) break;
  }
  for (; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F || c >= 0x80) {
      *message = "column " + std::to_string(i + 1) + " holds a byte that is not text";
      return false;
    }
  }
  if (line.size() > kLineWidth) {
    std::string_view rest = line.substr(kLineWidth);
    if (rest.find_first_not_of(' ') != std::string_view::npos) {
      *message = "the line is longer than " + std::to_string(kLineWidth) + " columns";
      return false;
    }
    line = line.substr(0, kLineWidth);
  }
  char columns[kLineWidth];
  std::memset(columns, ' ', kLineWidth);
  std::memcpy(columns, line.data(), std::min(line.size(), kLineWidth));
  const std::string_view padded(columns, kLineWidth);

  // Names and numbers are told apart by their columns alone. A name running on into the
  // next name's columns is two names of 8 characters only on a line whose number columns
  // are all written (as every written file has them); otherwise it is one name that is
  // too long.
  bool numbersWritten = true;
  for (std::size_t i = kLimit.offset; i < kLineWidth; ++i)
    numbersWritten = numbersWritten && padded[i] >= '0' && padded[i] <= '9';
  struct NamePair {
    Field name, next;
    const char* what;
  };
  for (const NamePair& pair : {NamePair{kName, kPsb, "transaction name"},
                               NamePair{kPsb, kProgram, "PSB name"}}) {
    const std::size_t last = pair.name.offset + pair.name.width - 1;
    if (padded[last] == ' ' || padded[pair.next.offset] == ' ' || numbersWritten) continue;
    std::size_t end = pair.next.offset;
    while (end < kLineWidth && padded[end] != ' ') ++end;
    *message = "the " + std::string(pair.what) + " '" +
               std::string(padded.substr(pair.name.offset, end - pair.name.offset)) +
               "' (from column " + std::to_string(pair.name.offset + 1) +
               ") is longer than 8 characters";
    return false;
  }
  if (padded[kProgram.offset + kProgram.width - 1] != ' ' && padded[kLimit.offset] != ' ' &&
      (padded[kLimit.offset] < '0' || padded[kLimit.offset] > '9')) {
    std::size_t end = kLimit.offset;
    while (end < kLineWidth && padded[end] != ' ') ++end;
    *message = "the program name '" +
               std::string(padded.substr(kProgram.offset, end - kProgram.offset)) +
               "' (from column " + std::to_string(kProgram.offset + 1) +
               ") is longer than 8 characters";
    return false;
  }

  Transaction out;
  if (!CheckNameField(padded, kType, "the program type", &out.programType, message)) {
    // A program type is a name too ("MPP", "BMP").
    return false;
  }
  if (out.programType.empty()) {
    *message = "the program type (columns 1-4) is blank";
    return false;
  }
  if (!CheckNameField(padded, kName, "the transaction name", &out.name, message) ||
      !CheckNameField(padded, kPsb, "the PSB name", &out.psb, message) ||
      !CheckNameField(padded, kProgram, "the program name", &out.program, message) ||
      !CheckNumberField(padded, kLimit, "the processing limit", &out.processingLimit, message) ||
      !CheckNumberField(padded, kSpa, "the SPA size", &out.spaSize, message) ||
      !CheckNumberField(padded, kSegments, "the segment number", &out.maxSegments, message)) {
    return false;
  }
  if (KeyedByProgram(out.programType) && out.program.empty()) {
    *message = "a " + out.programType + " needs a program name (columns 21-28)";
    return false;
  }
  if (!KeyedByProgram(out.programType) && out.name.empty()) {
    *message = "the transaction name (columns 5-12) is blank";
    return false;
  }
  *t = std::move(out);
  return true;
}

store::Record ToRecord(const Transaction& t) {
  store::Record record = store::BlankRecord();
  PutTransaction(reinterpret_cast<char*>(record.data()), t);
  return record;
}

Transaction FromRecord(const store::Record& record) {
  return TransactionFromLine(
      std::string_view(reinterpret_cast<const char*>(record.data()), kLineWidth));
}

Transaction TransactionFromLine(std::string_view line) {
  Transaction t;
  t.programType = GetText(line, kType);
  t.name = GetText(line, kName);
  t.psb = GetText(line, kPsb);
  t.program = GetText(line, kProgram);
  // Numbers as the catalog holds them; a damaged field reads as far as its digits go.
  auto number = [&](Field f) {
    int n = 0;
    std::string_view s = line.substr(f.offset, f.width);
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    return n;
  };
  t.processingLimit = number(kLimit);
  t.spaSize = number(kSpa);
  t.maxSegments = number(kSegments);
  return t;
}

bool ForEachTransactionLine(const std::string& path,
                            const std::function<void(TransactionFileLine&&)>& onLine,
                            const std::function<void(Problem&&)>& onProblem,
                            std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    *error = "cannot read " + path + ": " + std::strerror(EISDIR);
    return false;
  }
  // key -> line, sized once from the file's length (a line is kLineWidth columns and its end)
  const std::size_t expected =
      S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) / (kLineWidth + 1) : 0;
  NameLines seen(std::min<std::size_t>(expected, std::size_t{1} << 20));
  int number = 0;
  // The line being read: only its first columns are kept, a longer one is rejected anyway.
  std::string line;
  bool longLine = false;
  auto completeLine = [&] {
    ++number;
    std::string_view text = line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (longLine) {
      onProblem(Problem{number, true,
                        "the line is longer than " + std::to_string(kMaxLineLength) + " bytes",
                        std::string(text.substr(0, kLineWidth))});
    } else if (text.find_first_not_of(' ') != std::string_view::npos && text.front() != '*') {
      Transaction t;
      std::string message;
      if (!ParseTransactionLine(text, &t, &message)) {
        onProblem(Problem{number, true, message, std::string(text)});
      } else {
        int first = 0;
        if (!seen.Insert(KeyedByProgram(t.programType) ? t.program : t.name, 0, number,
                         &first)) {
          onProblem(Problem{number, true,
                            "the key " + TrimmedKey(t.Key()) + " is already used on line " +
                                std::to_string(first),
                            std::string(text)});
        } else {
          onLine(TransactionFileLine{number, std::move(t)});
        }
      }
    }
    line.clear();
    longLine = false;
  };
  std::unique_ptr<char[]> buffer(new char[kReadChunk]);
  bool pending = false;
  while (true) {
    const ssize_t got = ::read(fd, buffer.get(), kReadChunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int readErrno = errno;
      ::close(fd);
      *error = "cannot read " + path + ": " + std::strerror(readErrno);
      return false;
    }
    if (got == 0) break;
    std::string_view bytes(buffer.get(), static_cast<std::size_t>(got));
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
      if (line.size() + take > kMaxLineLength) {
        longLine = true;
        line.append(bytes.data(), std::min(take, kMaxLineLength - std::min(kMaxLineLength, line.size())));
      } else {
        line.append(bytes.data(), take);
      }
      pending = true;
      if (end == std::string_view::npos) break;
      completeLine();
      pending = false;
      bytes.remove_prefix(end + 1);
    }
  }
  ::close(fd);
  if (pending) completeLine();
  return true;
}

bool ReadTransactionFile(const std::string& path, std::vector<TransactionFileLine>* transactions,
                         std::vector<Problem>* problems, std::string* error) {
  return ForEachTransactionLine(
      path, [&](TransactionFileLine&& line) { transactions->push_back(std::move(line)); },
      [&](Problem&& problem) { problems->push_back(std::move(problem)); }, error);
}

bool WriteTransactionFile(const std::string& path, const std::vector<Transaction>& transactions,
                          std::string* error) {
  TransactionFileWriter writer;
  if (!writer.Open(path, error)) return false;
  char line[kLineWidth];
  for (const Transaction& t : transactions) {
    PutTransaction(line, t);
    writer.Add(line);
  }
  return writer.Commit(error);
}

std::string TrimmedKey(const std::string& key) {
  std::string k = key;
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

}  // namespace imsrt::stage1
