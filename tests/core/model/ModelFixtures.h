#pragma once
// Shared fixtures of the model tests: a project that answers the model type
// of its subsystems, and SEA models whose eta matrix is assembled in the test
// from chosen loss factors and modal densities.
#include "core/elements/ZuData.h"
#include "core/elements/ZuFunc.h"
#include "core/model/ModelOwner.h"
#include "core/projectbase/BaseProject.h"

#include <QStringList>
#include <map>
#include <vector>

namespace model_test {

// A child project whose subsystems have fixed model type codes.
class TypedProject : public CBaseProject, public IModelSubsystemInfo {
public:
    TypedProject() : CBaseProject(QStringLiteral("Model"), nullptr, ElementKind::Project) {}

    std::map<QString, int> types;
    std::map<std::pair<QString, QString>, BYTE> connections;

    int GetSubsystemType(QString& name, BOOL append) const override
    {
        auto it = types.find(name);
        if (it == types.end())
            return -1;
        if (append)
            name += it->second < 5 ? QStringLiteral("-F") : QStringLiteral("-");
        return it->second;
    }
    BYTE IsConnected(const QString& a, const QString& b) override
    {
        auto it = connections.find({a, b});
        if (it == connections.end())
            it = connections.find({b, a});
        return it == connections.end() ? 0 : it->second;
    }
};

// Loss factors of a model at one band, by subsystem index.
struct Losses {
    std::vector<double> density;              // n_i
    std::vector<double> intrinsic;            // eta_i
    std::vector<std::vector<double>> clf;     // clf[i][j] = eta_ij (diagonal unused)
};

// The eta matrix of those losses: E[j][i] = -n_i eta_ij, E[i][i] = n_i (eta_i + sum_j eta_ij).
inline std::vector<std::vector<double>> EtaOf(const Losses& l)
{
    const std::size_t n = l.density.size();
    std::vector<std::vector<double>> e(n);
    for (auto& row : e)
        row.resize(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        double out = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            e[j][i] = -l.density[i] * l.clf[i][j];
            out += l.clf[i][j];
        }
        e[i][i] = l.density[i] * (l.intrinsic[i] + out);
    }
    return e;
}

// Fills a model's eta matrix, modal density and wave number (new children)
// over its subsystem table from one Losses per band.
template <class Model>
void FillModel(Model& model, const std::vector<Losses>& bands)
{
    const CZuSubsystemTable* t = model.GetSubsystemTable();
    const int nb = static_cast<int>(bands.size());
    auto* eta = new CZuMatFunc(QStringLiteral("Eta"), t, t, nb, &model, ElementKind::EtaMatrix);
    auto* nd = new CZuVecFunc(QStringLiteral("Modal Density"), t, nb, &model, ElementKind::ModalDensity);
    auto* wn = new CZuVecFunc(QStringLiteral("Wave Number"), t, nb, &model, ElementKind::WaveNumber);
    for (int b = 0; b < nb; ++b) {
        const auto e = EtaOf(bands[static_cast<std::size_t>(b)]);
        eta->DataIndex(b) = nd->DataIndex(b) = wn->DataIndex(b) = model.GetFreq(b);
        for (int i = 0; i < t->GetCount(); ++i) {
            nd->DataValue(b, i) = bands[static_cast<std::size_t>(b)].density[static_cast<std::size_t>(i)];
            wn->DataValue(b, i) = 10.0 * (b + 1) + i;
            for (int j = 0; j < t->GetCount(); ++j)
                eta->DataValue(b, j, i) = e[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
        }
    }
    model.AddChild(eta);
    model.AddChild(nd);
    model.AddChild(wn);
}

inline void SetNames(CZuData& data, const QStringList& names)
{
    CZuSubsystemTable t;
    for (const QString& n : names)
        t.Add(n);
    data.SetSubsystemTable(t);
}

} // namespace model_test
