#include "core/acquisition/DAQInterface.h"

#include <gtest/gtest.h>

TEST(DAQInterface, Placeholder) { SUCCEED(); }
