// ImsLocationFile.h - the text of an IMS Location file: its location directories, one a line.
#pragma once

#include <string>

#include "afx_string.h"

// The non-empty lines of `text`, each exactly as written: a line ends at a line feed, one
// carriage return before it is dropped, and the last line may lack an end.
void SplitLocationLines(const std::string& text, CStringArray* lines);
// The largest location file read: its directories become one environment variable (IMSDAT),
// and the system starts no program with a variable of more than 128 KiB anyway.
inline constexpr long kLargestLocationFile = 1L << 20;
// Reads the file at `path` whole and splits it; false, with errno set, when it cannot be
// opened or read (EFBIG when it is larger than kLargestLocationFile).
bool ReadLocationFile(const char* path, CStringArray* lines);
// The index of the first directory the run-time could not be given as written (one with a
// ';', which separates the directories in IMSDAT), or -1 when there is none.
int FindUnusableDirectory(const CStringArray& lines);
