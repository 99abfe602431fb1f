// checkpoint_file.cpp - checkpoint records: "CKPT", then each field as a 4-byte big-endian
// length and its bytes (ID, stamp, the count of areas and the areas, the count of positions and
// the positions), appended one after the other.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/checkpoint_file.h"
#include "private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace imsrt::dli {

namespace {

void PutLength(std::string* out, std::size_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((n >> shift) & 0xFF));
}

void PutField(std::string* out, const std::string& field) {
  PutLength(out, field.size());
  *out += field;
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_bytes(bytes) {}
  bool AtEnd() const { return m_at >= m_bytes.size(); }
  bool Tag() {
    if (m_bytes.compare(m_at, 4, "CKPT") != 0) return false;
    m_at += 4;
    return true;
  }
  bool Length(std::size_t* n) {
    if (m_bytes.size() - m_at < 4) return false;
    *n = 0;
    for (int i = 0; i < 4; ++i) *n = (*n << 8) | static_cast<unsigned char>(m_bytes[m_at++]);
    return true;
  }
  bool Field(std::string* field) {
    std::size_t n = 0;
    if (!Length(&n) || m_bytes.size() - m_at < n) return false;
    field->assign(m_bytes, m_at, n);
    m_at += n;
    return true;
  }
  bool Fields(std::vector<std::string>* fields) {
    std::size_t n = 0;
    if (!Length(&n) || n > m_bytes.size()) return false;
    fields->resize(n);
    for (std::string& f : *fields)
      if (!Field(&f)) return false;
    return true;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at = 0;
};

}  // namespace

bool AppendCheckpoint(const std::string& path, const Checkpoint& c, std::string* error) {
  std::string record = "CKPT";
  PutField(&record, c.id);
  PutField(&record, c.stamp);
  PutLength(&record, c.areas.size());
  for (const std::string& a : c.areas) PutField(&record, a);
  PutLength(&record, c.positions.size());
  for (const std::string& p : c.positions) PutField(&record, p);
  // A restart reads what is here: no link, no file of another user's.
  std::string reason;
  const int fd = fileio::OpenOwnFileForAppend(path, &reason);
  if (fd < 0) {
    *error = "the checkpoint file " + path + " cannot be written: " + reason;
    return false;
  }
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = write(fd, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool ok = written == record.size() && fsync(fd) == 0;
  if (!ok) *error = "the checkpoint file " + path + " cannot be written: " + std::strerror(errno);
  close(fd);
  return ok;
}

std::optional<Checkpoint> FindCheckpoint(const std::string& path, const std::string& wanted, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "no checkpoint was taken by this PSB's runs (" + path + " is not there)";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  Reader reader(bytes);
  std::optional<Checkpoint> found;
  while (!reader.AtEnd()) {
    Checkpoint c;
    if (!reader.Tag() || !reader.Field(&c.id) || !reader.Field(&c.stamp) || !reader.Fields(&c.areas) ||
        !reader.Fields(&c.positions))
      break;
    if (c.id == wanted || c.stamp == wanted) found = std::move(c);
  }
  if (!found) *error = "no checkpoint with ID or time stamp '" + wanted + "' in " + path;
  return found;
}

}  // namespace imsrt::dli
