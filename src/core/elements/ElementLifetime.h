#pragma once
// What an element's life tells whatever shows it. First, the one
// announcement that an element, and everything below it, is about to go,
// or that the whole open project is (the element is null then); further
// down, the changes of an element's child list.
// Whatever keeps an element on show or in a table (windows, the automation
// objects) listens; any number of listeners, each told in the order it
// started listening.
//
// Whoever is about to delete an element announces it while it is still
// whole (the project document closing, a project taking an element out of
// its tree, an analysis project, a result or a picture going); every
// element is announced once more by its own destructor, before its
// children go. A listener therefore takes an element it no longer holds as
// nothing new.
//
// Announcements are made and heard on the thread of the application's
// event loop; an element destroyed on a worker thread (a calculation's
// scratch data) is shown nowhere and is not announced.
#include <functional>

class CMElement;

using ElementGoingListener = std::function<void(CMElement* going)>;

// Starts listening; the id stops it again (also from inside a listener).
int ListenElementGoing(ElementGoingListener listener);
void StopListeningElementGoing(int id);
// Tells every listener that the element and everything below it is about
// to go.
void AnnounceElementGoing(CMElement* element);
// Tells every listener that the whole open project is about to go (the
// listeners get a null element).
void AnnounceProjectGoing();
// Whether the element is the one going or lies below it; every element is
// within the project going (a null one). Pointers only: the one going
// need not be whole any more.
bool IsWithin(const CMElement* element, const CMElement* going);

// A change of an element's child list, told by the list itself (CChildList
// in core/elements/MElement.h): first the rows first..last that are to come
// or go, then that they came or went. Every change is told (AddChild,
// InsertChild, DeleteChild, RemoveAll, a loading element reading its
// children), so an item model over element trees that listens never shows a
// list that changed unheard, whoever changed it. Told on the event loop's
// thread only, as the going is, and not for the elements of a project read
// aside (CElementsShownNowhere). A shown list (one below an element a
// model shows, see NoteShown) changed on another thread cannot be told: the
// views would be out of step, and the change is logged as a broken rule
// (platform/LoggedAsserts.h), which fails the test that makes it. So is a
// list the project window shows changed on the event loop's thread while no
// CShownTreeChange lives: outside its project's one call to add or delete
// an element.
class IChildListListener {
public:
    virtual void ChildrenComing(CMElement* parent, int first, int last) = 0;
    virtual void ChildrenCame(CMElement* parent, int first, int last) = 0;
    virtual void ChildrenGoing(CMElement* parent, int first, int last) = 0;
    virtual void ChildrenWent(CMElement* parent, int first, int last) = 0;

protected:
    ~IChildListListener() = default;
};

void ListenChildLists(IChildListListener* listener);
void StopListeningChildLists(IChildListListener* listener);

// An item model notes each element it shows as a top-level item while it
// shows it (as often as it is shown), and whether it is the project
// window's; the lists of that element and of everything below it are
// shown. Safe from any thread.
enum class ShownBy { AView, TheProjectWindow };
void NoteShown(const CMElement* top, ShownBy by = ShownBy::AView);
void NoteNoLongerShown(const CMElement* top, ShownBy by = ShownBy::AView);
// Whether the element is a shown top-level element or lies below one in
// the child lists: shown by any view, or by the project window.
bool IsShown(const CMElement* element, ShownBy by = ShownBy::AView);

enum class ChildListChange { Coming, Came, Going, Went };
// Tells every child-list listener; the element's own list calls it.
void AnnounceChildListChange(CMElement* parent, ChildListChange change, int first, int last);

// Listens for the life of the object.
class CElementGoingListener {
public:
    CElementGoingListener() = default;
    explicit CElementGoingListener(ElementGoingListener listener) : m_id(ListenElementGoing(std::move(listener))) {}
    ~CElementGoingListener() { Stop(); }
    CElementGoingListener(const CElementGoingListener&) = delete;
    CElementGoingListener& operator=(const CElementGoingListener&) = delete;
    void Listen(ElementGoingListener listener)
    {
        Stop();
        m_id = ListenElementGoing(std::move(listener));
    }
    void Stop()
    {
        if (m_id != 0)
            StopListeningElementGoing(m_id);
        m_id = 0;
    }

private:
    int m_id = 0;
};

// While one lives, the elements that go on its thread are announced to no
// one: they belong to a project read aside to see what it holds (which data
// files a project file beside reads), which nothing shows or holds, and
// telling every listener of each of its elements is work for nothing.
// Nothing that is shown may go while one lives.
class CElementsShownNowhere {
public:
    CElementsShownNowhere();
    ~CElementsShownNowhere();
    CElementsShownNowhere(const CElementsShownNowhere&) = delete;
    CElementsShownNowhere& operator=(const CElementsShownNowhere&) = delete;
};

// While one lives on the event loop's thread, a list the project window
// shows may change there. Held by the project's one call to add or delete
// an element (CBaseProject::AddElement, DeleteElement, AddElementMadeBy),
// which marks the document modified and tells the windows, and by the few
// paths that keep a shown tree's own caches (the solver's 1 W responses):
// the code-layout test lists them. A tree built before it is shown (a
// document read, a project made, a calculation's scratch results) needs
// none. Anywhere else a shown list changed is logged as a broken rule.
class CShownTreeChange {
public:
    CShownTreeChange();
    ~CShownTreeChange();
    CShownTreeChange(const CShownTreeChange&) = delete;
    CShownTreeChange& operator=(const CShownTreeChange&) = delete;
};
