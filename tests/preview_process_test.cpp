// The preview program run as a user runs it.
#include <gtest/gtest.h>
