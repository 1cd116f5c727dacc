#pragma once
// The small car model file that the project tests build their projects on.
#include "support/TestSupport.h"

#include <QString>

namespace project_test {

inline const QString kModel = testing_support::TestDataPath("/models/small_car.xml");

} // namespace project_test
