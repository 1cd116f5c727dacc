#pragma once
// The options of the hybrid SEA method and of the result displays. A new
// record takes its model switches and display values from the settings
// store; the project file keeps the solver, the model switches and the
// averaging mode.
#include "platform/Object.h"

#include <QString>

class CArchive;

class CHSEAOptions : public CObject {
    DECLARE_SERIAL(CHSEAOptions)
public:
    // Value names in the settings store.
    static constexpr const char* kKeepClfReciprocity = "HSS_KeepClfReciprocity";
    static constexpr const char* kSymmetricCopy = "HSS_SymmetricCopy";
    static constexpr const char* kClfConstraint = "HSS_ClfConstraint";
    static constexpr const char* kDlfConstraint = "HSS_DlfConstraint";
    static constexpr const char* kDecimalPlaces = "HSS_DecimalPlaces";
    static constexpr const char* kTableCellWidth = "HSS_TableCellWidth";
    static constexpr const char* kIconWidth = "HSS_IconWidth";
    static constexpr const char* kPlotAllData = "HSS_PlotAllData";
    static constexpr const char* kShowDataInDB = "HSS_ShowDataInDB";
    static constexpr const char* kWeightingFilter = "WeightingFilter";

    // The averaging mode of a new record: the robust estimate over dB values.
    static constexpr int kDefaultAveragingMode = 2;

    CHSEAOptions();
    CHSEAOptions(const CHSEAOptions&) = default;
    CHSEAOptions& operator=(const CHSEAOptions&) = default;
    ~CHSEAOptions() override = default;

    void Serialize(CArchive& ar) override;

    // Copies everything but show-in-dB and the weighting filter, which keep
    // this record's values.
    void Copy(const CHSEAOptions& other);

    // Writes the six display values to the settings store; 0 at the first
    // value that cannot be written, 1 when all were written.
    int WriteDisplayOptions();

    int GetSolver() const { return m_nSolver; }
    void SetSolver(int v) { m_nSolver = v; }
    int GetClfConstraint() const { return m_nClfConstraint; }
    void SetClfConstraint(int v) { m_nClfConstraint = v; }
    int GetDlfConstraint() const { return m_nDlfConstraint; }
    void SetDlfConstraint(int v) { m_nDlfConstraint = v; }
    BOOL GetKeepClfReciprocity() const { return m_bKeepClfReciprocity; }
    void SetKeepClfReciprocity(BOOL v) { m_bKeepClfReciprocity = v; }
    BOOL GetSymmetricCopy() const { return m_bSymmetricCopy; }
    void SetSymmetricCopy(BOOL v) { m_bSymmetricCopy = v; }
    int GetDecimalPlaces() const { return m_nDecimalPlaces; }
    void SetDecimalPlaces(int v) { m_nDecimalPlaces = v; }
    int GetTableCellWidth() const { return m_nTableCellWidth; }
    void SetTableCellWidth(int v) { m_nTableCellWidth = v; }
    int GetIconWidth() const { return m_nIconWidth; }
    void SetIconWidth(int v) { m_nIconWidth = v; }
    int GetAveragingMode() const { return m_nAveragingMode; }
    void SetAveragingMode(int v) { m_nAveragingMode = v; }
    BOOL GetPlotAllData() const { return m_bPlotAllData; }
    void SetPlotAllData(BOOL v) { m_bPlotAllData = v; }
    BOOL GetShowDataInDB() const { return m_bShowDataInDB; }
    void SetShowDataInDB(BOOL v) { m_bShowDataInDB = v; }
    int GetWeightingFilter() const { return m_nWeightingFilter; }
    void SetWeightingFilter(int v) { m_nWeightingFilter = v; }

    // Display texts of the two values of a switch, the solver and the wave
    // constraints (index 0 or 1; another index gives an empty text).
    QString GetSwitchLabel(int i) const { return Label(m_strSwitch, i); }
    QString GetSolverLabel(int i) const { return Label(m_strSolver, i); }
    QString GetClfConstraintLabel(int i) const { return Label(m_strClfConstraint, i); }
    QString GetDlfConstraintLabel(int i) const { return Label(m_strDlfConstraint, i); }

private:
    static QString Label(const QString (&labels)[2], int i) { return i == 0 || i == 1 ? labels[i] : QString(); }
    void ReadModelSwitches();
    void ReadDisplayValues();

    int m_nSolver = 0;
    int m_nClfConstraint = 0;
    int m_nDlfConstraint = 0;
    BOOL m_bKeepClfReciprocity = FALSE;
    BOOL m_bSymmetricCopy = FALSE;
    int m_nDecimalPlaces = 2;
    int m_nTableCellWidth = 10;
    int m_nIconWidth = 0;
    QString m_strSwitch[2];
    QString m_strSolver[2];
    QString m_strClfConstraint[2];
    QString m_strDlfConstraint[2];
    int m_nAveragingMode = kDefaultAveragingMode;
    BOOL m_bPlotAllData = FALSE;
    BOOL m_bShowDataInDB = TRUE;
    int m_nWeightingFilter = 1;
};
