#pragma once

// What the tests of the planning dialogs share: a QString in a failure
// message as its text, the example model and the names of its subsystems.

#include "support/TestSupport.h"

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }
QT_END_NAMESPACE

namespace planning_testing {

inline const QString kModel = testing_support::TestDataPath("/models/small_car.xml");
inline const QString kDash = QStringLiteral("Dash Panel");
inline const QString kCabin = QStringLiteral("Cabin");

} // namespace planning_testing
