#include "gui/app/UpdateCheck.h"

#include "core/common/UpdateCheck.h"
#include "core/common/VerRes.h"
#include "platform/Format.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/UiSink.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTime>
#include <QUrl>
#include <memory>

namespace {

constexpr UINT kNewerBuild = 6315;
constexpr UINT kBuildCurrent = 6316;
constexpr UINT kCheckFailed = 6317;
constexpr UINT kNoHomePage = 6324;       // "%s": the settings value that holds the host
constexpr UINT kHomePageNotOpened = 6325; // "%s": the address

BrowserOpener& Opener()
{
    static BrowserOpener opener;
    return opener;
}

int& Timeout()
{
    static int ms = update_check::kTimeoutMs;
    return ms;
}

QString OwnShortVersion()
{
    CVerRes res;
    res.Open(CModuleInfo::Current());
    return res.GetVersionShortText();
}

} // namespace

BrowserOpener SetBrowserOpener(BrowserOpener opener)
{
    BrowserOpener before = std::move(Opener());
    Opener() = std::move(opener);
    return before;
}

bool OpenBrowser(const QString& url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(QUrl(url));
}

QString ReadUpdateHost()
{
    std::unique_ptr<ISettingsKey> key = SettingsBackend().OpenKey(QStringLiteral("Software\\%1").arg(QLatin1String(kRegistryKey)));
    if (!key)
        return {};
    return key->ReadString(QString::fromLatin1(update_check::kHostValue)).value_or(QString()).trimmed();
}

int SetUpdateCheckTimeout(int milliseconds)
{
    const int before = Timeout();
    Timeout() = milliseconds;
    return before;
}

CUpdateRequest::CUpdateRequest(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

void CUpdateRequest::Start(const QString& host, const QString& path, const QString& mode, Done done)
{
    const QString address = update_check::RequestUrl(host, path, QTime::currentTime().second(), mode);
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid()) {
        done(false, QString(), QString());
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(update_check::kAgent));
    request.setTransferTimeout(Timeout());
    // The version file is never taken from a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            done(false, QString(), QString());
            return;
        }
        QString latest, url;
        update_check::ParseVersionFile(reply->readAll(), latest, url);
        done(true, latest, url);
    });
}

bool GetLatestVersion(const QString& host, const QString& path, const QString& mode, QString& latest, QString& url)
{
    latest.clear();
    url.clear();
    bool answered = false, finished = false;
    QEventLoop loop;
    CUpdateRequest request;
    request.Start(host, path, mode, [&](bool a, const QString& l, const QString& u) {
        answered = a;
        latest = l;
        url = u;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return answered;
}

int CheckLatestVersion(const QString& host, const QString& path, const QString& mode, QString& url)
{
    QString latest;
    const bool answered = GetLatestVersion(host, path, mode, latest, url);
    return update_check::CompareVersions(OwnShortVersion(), answered, latest, url);
}

void ReportUpdateCheck(int result, const QString& url, bool report)
{
    if (result == 1) {
        if (AfxMessageBox(FormatResString(kNewerBuild, {url}), MB_YESNO | MB_ICONQUESTION) == IDYES)
            OpenBrowser(url);
    } else if (report) {
        AfxMessageBox(ResString(result == 0 ? kBuildCurrent : kCheckFailed), MB_OK | MB_ICONINFORMATION);
    }
}

bool CheckForUpdateOnStartup(const QString& path, QObject* parent)
{
    if (ReadAutoCheckLastVer() == 0)
        return false;
    const QString host = ReadUpdateHost();
    if (host.isEmpty())
        return false;
    auto* request = new CUpdateRequest(parent);
    const QString own = OwnShortVersion();
    request->Start(host, path, QStringLiteral("AUTO"), [request, own](bool answered, const QString& latest, const QString& url) {
        // Silent unless a newer build can be offered.
        ReportUpdateCheck(update_check::CompareVersions(own, answered, latest, url), url, false);
        request->deleteLater();
    });
    return true;
}

void CheckForUpdateNow(const QString& path)
{
    QString url;
    const int result = CheckLatestVersion(ReadUpdateHost(), path, QStringLiteral("MENU"), url);
    ReportUpdateCheck(result, url, true);
}

void OpenHomePage(const QString& page)
{
    const QString address = update_check::PageUrl(ReadUpdateHost(), page);
    if (address.isEmpty()) {
        AfxMessageBox(FormatResString(kNoHomePage, {QString::fromLatin1(update_check::kHostValue)}),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    const QString url = address + QStringLiteral("#his");
    if (!OpenBrowser(url))
        AfxMessageBox(FormatResString(kHomePageNotOpened, {url}), MB_OK | MB_ICONEXCLAMATION);
}
