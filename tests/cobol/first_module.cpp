// first_module.cpp - a module before testmod.so in name order, for the entry resolution tests:
// resolving testmod's entries must not load it.
// SPDX-License-Identifier: Apache-2.0
extern "C" int FIRSTENTRY() { return 1; }
