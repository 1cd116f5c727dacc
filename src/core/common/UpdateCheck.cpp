/*
 * Builds the request addresses, splits the answer and decides whether it offers a newer build,
 * without touching the network. A caller forms the address with RequestUrl, passes the fetched
 * body to ParseVersionFile and hands both lines to CompareVersions. An empty address means there
 * is no host to ask.
 */
#include "core/common/UpdateCheck.h"

#include "platform/NumberText.h"

#include <QStringList>
#include <QUrl>

namespace update_check {

// "113B40" gives 40: the digits before the B play no part.
int BuildOfShortVersion(const QString& shortVersion)
{
    const qsizetype b = shortVersion.indexOf(QLatin1Char('B'));
    const QString digits = b < 0 ? shortVersion : shortVersion.mid(b + 1);
    return number_text::LeadingInt(digits);
}

QString RequestObject(const QString& path, int seconds, const QString& mode)
{
    return QStringLiteral("%1?%2&%3").arg(path).arg(seconds).arg(mode);
}

namespace {
QString HostBase(const QString& host)
{
    QString base = host.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base = QStringLiteral("http://") + base;
    // Trailing slashes go, since the callers add their own before the path.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}
} // namespace

QString RequestUrl(const QString& host, const QString& path, int seconds, const QString& mode)
{
    const QString base = HostBase(host);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + RequestObject(path, seconds, mode);
}

QString PageUrl(const QString& host, const QString& page)
{
    const QString base = HostBase(host);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + page;
}

void ParseVersionFile(const QByteArray& body, QString& latest, QString& url)
{
    const QStringList lines = QString::fromUtf8(body).split(QLatin1Char('\n'));
    auto line = [&](int i) {
        QString s = i < lines.size() ? lines[i] : QString();
        // Splitting at the line feed leaves the CR of a CRLF file on the line.
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
        return s;
    };
    latest = line(0);
    url = line(1);
}

bool IsOfferableAddress(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// Compares build numbers alone, so 113B40 against 120B40 gives 0. The address matters only for a
// newer build: an up-to-date program gets 0 even when the address is unusable.
int CompareVersions(const QString& ownShortVersion, bool answered, const QString& latest, const QString& url)
{
    if (!answered || latest.isEmpty())
        return -1;
    if (BuildOfShortVersion(ownShortVersion) >= BuildOfShortVersion(latest))
        return 0;
    return IsOfferableAddress(url) ? 1 : -1;
}

} // namespace update_check
