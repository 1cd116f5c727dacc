#include "core/elements/MatrixSolver.h"

#include "core/elements/ZuFunc.h"
#include "platform/Progress.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>

CMatrixSolver::CMatrixSolver(CZuMatFunc* matrix, CZuVecFunc* rhs, CZuVecFunc* unknown)
    : m_matrix(matrix), m_rhs(rhs), m_unknown(unknown)
{
}

void CMatrixSolver::SetCalcFreq(const BYTE* mask, int count)
{
    m_masked = mask != nullptr;
    m_mask.assign(mask && count > 0 ? mask : nullptr, mask && count > 0 ? mask + count : nullptr);
}

void CMatrixSolver::SetCalcFreq(const int* mask, int count)
{
    m_masked = mask != nullptr;
    m_mask.clear();
    for (int i = 0; mask && i < count; ++i)
        m_mask.push_back(mask[i] != 0 ? 1 : 0);
}

void CMatrixSolver::AddRightHandSide(CZuVecFunc* rhs, CZuVecFunc* unknown)
{
    m_more.emplace_back(rhs, unknown);
}

void CMatrixSolver::ShowProgress(int show, int step, QObject*)
{
    m_showProgress = show != 0;
    m_progressStep = step > 0 ? step : 1;
}

int CMatrixSolver::Solve()
{
    m_failedBand = -1;
    if (!m_matrix || !m_rhs || !m_unknown)
        return 0;
    const int n = m_matrix->GetRowCount();
    const int bands = m_matrix->GetDataCount();
    if (n == 0 || m_matrix->GetColCount() != n || m_rhs->GetSubsystemCount() != n
        || m_unknown->GetSubsystemCount() != n || m_rhs->GetDataCount() != bands
        || m_unknown->GetDataCount() != bands)
        return 0;
    for (const auto& [rhs, unknown] : m_more) {
        if (!rhs || !unknown || rhs->GetSubsystemCount() != n || unknown->GetSubsystemCount() != n
            || rhs->GetDataCount() != bands || unknown->GetDataCount() != bands)
            return 0;
    }
    std::vector<int> work;
    for (int b = 0; b < bands; ++b) {
        if (!m_masked || (b < static_cast<int>(m_mask.size()) && m_mask[static_cast<std::size_t>(b)]))
            work.push_back(b);
    }
    IProgressSink& progress = Progress();
    if (m_showProgress) {
        progress.SetRange(0, static_cast<int>(work.size()), m_progressStep);
        progress.Show();
    }
    int ok = 1;
    for (int b : work) {
        if (!SolveBand(b)) {
            m_failedBand = b;
            ok = 0;
            break;
        }
        if (m_showProgress)
            progress.Step();
    }
    if (m_showProgress)
        progress.Hide();
    return ok;
}

bool CMatrixSolver::SolveBand(int band)
{
    using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const int n = m_matrix->GetRowCount();
    const Eigen::Map<const Matrix> a(m_matrix->GetDataPointer(band), n, n);
    if (!a.allFinite())
        return false;

    // Equilibrate: rows, then columns, scaled to a largest magnitude of 1.
    Eigen::VectorXd rowScale(n), colScale(n);
    for (int i = 0; i < n; ++i) {
        const double m = a.row(i).cwiseAbs().maxCoeff();
        if (m == 0.0)
            return false; // an empty equation
        rowScale(i) = 1.0 / m;
    }
    Matrix s = rowScale.asDiagonal() * a;
    for (int j = 0; j < n; ++j) {
        const double m = s.col(j).cwiseAbs().maxCoeff();
        if (m == 0.0)
            return false; // an unknown that no equation holds
        colScale(j) = 1.0 / m;
    }
    s = s * colScale.asDiagonal();
    if (!s.allFinite())
        return false;

    const Eigen::FullPivLU<Matrix> lu(s);
    if (!lu.isInvertible())
        return false;
    if (!(lu.rcond() >= n * std::numeric_limits<double>::epsilon()))
        return false;
    const double norm = s.cwiseAbs().rowwise().sum().maxCoeff();

    // Every right-hand side is solved and checked before any answer is written.
    const std::size_t count = 1 + m_more.size();
    Eigen::MatrixXd answers(n, static_cast<Eigen::Index>(count));
    for (std::size_t k = 0; k < count; ++k) {
        const CZuVecFunc* b = k == 0 ? m_rhs : m_more[k - 1].first;
        const Eigen::Map<const Eigen::VectorXd> rhs(b->GetDataPointer(band), n);
        if (!rhs.allFinite())
            return false;
        const Eigen::VectorXd sb = rowScale.asDiagonal() * rhs;
        const Eigen::VectorXd y = lu.solve(sb);
        const Eigen::VectorXd x = colScale.asDiagonal() * y;
        if (!x.allFinite())
            return false;
        // The answer must satisfy the scaled system to rounding accuracy.
        const double residual = (s * y - sb).lpNorm<Eigen::Infinity>();
        const double scale = norm * y.lpNorm<Eigen::Infinity>() + sb.lpNorm<Eigen::Infinity>();
        if (scale > 0.0 && residual > 1e3 * n * std::numeric_limits<double>::epsilon() * scale)
            return false;
        answers.col(static_cast<Eigen::Index>(k)) = x;
    }
    for (std::size_t k = 0; k < count; ++k) {
        CZuVecFunc* x = k == 0 ? m_unknown : m_more[k - 1].second;
        Eigen::Map<Eigen::VectorXd>(x->GetDataPointer(band), n) = answers.col(static_cast<Eigen::Index>(k));
    }
    return true;
}
