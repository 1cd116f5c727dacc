#include "gui/app/AppHelpers.h"

#include "core/elements/MElement.h"
#include "platform/Archive.h"
#include "platform/Object.h"

#include <QBuffer>
#include <QStringList>

namespace app_helpers {

QString ResultWithDerived(const CMElement& result)
{
    QStringList derived;
    for (int i = 0; i < result.GetChildCount(); ++i)
        derived << result.GetChild(i)->GetName();
    return derived.isEmpty() ? result.GetName()
                             : result.GetName() + QStringLiteral(" (") + derived.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QByteArray StoredForm(CObject& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    ar.Close();
    return bytes;
}

} // namespace app_helpers
