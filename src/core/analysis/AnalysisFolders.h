#pragma once
// The folders an analysis project holds: the measured input energies (one
// function per subsystem: an RPM function, or a multi-vector function of
// orders), the identified input powers (an RPM function, or an
// order-tracking function per subsystem) and the SPL-by-single-input
// results. Each is stored as a plain element with its children.
#include "core/elements/MElement.h"

class CStdioFile;
class CZuSubsystemTable;

// The subsystem name that identifies a function of a folder (RPM function,
// order-tracking function or multi-vector function); empty for another
// element.
QString FolderFunctionSubsystem(const CMElement* element);

// Replaces, among the folder's children (keeping their order), every plain
// multi-vector function of data kind 93, 94 or 5 by an order multi-vector
// function of the same name, columns, points, values and subsystem, whose
// order list holds the number each column name ends with ("Order 2",
// "Order#4.5"); a column without one leaves the list empty. Energies of
// order-tracking analyses written before the order list was kept.
void ConvertOldOrderFunctions(CMElement& folder);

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
    // Takes the functions of the list as the input power folder does.
    int AddResults(CMElementList& list);
    // Writes one text block of the energies (levels FALSE) or of the RMS
    // velocities and sound pressures they stand for (levels TRUE), in the
    // layout of the input power block: for an RPM analysis at the RPM value
    // (or at every RPM point), for an order-tracking analysis at the order
    // value with the order bands of mode and band value. 1 when written; 0
    // without children, on a file error or when no order band lies in the
    // model's frequency range.
    int ExportText(CStdioFile& file, double value, int mode, double bandValue, BOOL levels, BOOL allRpms);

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
    // For each function of the list in order: a function child of the same
    // subsystem is withdrawn from the project window and deleted, then the
    // function becomes a child and is entered in the project window. Gives
    // the list's size.
    int AddResults(CMElementList& list);
    // Writes one text block of the input powers, the form in which the model
    // reads input powers back: "[IP_<project>-<rpm>RPM]", the analysis
    // bands, the subsystems the model knows, then "[Input powers]" and one
    // row per subsystem ("[<name>]\t3", then the name and a value per band)
    // at the RPM value, or one such section per RPM point ("All "); an
    // order-tracking analysis writes "[IP_<project>-OT<order>]" over the
    // order bands of mode and band value. 1 when written; 0 without
    // children, on a file error or when no order band lies in the model's
    // frequency range.
    int ExportText(CStdioFile& file, double value, int mode, double bandValue, BOOL allRpms);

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
