#include "core/elements/ElementLifetime.h"

#include "core/elements/MElement.h"
#include "platform/LoggedAsserts.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Entry {
    int id;
    ElementGoingListener listener;
};

struct Listeners {
    std::vector<Entry> entries;
    int lastId = 0;
    // Announcements under way: entries that stop listening meanwhile are
    // emptied and only dropped once the last one is done.
    int announcing = 0;
};

Listeners& All()
{
    // Never destroyed: elements of other static objects may still go after
    // this file's statics.
    static Listeners* listeners = new Listeners;
    return *listeners;
}

// The CElementsShownNowhere living on this thread.
thread_local int t_shownNowhere = 0;
// The CShownTreeChange living on this thread.
thread_local int t_shownTreeChange = 0;

bool OnEventLoopThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

int ListenElementGoing(ElementGoingListener listener)
{
    Listeners& all = All();
    all.entries.push_back({++all.lastId, std::move(listener)});
    return all.lastId;
}

void StopListeningElementGoing(int id)
{
    Listeners& all = All();
    for (std::size_t i = 0; i < all.entries.size(); ++i) {
        if (all.entries[i].id != id)
            continue;
        if (all.announcing > 0)
            all.entries[i].listener = nullptr;
        else
            all.entries.erase(all.entries.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

namespace {

void Announce(CMElement* element)
{
    Listeners& all = All();
    if (all.entries.empty() || t_shownNowhere > 0 || !OnEventLoopThread())
        return;
    ++all.announcing;
    // Listeners that start during the announcement hear the next one.
    const std::size_t count = all.entries.size();
    for (std::size_t i = 0; i < count && i < all.entries.size(); ++i) {
        if (!all.entries[i].listener)
            continue;
        // A copy: the listener may stop listening while it runs.
        const ElementGoingListener listener = all.entries[i].listener;
        listener(element);
    }
    if (--all.announcing == 0)
        std::erase_if(all.entries, [](const Entry& e) { return !e.listener; });
}

} // namespace

void AnnounceElementGoing(CMElement* element)
{
    if (element)
        Announce(element);
}

void AnnounceProjectGoing()
{
    Announce(nullptr);
}

namespace {

struct ChildListListeners {
    std::vector<IChildListListener*> entries;
    // As with the going: a listener that stops during an announcement is
    // emptied and dropped once the last one is done.
    int announcing = 0;
};

ChildListListeners& ChildListAll()
{
    static ChildListListeners* listeners = new ChildListListeners;
    return *listeners;
}

} // namespace

void ListenChildLists(IChildListListener* listener)
{
    if (listener)
        ChildListAll().entries.push_back(listener);
}

void StopListeningChildLists(IChildListListener* listener)
{
    ChildListListeners& all = ChildListAll();
    for (IChildListListener*& entry : all.entries)
        if (entry == listener)
            entry = nullptr;
    if (all.announcing == 0)
        std::erase(all.entries, nullptr);
}

namespace {

struct ShownTops {
    std::mutex mutex;
    // One entry each time a model shows the element, with who shows it.
    std::vector<std::pair<const CMElement*, ShownBy>> tops;
};

ShownTops& Shown()
{
    static ShownTops* shown = new ShownTops;
    return *shown;
}

} // namespace

void NoteShown(const CMElement* top, ShownBy by)
{
    if (!top)
        return;
    ShownTops& shown = Shown();
    const std::lock_guard lock(shown.mutex);
    shown.tops.emplace_back(top, by);
}

void NoteNoLongerShown(const CMElement* top, ShownBy by)
{
    ShownTops& shown = Shown();
    const std::lock_guard lock(shown.mutex);
    if (auto it = std::find(shown.tops.begin(), shown.tops.end(), std::pair(top, by)); it != shown.tops.end())
        shown.tops.erase(it);
}

bool IsShown(const CMElement* element, ShownBy by)
{
    ShownTops& shown = Shown();
    const std::lock_guard lock(shown.mutex);
    if (shown.tops.empty())
        return false;
    auto isTop = [&](const CMElement* e) {
        return std::any_of(shown.tops.begin(), shown.tops.end(), [&](const auto& top) {
            return top.first == e && (by == ShownBy::AView || top.second == by);
        });
    };
    // Up the owners while each lists the one below: an element made with a
    // shown owner but not yet (or no longer) in its list is shown nowhere.
    for (const CMElement* e = element; e; e = e->GetOwner()) {
        if (isTop(e))
            return true;
        if (e->GetOwner() && e->GetOwner()->GetChildIndex(e) < 0)
            return false;
    }
    return false;
}

void AnnounceChildListChange(CMElement* parent, ChildListChange change, int first, int last)
{
    if (t_shownNowhere > 0)
        return;
    if (!OnEventLoopThread()) {
        // Told once per change, at its start.
        if ((change == ChildListChange::Coming || change == ChildListChange::Going) && IsShown(parent))
            LogBrokenRule("a shown element's child list changed off the event loop's thread: the views no longer show it as it is");
        return;
    }
    if (t_shownTreeChange == 0 && (change == ChildListChange::Coming || change == ChildListChange::Going) && IsShown(parent, ShownBy::TheProjectWindow))
        LogBrokenRule("a shown element's child list changed outside its project's AddElement or DeleteElement: the "
                      "document is not marked modified and the windows showing what goes are not told");
    ChildListListeners& all = ChildListAll();
    if (all.entries.empty())
        return;
    ++all.announcing;
    const std::size_t count = all.entries.size();
    for (std::size_t i = 0; i < count && i < all.entries.size(); ++i) {
        IChildListListener* listener = all.entries[i];
        if (!listener)
            continue;
        switch (change) {
        case ChildListChange::Coming: listener->ChildrenComing(parent, first, last); break;
        case ChildListChange::Came: listener->ChildrenCame(parent, first, last); break;
        case ChildListChange::Going: listener->ChildrenGoing(parent, first, last); break;
        case ChildListChange::Went: listener->ChildrenWent(parent, first, last); break;
        }
    }
    if (--all.announcing == 0)
        std::erase(all.entries, nullptr);
}

bool IsWithin(const CMElement* element, const CMElement* going)
{
    if (!going)
        return element != nullptr;
    for (const CMElement* e = element; e; e = e->GetOwner())
        if (e == going)
            return true;
    return false;
}

CElementsShownNowhere::CElementsShownNowhere()
{
    ++t_shownNowhere;
}

CElementsShownNowhere::~CElementsShownNowhere()
{
    --t_shownNowhere;
}

CShownTreeChange::CShownTreeChange()
{
    ++t_shownTreeChange;
}

CShownTreeChange::~CShownTreeChange()
{
    --t_shownTreeChange;
}
