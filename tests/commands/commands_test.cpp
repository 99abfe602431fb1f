// commands_test.cpp - placeholder
#include <gtest/gtest.h>
TEST(Commands, Placeholder) {}
