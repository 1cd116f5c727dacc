/*
 * Reads a module's version information and formats it for display and for text-file headers. Open
 * fills the fields or empties them, and the getters answer from that state, with m_version
 * deciding whether they give anything. The header functions combine the running program's
 * identification with a replaceable clock.
 */
#include "core/common/VerRes.h"

#include "platform/Format.h"

BOOL CVerRes::Open(const QString& modulePath)
{
    const CModuleInfo current = CModuleInfo::Current();
    if (modulePath.isEmpty() || modulePath != current.GetPath()) {
        // Cleared so that a failed open leaves nothing from an earlier module.
        m_version.reset();
        m_description.clear();
        m_legalNotice.clear();
        return FALSE;
    }
    return Open(current);
}

BOOL CVerRes::Open(const CModuleInfo& module)
{
    m_version = module.GetFileVersion();
    if (!m_version) {
        m_description.clear();
        m_legalNotice.clear();
        return FALSE;
    }
    m_description = module.GetFileDescription();
    m_legalNotice = module.GetLegalNotice();
    return TRUE;
}

QString CVerRes::GetVersionText() const
{
    if (!m_version)
        return {};
    return Sprintf(QStringLiteral("%d.%d.%d build(%d)"),
                   {m_version->major, m_version->minor, m_version->patch, m_version->build});
}

// Version 1.1.3 build 40 becomes 113B40, the form BuildOfShortVersion reads.
QString CVerRes::GetVersionShortText() const
{
    if (!m_version)
        return {};
    return Sprintf(QStringLiteral("%d%d%dB%d"), {m_version->major, m_version->minor, m_version->patch, m_version->build});
}

QString CVerRes::GetFileDescription() const { return m_version ? m_description : QString(); }

QString CVerRes::GetLegalNotice() const { return m_version ? m_legalNotice : QString(); }

QString GetAppNameAndVersion()
{
    CVerRes res;
    // The result can be ignored, as the getters give empty texts after a failed open.
    res.Open(CModuleInfo::Current());
    return Sprintf(QStringLiteral("%s %s"), {res.GetFileDescription(), res.GetVersionShortText()});
}

namespace {
// Built on first use, so it is ready even for calls during static initialisation. It starts empty,
// which selects the system clock.
TextHeaderClock& Clock()
{
    static TextHeaderClock clock;
    return clock;
}
} // namespace

TextHeaderClock SetTextHeaderClock(TextHeaderClock clock)
{
    TextHeaderClock before = std::move(Clock());
    // Assigned straight away, since a moved-from std::function has an unspecified state.
    Clock() = std::move(clock);
    return before;
}

QDateTime TextHeaderTime() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

QString DatedTextHeader(const QString& kind, const QString& path)
{
    const QString when = TextHeaderTime().toString(QStringLiteral("MM/dd/yyyy HH:mm"));
    return Sprintf(QStringLiteral("#@%s %s [%s]\n# %s\n#\n"), {when, GetAppNameAndVersion(), kind, path});
}
