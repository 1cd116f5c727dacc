#include "gui/app/RecentFileList.h"

#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kKey = QStringLiteral("Software\\Orvanne\\VARNO\\Recent File List");
}

void CRecentFileList::ReadList()
{
    m_entries.clear();
    auto key = SettingsBackend().OpenKey(kKey);
    if (!key)
        return;
    for (int i = 1; i <= m_size; ++i) {
        const auto value = key->ReadString(QStringLiteral("File%1").arg(i));
        if (value && !value->isEmpty() && !m_entries.contains(*value))
            m_entries << *value;
    }
}

void CRecentFileList::WriteList() const
{
    auto key = SettingsBackend().OpenKey(kKey);
    if (!key)
        return;
    for (int i = 0; i < m_size; ++i)
        key->WriteString(QStringLiteral("File%1").arg(i + 1), i < m_entries.size() ? m_entries[i] : QString());
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    m_entries.removeAll(clean);
    m_entries.prepend(clean);
    while (m_entries.size() > m_size)
        m_entries.removeLast();
    WriteList();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    WriteList();
}

QString CRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QString();
    const QFileInfo info(m_entries[index]);
    QString name = info.fileName();
    for (int i = 0; i < m_entries.size(); ++i)
        if (i != index && QFileInfo(m_entries[i]).fileName() == name) {
            name = QDir::toNativeSeparators(m_entries[index]);
            break;
        }
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
