#pragma once
// The update check and the home page: a GET of the version file on the
// update host (a settings value), compared by build number with the
// program's own version; a newer build is offered with its download
// address. The start-up check runs without waiting for the answer; the
// menu's check waits for it. Both give up after a time-out. Web pages open
// through a hook that tests replace.
#include <QObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;

// Opens a web address; false when it could not be opened. The default
// opens the desktop's browser.
using BrowserOpener = std::function<bool(const QString&)>;
BrowserOpener SetBrowserOpener(BrowserOpener opener);
bool OpenBrowser(const QString& url);

// The update host of the settings; empty when none is set.
QString ReadUpdateHost();

// The request's time-out in milliseconds (tests shorten it); gives the one before.
int SetUpdateCheckTimeout(int milliseconds);

// Asks the host for the version file. done is called once with whether a
// version file was read (status 200), its first and second line.
class CUpdateRequest : public QObject {
    Q_OBJECT
public:
    explicit CUpdateRequest(QObject* parent = nullptr);
    using Done = std::function<void(bool answered, const QString& latest, const QString& url)>;
    // Without a host done is called at once with no answer.
    void Start(const QString& host, const QString& path, const QString& mode, Done done);

private:
    QNetworkAccessManager* m_network;
};

// Reads the version file, waiting for the answer. FALSE on any failure.
bool GetLatestVersion(const QString& host, const QString& path, const QString& mode, QString& latest, QString& url);
// 1: a newer build exists (url is its download address), 0: not, -1: the
// check failed.
int CheckLatestVersion(const QString& host, const QString& path, const QString& mode, QString& url);

// The answer of a check: 1 asks question 6315 with the address and opens
// it on Yes; with report, 0 shows 6316 and -1 shows 6317.
void ReportUpdateCheck(int result, const QString& url, bool report);

// The start-up check ("AUTO"), unless "AutoCheckLastVer" is 0; answers
// arrive later (the request is a child of parent). Gives whether a
// request was started.
bool CheckForUpdateOnStartup(const QString& path, QObject* parent);
// The menu's check ("MENU"), waiting for the answer.
void CheckForUpdateNow(const QString& path);
// Opens "<home page>#his" on the update host.
void OpenHomePage(const QString& page);
