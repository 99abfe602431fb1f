// test_module.cpp - a module for the entry resolution tests: two entries with known answers.
// SPDX-License-Identifier: Apache-2.0
extern "C" int TESTENTRY() { return 42; }
extern "C" int OTHERENTRY() { return 7; }
