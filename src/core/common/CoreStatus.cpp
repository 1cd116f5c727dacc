#include "core/common/CoreStatus.h"

#include "platform/Resources.h"

CoreStatus CoreStatus::Failed(UINT id, std::initializer_list<FmtArg> args)
{
    CoreStatus status;
    status.m_ok = false;
    status.m_id = id;
    status.m_args = args;
    return status;
}

QString CoreStatus::Text() const
{
    if (m_id == 0)
        return QString();
    // A message without arguments is shown as it stands, as AfxMessageBox shows a string id.
    return m_args.empty() ? ResString(m_id) : Sprintf(ResString(m_id), m_args);
}

int ShowStatus(const CoreStatus& status, UINT type)
{
    if (status.id() == 0)
        return IDOK;
    if (status.args().empty())
        return AfxMessageBox(status.id(), type);
    return AfxMessageBox(status.Text(), type);
}
