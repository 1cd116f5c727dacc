#include "gui/measurement/RpmRangeFields.h"

#include "core/results/RPMOptions.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"

#include <QLineEdit>

bool AcceptRpmRange(QLineEdit* endEdit, QLineEdit* stepEdit, float start, float end, float step, bool whole)
{
    // Fields of whole RPMs say whole RPMs, with all their digits.
    const auto text = [whole](float rpm) {
        return whole ? QString::number(static_cast<long long>(rpm)) : ddx::FloatText(rpm);
    };
    switch (CRPMOptions::CheckRangeAsStated(start, end, step)) {
    case CRPMOptions::RangeFault::kNone:
        return true;
    case CRPMOptions::RangeFault::kNoPoint:
        return ddx::RefuseField(endEdit, FormatResString(RpmRangeIds::EndBelowStart, {text(start)}));
    case CRPMOptions::RangeFault::kStepNotPositive:
        return ddx::RefuseField(stepEdit, ResString(RpmRangeIds::StepNotPositive));
    case CRPMOptions::RangeFault::kStepTooSmall:
        break;
    }
    const float smallest = CRPMOptions::SmallestStep(start, end, whole);
    return ddx::RefuseField(stepEdit, FormatResString(RpmRangeIds::StepTooSmall,
                                                      {text(smallest), text(start), text(end),
                                                       QString::number(CRPMOptions::kMaxRangePoints)}));
}
