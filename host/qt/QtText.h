// QtText.h - the model's 8-bit texts (UTF-8) to Qt strings and back.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <QString>

#include "afx_string.h"

inline QString ToQt(const CString& text) { return QString::fromUtf8(text.str().data(), static_cast<qsizetype>(text.str().size())); }
inline QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline CString FromQt(const QString& text) { return CString(text.toUtf8().toStdString()); }
