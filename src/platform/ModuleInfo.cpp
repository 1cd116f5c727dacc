/*
 * Describes the running program or an injected module, and converts GUIDs by way of QUuid. Current
 * gives a copy of the override when one is set and otherwise builds the information afresh. An
 * empty path makes the name, time and version getters answer with nothing, whatever version words
 * are held.
 */
#include "platform/ModuleInfo.h"

#include "VarnoVersion.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

namespace {
// Not owned: whoever sets it must keep the object alive until it is replaced or reset.
const CModuleInfo* g_override = nullptr;

QString VersionText(const std::optional<VersionWords>& v)
{
    if (!v)
        return {};
    return QStringLiteral("%1.%2.%3 build(%4)").arg(v->major).arg(v->minor).arg(v->patch).arg(v->build);
}
} // namespace

CModuleInfo::CModuleInfo()
{
    // Qt knows the program's path only once the application object exists; before that the path
    // stays empty.
    if (QCoreApplication::instance())
        m_path = QCoreApplication::applicationFilePath();
    const VersionWords v{VARNO_VERSION_MAJOR, VARNO_VERSION_MINOR, VARNO_VERSION_PATCH, VARNO_VERSION_BUILD};
    m_file = v;
    m_product = v;
    m_description = QStringLiteral("VARNO");
    m_legalNotice = QStringLiteral("Copyright (C) Orvanne");
}

CModuleInfo::CModuleInfo(const QString& path, std::optional<VersionWords> fileVersion,
                         std::optional<VersionWords> productVersion)
    : m_path(path), m_file(fileVersion), m_product(productVersion)
{
}

QString CModuleInfo::GetFileName() const
{
    if (m_path.isEmpty())
        return {};
    QString p = m_path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and the whole path is the
    // name.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

std::int64_t CModuleInfo::GetModifiedTime() const
{
    if (m_path.isEmpty())
        return 0;
    QFileInfo fi(m_path);
    if (!fi.exists())
        return 0;
    return fi.lastModified().toSecsSinceEpoch();
}

QString CModuleInfo::GetFileVersionText() const { return m_path.isEmpty() ? QString() : VersionText(m_file); }

QString CModuleInfo::GetProductVersionText() const { return m_path.isEmpty() ? QString() : VersionText(m_product); }

std::optional<VersionWords> CModuleInfo::GetFileVersion() const
{
    return m_path.isEmpty() ? std::nullopt : m_file;
}

// Gives the override that was set before, so a caller can put it back afterwards.
const CModuleInfo* CModuleInfo::SetOverride(const CModuleInfo* info) { return std::exchange(g_override, info); }

CModuleInfo CModuleInfo::Current() { return g_override ? *g_override : CModuleInfo(); }

namespace {
CUUID FromQUuid(const QUuid& q)
{
    CUUID u;
    u.data1 = q.data1;
    u.data2 = q.data2;
    u.data3 = q.data3;
    for (int i = 0; i < 8; ++i)
        u.data4[i] = q.data4[i];
    return u;
}
} // namespace

CUUID CUUID::CreateNew() { return FromQUuid(QUuid::createUuid()); }

// A text that does not parse gives the nil GUID.
CUUID CUUID::FromString(const QString& text) { return FromQUuid(QUuid::fromString(text.trimmed())); }

QString CUUID::ToString() const
{
    // The parts go in as numbers, not as raw memory, so the text does not depend on the machine's
    // byte order.
    const QUuid q(data1, data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return q.toString(QUuid::WithoutBraces).toLower();
}

bool CUUID::IsNil() const { return *this == CUUID(); }

QString CPID::ToText() const { return QStringLiteral("PID:%1").arg(ToString()); }
