#pragma once
// The tests' and the tools' maker of the consent the writers of a window's
// data files take (core/projectbase/DataWriteConsent.h): they write files
// of their own, in folders of their own.
#include "core/measurement/DaqFile.h"
#include "core/projectbase/DataWriteConsent.h"

#include <QStringList>

#include <utility>

class CTestDataWrite {
public:
    // Lets the files named be written (a changed one over, when
    // overwriteChanged names it too).
    static CDataWriteConsent Files(QStringList files, QStringList overwriteChanged = {})
    {
        return CDataWriteConsent(std::move(files), std::move(overwriteChanged));
    }
    // Lets every file of the writer's experiments be written.
    static CDataWriteConsent AllOf(const CDAQIO& io, QStringList overwriteChanged = {})
    {
        return Files(io.FileNames(), std::move(overwriteChanged));
    }
};
