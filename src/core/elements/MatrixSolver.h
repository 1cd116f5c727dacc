#pragma once
// Band-by-band solution of the SEA balance A x = b: per band (point) of a
// matrix function A (rows and columns over the subsystems), a right-hand
// side b and an unknown x (vector functions over the same subsystems).
//
// The systems are small and dense and not always symmetric, so each band is
// solved directly: the matrix is equilibrated (rows and columns scaled to
// unit largest entry) and factorised by LU with full pivoting. A band fails
// when its matrix is singular, so ill-conditioned that the answer would be
// meaningless (estimated reciprocal condition number of the equilibrated
// matrix below n times the machine epsilon), holds a value that is not
// finite, or when the answer does not satisfy the system to rounding
// accuracy. Solve stops at the first band that fails: that band and the
// bands after it keep the values x held; earlier bands hold their answers.
// The start values in x are not needed by the direct solve.
//
// Further right-hand sides over the same matrix are solved with the one
// factorisation of each band; a band fails when any of its answers fails
// the checks, and then none of them is written.
#include "platform/Types.h"

#include <QObject>
#include <utility>
#include <vector>

class CZuMatFunc;
class CZuVecFunc;

class CMatrixSolver {
public:
    CMatrixSolver(CZuMatFunc* matrix, CZuVecFunc* rhs, CZuVecFunc* unknown);
    virtual ~CMatrixSolver() = default;
    CMatrixSolver(const CMatrixSolver&) = delete;
    CMatrixSolver& operator=(const CMatrixSolver&) = delete;

    // Solves only the bands whose mask entry is non-zero (mask[i] for band
    // i, count entries; bands past count are not solved). Without a mask
    // (or with a null one) every band is solved.
    void SetCalcFreq(const BYTE* mask, int count);
    void SetCalcFreq(const int* mask, int count);
    // Progress through the progress sink while solving: show non-zero shows
    // it, one step per band of that step size. The window is not used.
    void ShowProgress(int show, int step = 1, QObject* window = nullptr);
    // Another right-hand side and its unknown (over the matrix's bands and
    // subsystems), solved with the same factorisation of every band.
    void AddRightHandSide(CZuVecFunc* rhs, CZuVecFunc* unknown);

    // Non-zero when every band asked for was solved.
    virtual int Solve();

    // The band that failed in the last Solve, or -1.
    int GetFailedBand() const { return m_failedBand; }

protected:
    // Solves one band; false when the band cannot be solved meaningfully.
    virtual bool SolveBand(int band);

    CZuMatFunc* m_matrix;
    CZuVecFunc* m_rhs;
    CZuVecFunc* m_unknown;
    std::vector<std::pair<CZuVecFunc*, CZuVecFunc*>> m_more;
    std::vector<BYTE> m_mask;
    bool m_masked = false;
    bool m_showProgress = false;
    int m_progressStep = 1;
    int m_failedBand = -1;
};

// The solver the SEA code asks for by this name; it solves as CMatrixSolver.
class CCGMSolver : public CMatrixSolver {
public:
    CCGMSolver(CZuMatFunc* matrix, CZuVecFunc* rhs, CZuVecFunc* unknown) : CMatrixSolver(matrix, rhs, unknown) {}
};
