#pragma once
// A timed step of a benchmark run in a process of its own: the memory
// that earlier steps let go cannot then change what the step costs (a
// large read after a small one's memory was freed can take several times
// as long as on a fresh heap). The benchmark runs itself again with
// arguments of its own; the step prints its seconds as its last line.
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// The seconds the step printed, or -1 when it failed.
inline double TimeInFreshProcess(const QStringList& arguments)
{
    QProcess step;
    step.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    step.start(QCoreApplication::applicationFilePath(), arguments);
    if (!step.waitForFinished(-1) || step.exitStatus() != QProcess::NormalExit || step.exitCode() != 0)
        return -1.0;
    const QStringList lines = QString::fromLatin1(step.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    bool ok = false;
    const double seconds = lines.last().toDouble(&ok);
    return ok ? seconds : -1.0;
}
