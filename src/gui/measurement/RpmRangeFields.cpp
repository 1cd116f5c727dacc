#include "gui/measurement/RpmRangeFields.h"

#include "core/results/RPMOptions.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"

#include <QLineEdit>

bool AcceptRpmRange(QLineEdit* endEdit, QLineEdit* stepEdit, float start, float end, float step)
{
    switch (CRPMOptions::CheckRangeAsStated(start, end, step)) {
    case CRPMOptions::RangeFault::kNone:
        return true;
    case CRPMOptions::RangeFault::kNoPoint:
        return ddx::RefuseField(endEdit, FormatResString(RpmRangeIds::EndBelowStart, {ddx::FloatText(start)}));
    case CRPMOptions::RangeFault::kStepNotPositive:
        return ddx::RefuseField(stepEdit, ResString(RpmRangeIds::StepNotPositive));
    case CRPMOptions::RangeFault::kStepTooSmall:
        break;
    }
    const float smallest = CRPMOptions::SmallestStep(start, end, false);
    return ddx::RefuseField(stepEdit, FormatResString(RpmRangeIds::StepTooSmall,
                                                      {ddx::FloatText(smallest), ddx::FloatText(start),
                                                       ddx::FloatText(end), QString::number(CRPMOptions::kMaxRangePoints)}));
}
