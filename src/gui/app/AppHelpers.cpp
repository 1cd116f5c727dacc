#include "gui/app/AppHelpers.h"

#include "platform/Archive.h"
#include "platform/Object.h"

#include <QBuffer>

namespace app_helpers {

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
