#pragma once
// The floor of the universal-file benchmarks: the scanner indexing each
// file and reading every dataset's values, timed. Gives the seconds, or -1
// when a file cannot be scanned; values counts the values read.
#include "core/planning/UFData.h"
#include "core/planning/UFScanner.h"

#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <cstddef>

inline double ScanAndReadAllValues(const QStringList& files, std::size_t& values)
{
    const auto start = std::chrono::steady_clock::now();
    values = 0;
    for (const QString& path : files) {
        CUFScanner scanner;
        scanner.SetPositionCallback({});
        if (!scanner.ScanFile(path).ok())
            return -1.0;
        for (auto& index : scanner.GetIndexes()) {
            CHALVFreqData data;
            data.SetIndex(*index);
            TAG_UFREADOPTIONS options;
            if (data.Load(QFileInfo(path).path(), &options).ok())
                values += data.GetValues().size();
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
