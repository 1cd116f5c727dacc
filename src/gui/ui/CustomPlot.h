#pragma once

// QCustomPlot's header, the one way the program and its tests include it.
// The header itself takes in the umbrella of Qt Print Support, and through
// it every header of Qt Core, Gui, Widgets and Print Support: about ten
// seconds of compiler time for each source that draws a graph. Its
// declarations need only the headers it names one by one, so the umbrella
// is passed over here; a source that uses another Qt class includes it.
#ifndef QT_QTPRINTSUPPORT_MODULE_H
#define QT_QTPRINTSUPPORT_MODULE_H
#define VARNO_PRINT_SUPPORT_PASSED_OVER
#endif
#include <qcustomplot.h>
#ifdef VARNO_PRINT_SUPPORT_PASSED_OVER
#undef QT_QTPRINTSUPPORT_MODULE_H
#undef VARNO_PRINT_SUPPORT_PASSED_OVER
#endif
