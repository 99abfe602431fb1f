// ImsLocationFile.cpp - reading and checking the directory lines of an IMS Location file.
#include "ImsLocationFile.h"

#include <cerrno>
#include <cstdio>

void SplitLocationLines(const std::string& text, CStringArray* lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;
    if (length > 0) lines->Add(CString(text.substr(start, length)));
    start = end + 1;
  }
}

bool ReadLocationFile(const char* path, CStringArray* lines) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::string text;
  char buffer[4096];
  bool tooLarge = false;
  for (std::size_t n; !tooLarge && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    text.append(buffer, n);
    tooLarge = text.size() > static_cast<std::size_t>(kLargestLocationFile);
  }
  if (tooLarge) {
    std::fclose(f);
    errno = EFBIG;
    return false;
  }
  const bool ok = !std::ferror(f);
  // The caller tells the person why a file could not be read.
  const int error = errno;
  std::fclose(f);
  errno = error;
  if (ok) SplitLocationLines(text, lines);
  return ok;
}

int FindUnusableDirectory(const CStringArray& lines) {
  for (int i = 0; i < lines.GetSize(); ++i)
    if (lines[i].Find(';') >= 0) return i;
  return -1;
}
