#pragma once
// The data file names of an analytical SEA model: one eta-matrix table and,
// per subsystem type of the model database, a modal density, a wave number
// and a mass/volume table, with the types the model contains.
#include "platform/Object.h"

#include <QString>

class CArchive;

class CHSEAAnalyticalDataFiles : public CObject {
    DECLARE_SERIAL(CHSEAAnalyticalDataFiles)
public:
    // The subsystem types of the model database: 0 "BE", 1 "FP", 2 "SC",
    // 3 "DC", 4 "CY", 5 "DU", 6 "CA", 7 "SF".
    static constexpr int kTypeCount = 8;
    // The two-letter code of a type; empty for a number that is no type.
    static QString TypeCode(int type);
    static bool IsValidType(int type) { return type >= 0 && type < kTypeCount; }

    CHSEAAnalyticalDataFiles();
    // Copies reserved flag 4, the eta file, the four name arrays and the
    // type-present flags; reserved flags 1 to 3 start FALSE.
    CHSEAAnalyticalDataFiles(const CHSEAAnalyticalDataFiles& other);
    CHSEAAnalyticalDataFiles& operator=(const CHSEAAnalyticalDataFiles&) = delete;
    ~CHSEAAnalyticalDataFiles() override = default;

    // The per-type accessors take types 0 to 7: another type reads as empty
    // (or FALSE) and is not written. The setters of names store the name for
    // a type that is present and an empty name for one that is not.
    virtual QString GetEtaFile() const;
    virtual void SetEtaFile(const QString& path);
    virtual QString GetModalDensityFile(int type) const;
    virtual void SetModalDensityFile(int type, const QString& path);
    virtual QString GetWaveNumberFile(int type) const;
    virtual void SetWaveNumberFile(int type, const QString& path);
    virtual QString GetReservedName(int type) const;
    virtual void SetReservedName(int type, const QString& text);
    virtual QString GetMassVolumeFile(int type) const;
    virtual void SetMassVolumeFile(int type, const QString& path);
    virtual BOOL IsTypePresent(int type) const;
    virtual void SetTypePresent(int type, BOOL present);
    virtual BOOL GetReservedFlag2() const { return m_bReserved2; }
    virtual void SetReservedFlag2(BOOL v) { m_bReserved2 = v; }
    virtual BOOL GetReservedFlag1() const { return m_bReserved1; }
    virtual void SetReservedFlag1(BOOL v) { m_bReserved1 = v; }
    virtual BOOL GetReservedFlag3() const { return m_bReserved3; }
    virtual void SetReservedFlag3(BOOL v) { m_bReserved3 = v; }
    virtual BOOL GetReservedFlag4() const { return m_bReserved4; }
    virtual void SetReservedFlag4(BOOL v) { m_bReserved4 = v; }

    // Schema 2: the four reserved flags, the eta file, then per type the
    // wave number file, the reserved name, the modal density file and the
    // type-present flag. The mass/volume files are not stored.
    void Serialize(CArchive& ar) override;

private:
    QString m_strEtaFile;
    QString m_strReserved[kTypeCount];
    QString m_strModalDensity[kTypeCount];
    QString m_strWaveNumber[kTypeCount];
    QString m_strMassVolume[kTypeCount];
    BOOL m_bTypePresent[kTypeCount] = {};
    BOOL m_bReserved1 = FALSE;
    BOOL m_bReserved2 = FALSE;
    BOOL m_bReserved3 = FALSE;
    BOOL m_bReserved4 = FALSE;
};
