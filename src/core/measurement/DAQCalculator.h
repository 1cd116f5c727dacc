#pragma once
// Runs calculations over a list of acquisition experiments of one DAQ
// project and collects what failed:
//   - recalculation: every experiment's .daq file is read, its experiment
//     project calculates the result functions and the experiment stores
//     them (the .daq files are not written). Experiments are read and
//     calculated side by side on worker threads, one experiment per worker
//     at a time, each channel's samples read from the file block by block
//     as the calculation asks for them (so a worker holds little more than
//     its results); the results are stored, messages shown, errors filed and
//     progress stepped on the calling thread in the order of the list, so
//     that the outcome is the same as on one thread;
//   - re-averaging, for a project of imported universal files (kind 1):
//     the subsystem results are rebuilt from the stored local-point results
//     with the present local-point flags;
//   - sensor update: stored sensor records follow the sensor database, and
//     the changed files are written back.
#include "platform/CoreStatus.h"
#include "core/channels/ChannelInfo.h"
#include "core/elements/MElement.h"
#include "platform/Types.h"

#include <QString>
#include <QStringList>
#include <vector>

class CBaseProject;
class CDAQExperiment;
class CDataWriteConsent;
class IProgressSink;

class CDAQCalculator {
public:
    // The code of an experiment whose calculation failed.
    static constexpr int kCalcFailed = 7;
    // The option that limits the threads of a recalculation (missing, 0 or
    // less: no limit).
    static constexpr const char* kThreadLimitValue = "DAQ_RecalcThreads";

    struct tagERRORINFO {
        int nCode = 0;
        QString strText;
        // What the system said of the file, when it said something (a file
        // that cannot be opened: the reason it cannot).
        QString strDetail;
    };

    explicit CDAQCalculator(CBaseProject* owner);
    virtual ~CDAQCalculator();

    void AddExperiments(const CMElementList& experiments);
    const CMElementList& GetExperiments() const { return m_experiments; }

    // Threads a recalculation uses. 0 (the default): as many as the machine
    // has cores, at most the stored limit; 1: the calling thread only.
    // Never more than there are experiments. Results do not depend on it.
    void SetThreadCount(int threads) { m_nThreads = threads; }
    int GetThreadCount() const { return m_nThreads; }
    // The threads a recalculation of that many experiments runs on.
    int GetThreadCountFor(int experiments) const;
    // The stored limit (0 when there is none) and its writing.
    static int GetThreadLimit();
    static BOOL SaveThreadLimit(int limit);

    // Recalculation (owner kind 0) or re-averaging (kind 1); TRUE when no
    // error was recorded. A cancelled recalculation stores no result: the
    // experiments keep the results of before.
    BOOL Run();
    // Whether the last recalculation stopped on the user's cancel.
    bool WasCancelled() const { return m_bCancelled; }
    // The experiments whose new results the last run stored.
    int GetRecalculatedCount() const { return m_nRecalculated; }
    // Writes the error list as text under its headers (each header once,
    // in the order of the codes 0 to 7); false (nothing written) for an
    // empty path or when the file cannot be written.
    bool WriteErrorFile(const QString& path) const;
    // After a run: the error file at path lists what it listed before but
    // the experiments this run read (whether they were recalculated or
    // failed again), and this run's failures under their headers; it goes
    // when it lists no experiment any more. A file of another making (it
    // does not begin with the first header) is left as it is when the run
    // filed nothing. False when the file could not be written or removed.
    bool UpdateErrorFile(const QString& path) const;
    // Takes the experiments of these .daq file names off the error file at
    // path, which goes when it lists none any more (a calculation of the
    // experiments from data read elsewhere, as in the experiment window);
    // a file of another making, or none, is left as it is. False when the
    // file could not be written or removed.
    static bool ForgetInErrorFile(const QString& path, const QStringList& names);
    // The sensor update: every measured channel of the experiments' files
    // whose sensor the DAQ project's sensor database holds with another
    // sensitivity takes the database's sensor record. The names of the
    // files it would change, read and nothing written (a file that cannot
    // be read is passed over); empty when the progress sink reports a
    // cancel (and *cancelled set). progress, when given, is the sink asked
    // before each file (else the program's).
    QStringList SensorUpdateFiles(bool* cancelled = nullptr, IProgressSink* progress = nullptr);
    // The record a measured channel keeps after the sensor update: the
    // sensor's identity (ID, manufacturer, model, serial number) and
    // calibration (unit code, sensitivity, G flag, limit) from the
    // database's sensor; the rest of its channel record (index, point name,
    // comment, second scale value, flag, mode, input range) as recorded.
    static SENSORINFO MeasuredSensorRecord(const SENSORINFO& measured, const SENSORINFO& sensor);
    // What the sensor update did with the files: those written, those it
    // could not read or that it changes and could not write (the old file
    // stays), and the messages of the latter in order (each names the file
    // and the system's reason). The core shows nothing.
    struct SensorUpdateOutcome {
        QStringList written;
        QStringList notWritten;
        CoreStatus told;
        // The sensors of measured channels that the sensor database does
        // not hold (their channels keep their own sensitivities), once each.
        QStringList notInDatabase;
    };
    // Writes the update into the files the consent names (the others are
    // read and left as they are). FALSE when the progress sink (progress,
    // else the program's) reports a cancel before a file, else TRUE;
    // outcome tells what was done, also before a cancel.
    BOOL UpdateSensors(const CDataWriteConsent& consent, SensorUpdateOutcome& outcome,
                       IProgressSink* progress = nullptr);
    void AverageRpmFuncs(CDAQExperiment* experiment) const;
    void AverageOrderFuncs(CDAQExperiment* experiment) const;

    const std::vector<tagERRORINFO>& GetErrorList() const { return m_errors; }
    // The header of code c in the error file.
    static QString GetErrorHeader(int code);
    // The header an error of that code is filed under (0 to 7).
    static int HeaderIndexOf(int code);
    // Why an experiment was not recalculated, in the user's words: the
    // reason of its code, then the system's detail when there is one.
    static QString GetErrorReason(const tagERRORINFO& error);

private:
    BOOL Recalculate();
    BOOL Reaverage();
    // With a consent: the update written into the file when the consent
    // names it, what was written and what not noted in *outcome; without:
    // true when the update would change the file (read quietly).
    bool UpdateExperiment(CDAQExperiment* experiment, const CDataWriteConsent* consent,
                          SensorUpdateOutcome* outcome = nullptr);
    void AddError(int code, const QString& text, const QString& detail = QString())
    {
        m_errors.push_back({code, text, detail});
    }

    CBaseProject* m_pOwner;
    CMElementList m_experiments;
    std::vector<tagERRORINFO> m_errors;
    int m_nThreads = 0;
    int m_nRecalculated = 0;
    bool m_bCancelled = false;
};
