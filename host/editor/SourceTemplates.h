// SourceTemplates.h - the starting text of a new DBD, PSB or stage 1 deck (File > New).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "SourceDocument.h"

// The template of `kind` with `name` (upper case, at most 8 characters) as the DBD or PSB
// name; empty for kinds without a template.
std::string SourceTemplateText(SourceKind kind, const std::string& name);
// The extension a new source of `kind` is saved with (".dbd", ".psb", ".asm").
std::string SourceExtension(SourceKind kind);
