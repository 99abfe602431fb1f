// EjectKeyword.h - the form-feed keyword of the IMS print utilities for an eject choice of
// the print dialogs (None, Initial, End, Initial + End).
// SPDX-License-Identifier: Apache-2.0
#pragma once

// "NOFF", "INITFF", "TRAILFF" or "INITTRAILFF" for the choices 0 to 3; "" for any other.
const char* EjectKeyword(int eject);
