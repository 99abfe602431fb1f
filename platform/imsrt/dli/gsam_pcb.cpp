// gsam_pcb.cpp - GSAM calls over sequential files.
//
// IBM, "IMS Application Programming: Processing GSAM databases" and "DL/I status codes": GSAM
// takes OPEN (I/O area INP, OUT, OUTA or OUTM; without it the first call opens the data set
// for the PCB's processing options), CLSE, GN (the next record), GU (the record an RSA gave)
// and ISRT (a record at the end); GN and ISRT return the record's RSA, in the PCB's key
// feedback area and in the RSA parameter when there is one; GU needs it (AH without).
// PROCOPT G or GS reads, L or LS writes (AM for the other calls, and in a message region);
// GB at the end of the data set, which is closed (the next call starts again); AF a variable
// record whose LL does not fit the DBD; AI the data set cannot be opened; AO it cannot be
// read or written; IX a record ISRT gives that the DBD does not allow. F records are RECORD=
// bytes, V records start with their 2-byte LL (it counts itself), U records take their length
// from the 4 bytes after the RSA in the PCB.
//
// In the file a V record is its LL and data as the program holds them, a U record a 4-byte
// length and the data, an F record its bytes (a line end after each is read over when the
// file has them). Inserts are written at once: a roll back does not take them back.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/gsam_pcb.h"
#include "private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/dli/pcb_layout.h"
#include "platform/imsrt/store/record_layout.h"

namespace imsrt::dli {

namespace {

namespace mask = pcb;
constexpr std::size_t kRsa = 36;

std::string Key8(std::string name) {
  name.resize(8, ' ');
  return name;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<GsamDescription> GsamDescription::FromCatalog(store::Location& location, const std::string& name,
                                                            std::string* error) {
  store::Record member;
  std::vector<store::Record> objects;
  if (!db::ReadGeneration(location, store::File::DbdGens, "DBD", name, &member, &objects, error)) return std::nullopt;
  namespace m = store::layout::dbd_member;
  if (store::layout::Text(member, m::kAccess) != "GSAM") {
    *error = "DBD " + name + " is no GSAM DBD";
    return std::nullopt;
  }
  GsamDescription d;
  d.name = name;
  d.input = store::layout::Text(member, m::kDataset1);
  d.output = store::layout::Text(member, m::kDataset2);
  if (d.output.empty()) d.output = d.input;
  const std::string format = store::layout::Text(member, m::kRecordFormat);
  d.format = format.empty() ? 'V' : format[0];
  d.longest = static_cast<std::size_t>(store::layout::Number(member, m::kRecordLength));
  d.shortest = static_cast<std::size_t>(store::layout::Number(member, m::kRecordMinimum));
  if (d.input.empty() || d.longest == 0) {
    *error = "GSAM DBD " + name + " has no DATASET statement with DD1= (add it and generate the DBD again)";
    return std::nullopt;
  }
  store::Error storeError;
  if (auto entry = location.Get(store::File::Databases, Key8(name), &storeError))
    d.largeFormat = store::layout::Letter(*entry, store::layout::database::kFormat) == '8';
  return d;
}

GsamPcb::GsamPcb(const PcbDefinition& definition, GsamDescription dbd, unsigned char* maskBytes, bool messageRegion)
    : m_definition(definition), m_dbd(std::move(dbd)), m_mask(maskBytes), m_messageRegion(messageRegion) {
  std::memset(m_mask, ' ', MaskSize(m_dbd.largeFormat));
  mask::PutText(m_mask, 0, 8, m_dbd.name);
  mask::PutText(m_mask, 12, 4, m_definition.procopt);
  mask::PutFullword(m_mask, 28, static_cast<std::uint32_t>(RsaSize() + 4));
  mask::PutFullword(m_mask, 32, 0);
  std::memset(m_mask + kRsa, 0, RsaSize() + 4);
}

GsamPcb::~GsamPcb() { Close(); }

void GsamPcb::Close() {
  if (m_input) std::fclose(m_input);
  if (m_outputFd >= 0) close(m_outputFd);
  m_input = nullptr;
  m_outputFd = -1;
  m_next = 0;
}

std::string GsamPcb::DataSetPath(const std::string& dd) {
  const char* path = std::getenv(("DD_" + dd).c_str());
  return path ? path : "";
}

std::string GsamPcb::Open(bool output, bool truncate) {
  Close();
  const std::string dd = output ? m_dbd.output : m_dbd.input;
  const std::string path = DataSetPath(dd);
  if (path.empty()) {
    m_problem = "GSAM " + m_dbd.name + ": DD " + dd + " names no data set (imsrun --dd " + dd + "=FILE)";
    return "AI";
  }
  if (output) {
    std::string reason;
    m_outputFd = fileio::OpenOutputFile(path, truncate, &reason);
    if (m_outputFd < 0 && !reason.empty()) {
      m_problem = "GSAM " + m_dbd.name + ": DD " + dd + " (" + path + ") cannot be opened: " + reason;
      return "AI";
    }
    struct stat info {};
    if (m_outputFd >= 0 && fstat(m_outputFd, &info) == 0) m_next = static_cast<unsigned long long>(info.st_size);
  } else {
    m_input = std::fopen(path.c_str(), "rb");
    if (m_input && m_dbd.format == 'F') {
      // A line end after the first record: the file has one after each.
      std::vector<unsigned char> first(m_dbd.longest + 1);
      m_lineEnds = std::fread(first.data(), 1, first.size(), m_input) == first.size() &&
                   (first.back() == '\n' || first.back() == '\r');
      std::rewind(m_input);
    }
  }
  if (!m_input && m_outputFd < 0) {
    m_problem = "GSAM " + m_dbd.name + ": DD " + dd + " (" + path + ") cannot be opened: " + std::strerror(errno);
    return "AI";
  }
  return "  ";
}

void GsamPcb::PutRsa(unsigned long long offset, const std::vector<const unsigned char*>& arguments) {
  // The RSA: the record's place in the file, plus one so that no RSA is zero.
  unsigned char rsa[12] = {};
  const unsigned long long value = offset + 1;
  for (int i = 0; i < 8; ++i) rsa[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
  std::memcpy(m_mask + kRsa, rsa, RsaSize());
  if (!arguments.empty() && arguments[0]) std::memcpy(const_cast<unsigned char*>(arguments[0]), rsa, RsaSize());
}

std::string GsamPcb::Call(Function function, unsigned char* io, const std::vector<const unsigned char*>& arguments) {
  m_problem.clear();
  std::string status;
  const bool reads = m_definition.procopt.find('G') != std::string::npos;
  const bool writes = m_definition.procopt.find('L') != std::string::npos;
  if (m_messageRegion) {
    status = "AM";
  } else if (function == Function::OPEN) {
    const std::string how = io ? std::string(reinterpret_cast<const char*>(io), 4) : std::string();
    if (how == "INP " || how == "INP") status = reads ? Open(false, false) : "AM";
    else if (how == "OUT " || how == "OUTA" || how == "OUTM") status = writes ? Open(true, true) : "AM";
    else status = "AD";
  } else if (function == Function::CLSE) {
    Close();
    status = "  ";
  } else if (function == Function::GN || function == Function::GU) {
    if (!reads) status = "AM";
    else if (!io) status = "AB";
    else if (function == Function::GU && (arguments.empty() || !arguments[0])) status = "AH";
    else {
      status = m_input ? "  " : Open(false, false);
      if (status == "  ") {
        unsigned long long at = m_next;
        if (function == Function::GU) {
          at = 0;
          for (int i = 0; i < 8; ++i) at = (at << 8) | arguments[0][i];
          status = at == 0 ? "AJ" : "  ";
          --at;
        }
        if (status == "  ") status = Read(io, at, arguments);
      }
    }
  } else if (function == Function::ISRT) {
    if (!writes) status = "AM";
    else if (!io) status = "AB";
    else {
      status = m_outputFd >= 0 ? "  " : Open(true, true);
      if (status == "  ") status = Insert(io, arguments);
    }
  } else {
    status = "AD";
  }
  mask::PutStatus(m_mask, status);
  return status;
}

std::string GsamPcb::Read(unsigned char* io, unsigned long long at, const std::vector<const unsigned char*>& arguments) {
  if (fseeko(m_input, static_cast<off_t>(at), SEEK_SET) != 0) return "AJ";
  std::size_t length = m_dbd.longest, skip = 0, prefix = 0;
  unsigned char head[4];
  if (m_dbd.format == 'V' || m_dbd.format == 'U') {
    prefix = m_dbd.format == 'V' ? 2 : 4;
    const std::size_t got = std::fread(head, 1, prefix, m_input);
    if (got == 0 && std::feof(m_input)) {
      // The end: the data set is closed, and the next call starts again at its beginning.
      Close();
      return "GB";
    }
    if (got != prefix) return "AF";
    length = prefix == 2 ? mask::Halfword(head) : mask::Fullword(head);
    if (m_dbd.format == 'V' && (length < 3 || length > m_dbd.longest || length < m_dbd.shortest)) return "AF";
    if (m_dbd.format == 'U' && (length == 0 || length > m_dbd.longest)) {
      m_problem = "GSAM " + m_dbd.name + ": a record of " + std::to_string(length) + " bytes, longer than RECORD= allows";
      return "AI";
    }
    if (m_dbd.format == 'V') {
      std::memcpy(io, head, 2);
      length -= 2;
    }
  } else if (m_lineEnds) {
    skip = 1;
  }
  unsigned char* data = io + (m_dbd.format == 'V' ? 2 : 0);
  const std::size_t got = std::fread(data, 1, length, m_input);
  if (got == 0 && prefix == 0 && std::feof(m_input)) {
    Close();
    return "GB";
  }
  if (got != length) {
    m_problem = "GSAM " + m_dbd.name + ": the data set ends inside a record";
    return "AO";
  }
  if (skip) {
    const int c = std::fgetc(m_input);
    if (c == '\r') {
      const int n = std::fgetc(m_input);
      if (n != '\n' && n != EOF) std::ungetc(n, m_input);
    }
  }
  if (m_dbd.format == 'U') mask::PutFullword(m_mask, kRsa + RsaSize(), static_cast<std::uint32_t>(length));
  m_next = static_cast<unsigned long long>(ftello(m_input));
  PutRsa(at, arguments);
  return "  ";
}

std::string GsamPcb::Insert(const unsigned char* io, const std::vector<const unsigned char*>& arguments) {
  std::size_t length = m_dbd.longest;
  std::vector<unsigned char> record;
  if (m_dbd.format == 'V') {
    length = mask::Halfword(io);
    if (length < 3 || length > m_dbd.longest || length < m_dbd.shortest) return "IX";
    record.assign(io, io + length);
  } else if (m_dbd.format == 'U') {
    length = mask::Fullword(m_mask + kRsa + RsaSize());
    if (length == 0 || length > m_dbd.longest) return "IX";
    unsigned char head[4];
    mask::PutFullword(head, 0, static_cast<std::uint32_t>(length));
    record.assign(head, head + 4);
    record.insert(record.end(), io, io + length);
  } else {
    record.assign(io, io + length);
  }
  const unsigned long long at = m_next;
  if (!WriteAll(m_outputFd, record.data(), record.size())) {
    m_problem = "GSAM " + m_dbd.name + ": a record cannot be written: " + std::strerror(errno);
    return "AO";
  }
  m_next += record.size();
  PutRsa(at, arguments);
  return "  ";
}

std::string GsamPcb::SavedPosition() const {
  if (m_input) return "I" + std::to_string(m_next);
  if (m_outputFd >= 0) return "O" + std::to_string(m_next);
  return "";
}

bool GsamPcb::Reposition(const std::string& saved) {
  Close();
  if (saved.size() < 2) return true;
  const unsigned long long at = std::strtoull(saved.c_str() + 1, nullptr, 10);
  if (saved[0] == 'I') {
    if (Open(false, false) != "  ") return false;
    m_next = at;
    return true;
  }
  // Output written after the checkpoint is written again by the restarted program.
  if (Open(true, false) != "  ") return false;
  if (ftruncate(m_outputFd, static_cast<off_t>(at)) != 0 || lseek(m_outputFd, static_cast<off_t>(at), SEEK_SET) < 0) return false;
  m_next = at;
  return true;
}

}  // namespace imsrt::dli
