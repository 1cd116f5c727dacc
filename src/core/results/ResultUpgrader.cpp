// Replaces old multi-vector order results (kinds 5, 93 and 94) under an
// element by order multi-vector functions with the orders 1, 2, ..., N (one
// per vector), for the shared helpers.
#include "core/results/ResultUpgrader.h"

#include "core/common/ResultUpgraderHook.h"
#include "core/results/ZuOTSelFuncs.h"
#include "platform/ScopedHook.h"

#include <vector>

namespace {

class CResultUpgrader : public IResultUpgrader {
public:
    void UpgradeToOTMultiVecFunctions(CMElement* element) override
    {
        if (!element)
            return;
        // The matching children are gathered first and replaced afterwards, because deleting and
        // adding children while stepping through them by index could skip or repeat some.
        std::vector<CMultiVectorFunction*> old;
        for (int i = 0; i < element->GetChildCount(); ++i) {
            auto* f = dynamic_cast<CMultiVectorFunction*>(element->GetChild(i));
            // A child that is already a COTMultiVecFunc is left alone, so a second run does not
            // convert it again.
            if (!f || dynamic_cast<COTMultiVecFunc*>(f))
                continue;
            const int kind = f->GetKind();
            if (kind == ElementKind::Energy || kind == ElementKind::OrderResponse ||
                kind == ElementKind::CountPerRpmStep)
                old.push_back(f);
        }
        for (CMultiVectorFunction* f : old) {
            // The copy and its orders are taken from f before DeleteChild, and f is not read after
            // it. Three subsystems give the orders 1.0, 2.0 and 3.0.
            auto* copy = new COTMultiVecFunc(*f);
            COrderList orders;
            for (int n = 1; n <= f->GetSubsystemCount(); ++n)
                orders.Add(static_cast<double>(n));
            copy->SetOrderList(orders);
            element->DeleteChild(f, TRUE);
            element->AddChild(copy);
        }
    }
};

// Static storage keeps the pointer given to the hook valid after InstallResultUpgrader returns.
CResultUpgrader g_upgrader;

} // namespace

void InstallResultUpgrader(CHookInstallations* installed)
{
    CHookInstallations hooks;
    hooks.Install(SetResultUpgrader, static_cast<IResultUpgrader*>(&g_upgrader));
    hooks.MoveTo(installed);
}
