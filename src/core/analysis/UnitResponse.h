#pragma once
// The 1 W energy responses of an SEA model, kept in the model's response
// cache (one vector function per source subsystem: the modal energy of every
// subsystem, in every model band, when 1 W goes into the source).
//
// Units. The power balance of a band is  omega A Em = P  with A the solve
// matrix of the source (the eta matrix with the global CLFs that apply to
// it), Em the modal energies (J per mode) and omega = 2 pi times the band
// centre (the index value of the matrix's point). A 1 W response R
// therefore solves  A R = e_source / omega.
//
// A cached response is used only while it still solves the source's current
// solve matrix: in every row i, |(A R)_i - b_i| must stay within 1e-9 of
// sum_j |A_ij R_j| + |b_i|. A band that fails the check (a changed CLF, an
// applied update, another model) is solved again and stored.
//
// Sources whose solve matrices are equal are solved together: each band is
// factorised once for all of them.
#include "platform/Types.h"

#include <QString>
#include <QStringList>

class CSEAModelData;
class CZuMatFunc;
class CZuVecFunc;

namespace UnitResponse {

// 2 pi as the analysis writes it.
constexpr double kTwoPi = 6.28318530717959;
// Relative residual a cached response may leave in a row of its balance.
constexpr double kStaleTolerance = 1e-9;

struct Options {
    // The model band to prepare; -1 = every band.
    int modelBand = -1;
    // Solve every band asked for, cached or not.
    bool recompute = false;
    // Show the solver's progress (one step per band solved).
    bool showProgress = false;
};

// The response of the source (the model's subsystem name with its wave
// suffix) from the model's cache, the bands asked for solved again where
// they are missing or stale, or all of them with recompute. The number of
// (source, band) answers solved is added to *solvedBands. Null when the
// source is not a model subsystem, the model has no solve matrix over its
// subsystem table, a band has no positive centre, a band cannot be solved
// (nothing is stored then) or the cache cannot take the response.
CZuVecFunc* Prepare(CSEAModelData& model, const QString& source, const Options& options, int* solvedBands = nullptr);
// The same for several sources at once; false when any of them fails (the
// responses of the others may then have been stored).
bool PrepareAll(CSEAModelData& model, const QStringList& sources, const Options& options, int* solvedBands = nullptr);

// Whether the response's values at band b solve  A R = e_source / omega
// to the tolerance above (A the matrix at band b).
bool Satisfies(const CZuMatFunc& matrix, const CZuVecFunc& response, int band, int source);

} // namespace UnitResponse
