#pragma once
// The hybrid SEA model of a model project: an SEA model whose eta matrix is
// corrected by update logs, with a container of global CLFs that are added to
// the matrix it hands to the solver.
//
// Switches: the CLF wave constraint (0 "3 Waves": a CLF update between two
// flexural subsystems rescales the 3 x 3 block of the two structures' wave
// subsystems; 1 "F-F Wave": only that entry), the DLF wave constraint (0: a
// total-DLF update of a flexural subsystem gives the structure's two other
// wave subsystems the same intrinsic DLF; 1: only that subsystem) and the
// symmetric copy (every update is also written to the mirrored "-L" / "-R"
// subsystem or pair). A new model has both constraints at 1 and symmetric
// copy off; only a stored model brings other values.
#include "core/elements/ZuStdData.h"
#include "core/model/SEAModelData.h"

#include <memory>

class CGClfData;
class CZuStringList;
struct tagUPDATE;

class CHSEAModelData : public CSEAModelData, public IDataWriter {
    DECLARE_SERIAL(CHSEAModelData)
public:
    static constexpr int kKind = ElementKind::HybridModel;
    // The value that switches a coupling off while keeping it non-zero.
    static constexpr double kSwitchedOff = 1e-20;

    CHSEAModelData();
    CHSEAModelData(CMElement* source, CMElement* owner, int clfConstraint, int dlfConstraint, BOOL keepReciprocity,
                   BOOL symmetricCopy);
    ~CHSEAModelData() override;

    // The first descendant of kind 49 that is a global CLF container, or null.
    CGClfData* GetGClfData() const;

    int GetClfConstraint() const { return m_nClfConstraint; }
    int GetDlfConstraint() const { return m_nDlfConstraint; }
    BOOL GetKeepReciprocity() const { return m_bKeepReciprocity; }
    BOOL GetSymmetricCopy() const { return m_bSymmetricCopy; }
    BOOL GetDiagonalLock() const { return m_bDiagonalLock; }
    void SetClfConstraint(int v) { m_nClfConstraint = v; }
    void SetDlfConstraint(int v) { m_nDlfConstraint = v; }
    void SetSymmetricCopy(BOOL v) { m_bSymmetricCopy = v; }
    CZuStringList* GetSetNames() const { return m_pSetNames.get(); }

    // The base flags from the eta matrix, then bit 0x10 for every pair that a
    // direct global CLF of the container couples (|value| >= 1e-20).
    int UpdateConnectionInfo() override;
    // The model part, then the global CLF container's text.
    int Export(CStdioFile& file) override;
    // Reads both; a read container replaces the one the model had.
    int Import(CStdioFile& file) override;
    // The base copy, then the source's global CLFs (its container, or its
    // first CLF set of kind 58) or an empty container; then the solve matrix.
    int CopyModelData(CZuData* source) override;
    // A copy of the eta matrix with the global CLFs for the source added
    // (owned by the model, rebuilt at every call); null without an eta matrix.
    CZuMatFunc* GetSolveMatrix(QString source) override;
    // Applies every entry; entries that cannot be applied (or change nothing)
    // are removed from the log, so that it lists what was applied. Non-zero
    // when at least one was applied.
    int ApplyUpdateLog(CUpdateLog* log) override;
    // Applies one entry, then its mirrored pair when symmetric copy is on;
    // non-zero when the entry's own change was made (a mirror that cannot
    // take the value does not undo it).
    virtual int ApplyUpdate(tagUPDATE* entry);
    // Switches off (1e-20) the direct and global CLFs between measured
    // subsystems. 0 without a global CLF container.
    int CreateGlobalClfs(const QString& target, const CZuSubsystemTable* measured);

    // Writes a CLF entry E[band][row][column] (a negative value); see the
    // wave constraint. A value >= 0 is no coupling to write: 1, nothing
    // changes. 0 for an entry that is 0 (message 7084) or indices out of
    // range.
    int SetEtaEntry(int band, int row, int column, double value);
    // Writes the total DLF of subsystem index at a band. 0 when out of range.
    int SetTotalDlfEntry(int band, int index, double value);

    // The eta matrix and global CLF matrix of six fixed subsystems at the
    // first band, as text.
    int WriteData(CStdioFile* file, const QString& option) override;

    // The model data part, then the set names (object), the CLF and DLF
    // wave constraints, keep reciprocity, symmetric copy and diagonal lock.
    void Serialize(CArchive& ar) override;

private:
    bool IsFlexural(int index) const;
    QString TableName(int index) const;
    int TableIndex(const QString& name) const;
    // Sets the global CLF of a pair in the direction of first (made when
    // missing); 0 when there is none, or (mustChange) it already has the value.
    int SetGlobalClfValue(const QString& first, const QString& second, int band, double value, double* old,
                          bool mustChange);
    // Adds one element's CLF children to a solve matrix.
    void AddGlobalClfs(CZuMatFunc& matrix, const CMElement& element, const QString& source, bool filter);

    BOOL m_bDiagonalLock = TRUE;
    int m_nClfConstraint = 1;
    int m_nDlfConstraint = 1;
    BOOL m_bKeepReciprocity = FALSE;
    BOOL m_bSymmetricCopy = FALSE;
    std::unique_ptr<CZuStringList> m_pSetNames;
};

namespace HseaIds {
constexpr UINT DataName = 7028;       // base name, serial number
constexpr UINT ZeroCoupling = 7084;   // column name, row name, band frequency
} // namespace HseaIds
