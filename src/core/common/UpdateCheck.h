#pragma once
// The decisions of the update check: what the request asks for, what the
// version file says and whether it names a newer build. The request itself
// is made by the application.
#include <QByteArray>
#include <QString>

namespace update_check {

// Agent name of the request.
inline constexpr const char* kAgent = "GetZuLastVer";
// The version file and the home page on the update host.
inline constexpr const char* kVersionPath = "software/varno2.txt";
inline constexpr const char* kHomePage = "software/VARNO2.html";
// Settings value (under the maker's key) holding the update host; empty
// or missing: no request is made.
inline constexpr const char* kHostValue = "UpdateHost";
// The request's time-out.
inline constexpr int kTimeoutMs = 5000;

// The build number of a short version text: the leading decimal integer
// after its first "B", or of the whole text without a "B" (0 when none).
int BuildOfShortVersion(const QString& shortVersion);

// The object asked for: "<path>?<seconds>&<mode>".
QString RequestObject(const QString& path, int seconds, const QString& mode);

// The address of the request on a host ("name", "name:port" or an address
// with "http://" or "https://"); empty for an empty host.
QString RequestUrl(const QString& host, const QString& path, int seconds, const QString& mode);

// The web address of a page on the host; empty for an empty host.
QString PageUrl(const QString& host, const QString& page);

// Splits a version file: its first text line is the latest version, its
// second the download address (both without line ends; missing lines give
// empty texts).
void ParseVersionFile(const QByteArray& body, QString& latest, QString& url);

// Whether a download address may be offered: only http and https
// addresses with a host.
bool IsOfferableAddress(const QString& url);

// 1 when the latest version's build is above the own build, 0 when not, -1
// when the check failed (no answer, an empty latest version, or a newer
// build whose download address cannot be offered).
int CompareVersions(const QString& ownShortVersion, bool answered, const QString& latest, const QString& url);

} // namespace update_check
