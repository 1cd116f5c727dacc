#pragma once
// The user's answer that lets a window's data files be written into a
// project's data folder. The writers of those files (CDAQIO::SaveAll and
// WriteFile, and the experiment document's writes through them) take it;
// only the makers named below make one, each for the writes it answers for.
// A consent cannot be copied, moved or assigned: it lives where its maker
// made it, for the writes of that answer, and is gone with it (a callback
// handed one cannot keep it).
#include <QString>
#include <QStringList>

#include <utility>

// What one window would write into the data folder: its title, the names
// of its data files there, and those of them that hold something else on
// disk than when the window read or wrote them; with what it shows (an
// experiment window: its DAQ project and experiments), as every new
// measurement's window has one title.
struct DataWriteOfWindow {
    QString title;
    QStringList files;
    QStringList changedOnDisk;
    QString shows;
    // The window in a message: its title, with what it shows.
    QString Named() const
    {
        if (shows.isEmpty())
            return title;
        return title.isEmpty() ? shows : title + QStringLiteral(" (") + shows + QStringLiteral(")");
    }
};

class CDataWriteConsent {
public:
    CDataWriteConsent(const CDataWriteConsent&) = delete;
    CDataWriteConsent& operator=(const CDataWriteConsent&) = delete;
    ~CDataWriteConsent() = default;

    // The data files (names in the data folder) the user agreed to have
    // written: those of the windows the question named. No other file is
    // written with this consent.
    const QStringList& Files() const { return m_files; }
    // Those of them that changed on disk since they were read and that the
    // user agreed to write over; every other file that changed on disk is
    // left as it is.
    const QStringList& OverwriteChanged() const { return m_overwriteChanged; }
    // Those of them that the question showed as changed on disk and the
    // user chose to leave as they are. A file left as it is that is not
    // among them changed after the question was asked.
    const QStringList& Declined() const { return m_declined; }

private:
    // The makers, each for the writes it answers for:
    // the shared-folder question of the experiment windows' saves
    // (gui/experiment/ExpTemplate.cpp);
    friend class CSharedDataQuestion;
    // the sensor update's question, for the recalculation's writes of the
    // measured data (gui/planning/SensorWindow.cpp);
    friend class CSensorUpdateQuestion;
    // a window's own writes: a run's record, which the question at its start
    // agreed to, and a new measurement's set-up, into files that are not
    // there yet (core/experiment/ExpDoc.cpp);
    friend class CRunWrite;
    // the demo's and the synthetic run-ups' new files
    // (core/project/SyntheticRunUp.cpp);
    friend class CSyntheticRunWrite;
    // the tests' and the tools' files (tests/support/TestDataWrite.h).
    friend class CTestDataWrite;

    CDataWriteConsent(QStringList files, QStringList overwriteChanged, QStringList declined = {})
        : m_files(std::move(files)), m_overwriteChanged(std::move(overwriteChanged)), m_declined(std::move(declined))
    {
    }

    QStringList m_files;
    QStringList m_overwriteChanged;
    QStringList m_declined;
};
