#pragma once
// The version texts of a program module (version words, description and
// legal notice), the program identification that text files carry, and
// the three-line header those files begin with.
#include "platform/ModuleInfo.h"
#include "platform/Types.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class CVerRes {
public:
    CVerRes() = default;
    virtual ~CVerRes() = default;

    // Reads the version information of the module at that path (the
    // running program's, the only module whose information is kept);
    // FALSE when it has none.
    BOOL Open(const QString& modulePath);
    // Reads the version information of a module; FALSE when it has none.
    BOOL Open(const CModuleInfo& module);

    // "%d.%d.%d build(%d)"; empty without version information.
    QString GetVersionText() const;
    // "%d%d%dB%d"; empty without version information.
    QString GetVersionShortText() const;
    // Empty when missing.
    QString GetFileDescription() const;
    QString GetLegalNotice() const;

private:
    std::optional<VersionWords> m_version;
    QString m_description;
    QString m_legalNotice;
};

// "<file description> <short version>" of the running program (a single
// blank when it has no version information).
QString GetAppNameAndVersion();

// The clock of the text headers: local time now unless tests install one
// (empty restores it); gives the one before.
using TextHeaderClock = std::function<QDateTime()>;
TextHeaderClock SetTextHeaderClock(TextHeaderClock clock);
QDateTime TextHeaderTime();

// The dated header "#@<%m/%d/%Y %H:%M> <program> [<kind>]\n# <path>\n#\n".
QString DatedTextHeader(const QString& kind, const QString& path);
