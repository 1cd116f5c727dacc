#pragma once
// The user's answer that lets the experiment windows' changes be written
// into a project's data folder. Only the shared-folder question of the
// experiment windows (gui/experiment) makes one: a write that takes it
// cannot be reached without that question.
#include <QString>
#include <QStringList>

#include <utility>

// What one window would write into the data folder: its title, the names
// of its data files there, and those of them that hold something else on
// disk than when the window read or wrote them.
struct DataWriteOfWindow {
    QString title;
    QStringList files;
    QStringList changedOnDisk;
};

class CDataWriteConsent {
public:
    // The data files (names in the data folder) the user agreed to have
    // written: those of the windows the question named. No other file is
    // written with this consent.
    const QStringList& Files() const { return m_files; }
    // Those of them that changed on disk since they were read and that the
    // user agreed to write over; every other file that changed on disk is
    // left as it is.
    const QStringList& OverwriteChanged() const { return m_overwriteChanged; }

private:
    // The one maker: the question (gui/experiment/ExpTemplate.cpp).
    friend class CSharedDataQuestion;
    CDataWriteConsent(QStringList files, QStringList overwriteChanged)
        : m_files(std::move(files)), m_overwriteChanged(std::move(overwriteChanged))
    {
    }

    QStringList m_files;
    QStringList m_overwriteChanged;
};
