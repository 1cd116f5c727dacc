#pragma once
// A point in time as 32-bit seconds since 1970 (UTC), the form files keep.
#include <QDateTime>
#include <cstdint>

class CTime {
public:
    CTime() = default;
    explicit CTime(std::int64_t seconds) : m_time(seconds) {}
    static CTime GetCurrentTime() { return CTime(QDateTime::currentSecsSinceEpoch()); }
    static CTime FromDateTime(const QDateTime& dt) { return CTime(dt.toSecsSinceEpoch()); }

    std::int64_t GetTime() const { return m_time; }
    QDateTime ToLocal() const { return QDateTime::fromSecsSinceEpoch(m_time); }
    // strftime-like text in local time ("%Y/%m/%d %H:%M:%S").
    QString Format(const char* format) const;

    friend bool operator==(const CTime&, const CTime&) = default;
    friend auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::int64_t m_time = 0;
};
