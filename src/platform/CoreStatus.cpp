/*
 * Builds, joins and shows the outcomes of operations. The builders and modifiers return new
 * values, Then joins two outcomes by way of Append, and ShowStatus hands each message of the
 * result to ShowOne. Follow-ons are kept as one flat list, so showing them or changing them takes
 * a single loop.
 */
#include "platform/CoreStatus.h"

#include "platform/Resources.h"

#include <utility>

CoreStatus CoreStatus::Failed(UINT id, std::initializer_list<FmtArg> args)
{
    CoreStatus status;
    status.m_ok = false;
    status.m_id = id;
    status.m_args = args;
    return status;
}

CoreStatus CoreStatus::Done(UINT id, std::initializer_list<FmtArg> args)
{
    CoreStatus status;
    status.m_id = id;
    status.m_args = args;
    return status;
}

CoreStatus CoreStatus::WithBoxType(UINT type) const
{
    CoreStatus status = *this;
    status.m_type = type;
    return status;
}

void CoreStatus::Append(const CoreStatus& next)
{
    // One failure on either side makes the joined status failed, and a later success does not
    // clear it.
    m_ok = m_ok && next.m_ok;
    // next's own message without its follow-ons, which come after it.
    CoreStatus first;
    first.m_ok = next.m_ok;
    first.m_id = next.m_id;
    first.m_args = next.m_args;
    first.m_type = next.m_type;
    first.m_detail = next.m_detail;
    m_next.push_back(std::move(first));
    // With follow-ons [a] here and a next b that carries [c], the list becomes [a, b, c].
    m_next.insert(m_next.end(), next.m_next.begin(), next.m_next.end());
}

CoreStatus CoreStatus::Then(const CoreStatus& next) const&
{
    // Done with nothing to tell: only next has something to say.
    if (m_ok && m_id == 0 && m_next.empty())
        return next;
    CoreStatus status = *this;
    status.Append(next);
    return status;
}

CoreStatus CoreStatus::Then(const CoreStatus& next) &&
{
    // When both are the same object, the move below would empty next before it is read, so the
    // copying overload takes over.
    if (&next == this)
        return std::as_const(*this).Then(next);
    if (m_ok && m_id == 0 && m_next.empty())
        return next;
    CoreStatus status = std::move(*this);
    status.Append(next);
    return status;
}

CoreStatus CoreStatus::WithDetail(const QString& detail) const
{
    CoreStatus status = *this;
    status.m_detail = detail;
    return status;
}

CoreStatus CoreStatus::AsDone() const
{
    CoreStatus status = *this;
    status.m_ok = true;
    for (CoreStatus& next : status.m_next)
        next.m_ok = true;
    return status;
}

QString CoreStatus::Text() const
{
    if (m_id == 0)
        return QString();
    // A message without arguments is shown as it stands, as AfxMessageBox shows a string id.
    return m_args.empty() ? ResString(m_id) : Sprintf(ResString(m_id), m_args);
}

namespace {

int ShowOne(const CoreStatus& status, UINT type)
{
    if (status.id() == 0)
        return IDOK;
    if (!status.Detail().isEmpty())
        return AfxMessageBox(status.Text(), status.Detail(), status.BoxType(type));
    // Without arguments the id itself goes to the box; with them, the text must be formatted
    // first.
    if (status.args().empty())
        return AfxMessageBox(status.id(), status.BoxType(type));
    return AfxMessageBox(status.Text(), status.BoxType(type));
}

} // namespace

int ShowStatus(const CoreStatus& status, UINT type)
{
    // Only this answer is returned; the answers to follow-on boxes are dropped.
    const int answer = ShowOne(status, type);
    for (const CoreStatus& next : status.FollowOn())
        ShowOne(next, type);
    return answer;
}
