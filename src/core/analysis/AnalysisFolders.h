#pragma once
// The folders an analysis project holds: the measured input energies (one
// function per subsystem: an RPM function, or a multi-vector function of
// orders), the identified input powers (an RPM function, or an
// order-tracking function per subsystem) and the SPL-by-single-input
// results. Each is stored as a plain element with its children.
#include "core/elements/MElement.h"

class CZuSubsystemTable;

// The subsystem name that identifies a function of a folder (RPM function,
// order-tracking function or multi-vector function); empty for another
// element.
QString FolderFunctionSubsystem(const CMElement* element);

class CInputEnergyFolder : public CMElement {
    DECLARE_SERIAL(CInputEnergyFolder)
public:
    static constexpr int kKind = 88;

    CInputEnergyFolder();
    // Named by string 6092.
    explicit CInputEnergyFolder(CMElement* owner);

    // The first function child of that subsystem (byte-wise), or null.
    CMElement* FindBySubsystem(const QString& name) const;
    // The table is emptied and receives each function child's subsystem,
    // in child order; gives the count.
    int GetSubsystems(CZuSubsystemTable& table) const;
    // For each subsystem of the table in order, every function child of
    // that subsystem is appended; gives 1.
    int GetFunctions(const CZuSubsystemTable& table, CMElementList& list) const;

    void Serialize(CArchive& ar) override;
};

class CInputPowerFolder : public CMElement {
    DECLARE_SERIAL(CInputPowerFolder)
public:
    static constexpr int kKind = 89;

    CInputPowerFolder();
    // Named by string 6096.
    explicit CInputPowerFolder(CMElement* owner);

    CMElement* FindBySubsystem(const QString& name) const;
    int GetSubsystems(CZuSubsystemTable& table) const;
    // For each subsystem of the table in order, the first function child
    // of that subsystem is appended; gives 1.
    int GetFunctions(const CZuSubsystemTable& table, CMElementList& list) const;
    // Every RPM and order-tracking function child, in child order; gives
    // the number appended.
    int GetAllFunctions(CMElementList& list) const;

    void Serialize(CArchive& ar) override;
};

class CSPLsFolder : public CMElement {
    DECLARE_SERIAL(CSPLsFolder)
public:
    static constexpr int kKind = 97;

    CSPLsFolder();
    // Named by string 6064.
    explicit CSPLsFolder(CMElement* owner);

    // The first SPL-by-single-input result of the target with a column for
    // every source: for an RPM analysis (type 0) an RPM multi-vector function
    // with an RPM entry, for an order-tracking analysis (type 1) an order
    // multi-vector function whose first order has an RPM entry; null if none.
    CMElement* FindResult(const QString& target, const CZuSubsystemTable& sources, int projectType) const;

    void Serialize(CArchive& ar) override;
};
