#pragma once
// A DAQ project for the comparison and data management tests: groups of
// subsystem pairs with experiments (number, local time stamp, check) and
// hand-made result functions: RPM functions (rows of band values) and
// local-point functions (per RPM point one vector over bands and local
// points).
#include "core/elements/ElementKinds.h"
#include "core/elements/ZuStringList.h"
#include "core/measurement/DaqExpGroups.h"
#include "core/measurement/DaqExperiment.h"
#include "core/measurement/DaqProject.h"
#include "core/measurement/ExpInfo.h"
#include "core/results/MultiVectorFunction.h"
#include "core/results/ZuRpmFunc.h"
#include "core/results/ZuRpmSelFuncs.h"
#include "platform/Format.h"

#include <QDateTime>

#include <functional>
#include <vector>

namespace comp_test {

// A local time as a time stamp.
inline CTime LocalTime(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return CTime::FromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

class CompProject {
public:
    CompProject() : daq(QStringLiteral("DAQ")) {}

    CVARNOExp* AddGroup(const QString& first, const QString& second, const QString& pairLabel,
                        int kind = ElementKind::GroupStructureAcoustic)
    {
        auto* g = new CVARNOExp(pairLabel + QLatin1Char(' ') + first + QLatin1Char(' ') + second, nullptr, kind);
        g->SetFirstSubsystemName(first);
        g->SetSecondSubsystemName(second);
        g->SetPairLabel(pairLabel);
        daq.AddChild(g);
        return g;
    }

    CDAQExperiment* AddExperiment(CVARNOExp* group, int number, const CTime& time, int check = 1)
    {
        auto* x = new CDAQExperiment(Sprintf(QStringLiteral("%02d"), {number}), nullptr, ElementKind::Experiment);
        x->SetNumber(number);
        x->SetCheck(check);
        x->GetExpInfo()->SetSubsystemName(0, group->GetFirstSubsystemName());
        x->GetExpInfo()->SetSubsystemName(1, group->GetSecondSubsystemName());
        x->GetExpInfo()->SetDate(time);
        group->AddChild(x);
        return x;
    }

    // An RPM function of the subsystem under the experiment; values[r][b].
    static CZuRpmFunc* AddRpmFunc(CDAQExperiment* x, const QString& subsystem, const std::vector<double>& bands,
                                  const std::vector<double>& rpms, const std::vector<std::vector<double>>& values)
    {
        CZuRpmFunc* f = CZuRpmFunc::CreateRpmFunc(subsystem, ElementKind::BandResponse, nullptr, subsystem, bands, rpms);
        for (std::size_t r = 0; r < values.size() && r < rpms.size(); ++r)
            for (std::size_t b = 0; b < values[r].size() && b < bands.size(); ++b)
                f->DataValue(static_cast<int>(r), static_cast<int>(b)) = values[r][b];
        x->AddChild(f);
        return f;
    }

    // A local-point function of the subsystem: points local points at every
    // RPM, value(r, b, p).
    static CZuRpmMultiVecFunc* AddLocalPointFunc(CDAQExperiment* x, const QString& subsystem,
                                                 const std::vector<double>& bands, const std::vector<double>& rpms,
                                                 int points, const std::function<double(int, int, int)>& value)
    {
        auto* f = new CZuRpmMultiVecFunc(subsystem, nullptr, ElementKind::LocalPointBandResponse);
        f->SetSubsystemName(subsystem);
        for (std::size_t r = 0; r < rpms.size(); ++r) {
            auto* columns = new CZuSubsystemTable;
            for (int p = 0; p < points; ++p)
                columns->Add(Sprintf(QStringLiteral("LP#%d"), {p + 1}));
            auto* row = new CMultiVectorFunction(QString(), columns, static_cast<int>(bands.size()), f, -1);
            for (std::size_t b = 0; b < bands.size(); ++b) {
                row->DataIndex(static_cast<int>(b)) = bands[b];
                for (int p = 0; p < points; ++p)
                    row->DataValue(static_cast<int>(b), p) = value(static_cast<int>(r), static_cast<int>(b), p);
            }
            f->AddRpmData(rpms[r], row);
        }
        x->AddChild(f);
        return f;
    }

    CDaqProject daq;
};

} // namespace comp_test
