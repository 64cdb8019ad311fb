// The display data reader and the preview picture.
#include <gtest/gtest.h>
