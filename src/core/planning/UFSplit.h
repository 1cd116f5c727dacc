#pragma once
// Splitting of huge universal files into numbered part files that each end
// at a dataset boundary.
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>

class CUFSplitSource;

class CSplitUf {
public:
    // Files of this size or more are split; a part ends at the first dataset
    // boundary at or after this many lines.
    struct Limits {
        qint64 minSplitSize = 2000000000;
        qint64 linesPerPart = 25000000;
    };

    explicit CSplitUf(const QString& path);
    CSplitUf(const QString& path, const Limits& limits);

    // Splits the file when it is not small. Fails on a file error
    // (UFScanIds::SplitFailed); parts already written stay on disk. Shows
    // nothing.
    CoreStatus Split();

    // TRUE when the file opens and is shorter than the split size.
    BOOL IsSmall() const;
    // Writes part n from the source's position; TRUE when the source is
    // exhausted. Throws CFileException for the source and a status of its
    // own for a part that was not written.
    BOOL WritePart(CUFSplitSource& source, int n);

    // The parts written, in order; empty when the file was not split.
    const QStringList& GetParts() const { return m_parts; }
    const QString& GetPath() const { return m_path; }

    // The path of part n: "<folder>/<name>_<nnn><extension>".
    static QString PartPath(const QString& path, int n);

private:
    QString m_path;
    Limits m_limits;
    QStringList m_parts;
};
