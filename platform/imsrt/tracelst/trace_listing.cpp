// trace_listing.cpp - pages, headers and folding of the trace listing.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/tracelst/trace_listing.h"

#include "platform/imsrt/store/utf8_text.h"

namespace imsrt::tracelst {

namespace {
std::string Printable(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    auto u = static_cast<unsigned char>(c);
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else if (u < 0x20 || u == 0x7f) {
      out += '.';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
}  // namespace

std::string PageHeader(const ListingOptions& options, int page) {
  const std::string right = options.date + "  PAGE " + std::to_string(page);
  const std::string left = "TRACELST  ";
  const std::size_t width = static_cast<std::size_t>(options.width);
  std::string title = options.title;
  std::size_t room = width > left.size() + right.size() + 2 ? width - left.size() - right.size() - 2 : 0;
  // Counted and cut in characters, so that a name written in UTF-8 keeps whole characters.
  if (const std::size_t columns = Utf8Columns(title); columns > room) {
    title = room > 3 ? "..." + title.substr(Utf8Prefix(title, 0, columns - (room - 3))) : std::string();
  }
  std::string header = left + title;
  header.append(width - Utf8Columns(header) - right.size(), ' ');
  return header + right;
}

TraceListing::TraceListing(const ListingOptions& options, std::FILE* out) : m_options(options), m_out(out) {
  if (m_options.eject == Eject::Initial || m_options.eject == Eject::Both) std::fputc('\f', m_out);
}

void TraceListing::StartPage() {
  if (m_page > 0 && m_options.eject != Eject::None) std::fputc('\f', m_out);
  ++m_page;
  m_lineOnPage = 0;
  for (int i = 0; i < m_options.topBlanks; ++i) std::fputc('\n', m_out);
  std::string header = PageHeader(m_options, m_page);
  std::fputs(header.c_str(), m_out);
  std::fputs("\n\n", m_out);
}

void TraceListing::PutLine(const std::string& text) {
  if (m_page == 0 || m_lineOnPage >= m_options.length - HeaderLines(m_options)) StartPage();
  std::fwrite(text.data(), 1, text.size(), m_out);
  std::fputc('\n', m_out);
  ++m_lineOnPage;
}

void TraceListing::AddRecord(const std::string& line) {
  ++m_records;
  const std::string text = Printable(line);
  // Folded at WIDTH characters, never inside a UTF-8 character.
  const std::size_t width = static_cast<std::size_t>(m_options.width);
  std::size_t at = Utf8Prefix(text, 0, width);
  PutLine(text.substr(0, at));
  while (at < text.size()) {
    const std::size_t n = Utf8Prefix(text, at, width - kFoldIndent);
    PutLine(std::string(kFoldIndent, ' ') + text.substr(at, n));
    at += n;
  }
}

void TraceListing::Finish() {
  PutLine("*** END OF TRACE: " + std::to_string(m_records) + (m_records == 1 ? " RECORD" : " RECORDS") + " ***");
  if (m_options.eject == Eject::Trailing || m_options.eject == Eject::Both) std::fputc('\f', m_out);
}

}  // namespace imsrt::tracelst
