// CommandLineWords.h - one command line as words: split as Windows programs split theirs
// (blanks separate words, double quotes group them, backslashes escape quotes), and the
// quoting that makes a word with blanks reach the program as one word.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// The words of a command line. Blanks and tabs separate words; text in double quotes is part
// of one word, blanks and all; inside quotes "" is one quote; 2n backslashes before a quote
// give n backslashes and the quote opens or closes, 2n+1 give n backslashes and a literal
// quote; other backslashes are themselves. An empty pair of quotes is an empty word.
std::vector<std::string> SplitCommandLine(const std::string& line);

// The word as it must be written so that SplitCommandLine gives it back: unchanged when it
// holds no blank, tab or quote and is not empty, else in double quotes with its quotes and
// the backslashes before them escaped.
std::string QuoteCommandWord(const std::string& word);
