// CatalogTrace.h - adds each catalog request to the transcript while tracing is on.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "Transcript.h"

bool SetCatalogTrace(bool on, Transcript* transcript, std::string* error);
