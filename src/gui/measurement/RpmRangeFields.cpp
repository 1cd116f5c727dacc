#include "gui/measurement/RpmRangeFields.h"

#include "core/common/NumberText.h"
#include "core/results/RPMOptions.h"
#include "gui/ui/DataExchange.h"
#include "platform/Resources.h"

#include <QLineEdit>

#include <optional>

namespace {
// The fewest digits (six at least, as the fields show values) that read
// back as the float itself: a limit said is one the field takes.
QString ExactFloatText(float v)
{
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = QString::number(static_cast<double>(v), 'g', digits);
        const std::optional<double> back = number_text::ReadDouble(text, number_text::kWholeField);
        if (back && static_cast<float>(*back) == v)
            return text;
    }
    return QString::number(static_cast<double>(v), 'g', 9);
}
} // namespace

bool AcceptRpmRange(QLineEdit* endEdit, QLineEdit* stepEdit, float start, float end, float step)
{
    switch (CRPMOptions::CheckRange(start, end, step)) {
    case CRPMOptions::RangeFault::kNone:
        return true;
    case CRPMOptions::RangeFault::kNoPoint:
        return ddx::RefuseField(endEdit, FormatResString(RpmRangeIds::EndBelowStart, {ExactFloatText(start)}));
    case CRPMOptions::RangeFault::kStepNotPositive:
        return ddx::RefuseField(stepEdit, ResString(RpmRangeIds::StepNotPositive));
    case CRPMOptions::RangeFault::kStepTooSmall:
        break;
    }
    const float smallest = CRPMOptions::SmallestStep(start, end, false);
    return ddx::RefuseField(stepEdit, FormatResString(RpmRangeIds::StepTooSmall,
                                                      {ExactFloatText(smallest), ExactFloatText(start),
                                                       ExactFloatText(end), QString::number(CRPMOptions::kMaxRangePoints)}));
}
