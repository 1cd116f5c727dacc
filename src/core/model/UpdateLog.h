#pragma once
// A time-stamped list of single-value changes to a hybrid SEA model: each
// entry names one quantity at one band with the value it replaced and the
// value to write. The model applies a log and drops the entries it cannot
// apply.
#include "platform/Object.h"
#include "platform/Time.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;

// One change of a log.
struct tagUPDATE {
    // The quantity an entry changes.
    enum Kind : int {
        kDirectClf = 0,
        kGlobalClf = 1,
        kTotalDlf = 2,
        kInternalClf = 4,
        kModalDensity = 5,
        kWaveNumber = 6,
        kEtaEntry = 7,
    };

    QString strSubsystem1;     // the first (or only) subsystem
    QString strSubsystem2;     // the second subsystem of a pair; the first one again otherwise
    std::int32_t nKind = 0;    // a Kind; other values name no quantity
    std::int32_t nBand = 0;    // band index, 0-based
    double dOldValue = 0.0;    // the value replaced, written when the entry is applied
    double dNewValue = 0.0;    // the value to write
};

class CUpdateLog : public CObject {
    DECLARE_SERIAL(CUpdateLog)
public:
    CUpdateLog();
    explicit CUpdateLog(int option);
    ~CUpdateLog() override;
    CUpdateLog(const CUpdateLog&) = delete;
    CUpdateLog& operator=(const CUpdateLog&) = delete;

    // Writes the time, state, text and entries. Loading replaces the entries
    // the log held before.
    void Serialize(CArchive& ar) override;

    // Entry i, or null when i is not below the count.
    tagUPDATE* GetUpdateAt(unsigned i) const;
    unsigned GetUpdateCount() const { return static_cast<unsigned>(m_updates.size()); }
    // Deletes entry i and moves the later ones down; 0 when i is out of range.
    int RemoveUpdateAt(unsigned i);
    void RemoveAllUpdates();
    // Appends an entry; the log owns it from then on.
    void AddUpdate(std::unique_ptr<tagUPDATE> update);
    // Appends a new entry with those fields (old value 0) and returns it.
    tagUPDATE* AddUpdate(const QString& subsystem1, const QString& subsystem2, int kind, int band, double newValue);

    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    const CTime& GetTime() const { return m_time; }
    void SetTime(const CTime& time) { m_time = time; }
    const QString& GetText() const { return m_strText; }
    void SetText(const QString& text) { m_strText = text; }
    int GetOption() const { return m_nOption; }

private:
    std::int32_t m_nState = 0;
    CTime m_time;
    QString m_strText;
    std::vector<std::unique_ptr<tagUPDATE>> m_updates;
    int m_nOption = 0;
};
