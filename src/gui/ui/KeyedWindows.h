#pragma once
// The modeless windows of one kind, at most one per key (the window that
// opened it, the project it shows, ...), and the windows of which the
// program has at most one. A window enters when it is made and leaves when
// it goes; Tag tells two keyed registries of the same window class apart.
#include <QObject>
#include <QPointer>
#include <iterator>
#include <map>

template <class Window, class Key = QObject*, class Tag = Window>
class CKeyedWindows {
public:
    // The key's window; null without one.
    static Window* Find(Key key)
    {
        auto it = Map().find(key);
        return it == Map().end() ? nullptr : it->second;
    }
    // The window that make() gives, entered under the key; null (and
    // nothing made) when the key has one already.
    template <class Make>
    static Window* Create(Key key, Make make)
    {
        if (Map().count(key))
            return nullptr;
        Window* window = make();
        Map()[key] = window;
        return window;
    }
    // Enters a window under the key in place of the one there.
    static void Enter(Key key, Window* window) { Map()[key] = window; }
    // Deletes the key's window (it leaves as it goes); false without one.
    static bool Destroy(Key key)
    {
        Window* window = Find(key);
        if (!window)
            return false;
        delete window;
        return true;
    }
    // Takes the window out under every key (its destructor, its closing).
    static void Leave(const Window* window)
    {
        std::erase_if(Map(), [window](const auto& entry) { return entry.second == window; });
    }
    // Takes the key's entry out when it is that window's.
    static void Leave(Key key, const Window* window)
    {
        auto it = Map().find(key);
        if (it != Map().end() && it->second == window)
            Map().erase(it);
    }
    // The setter of the key's entry for an installation (InstallHook) of a
    // window the program does not make, a test's stand-in: it enters the
    // window in place of the one there (null takes the entry out) and
    // gives the one before.
    static auto EntrySetter(Key key)
    {
        return [key](Window* window) {
            Window* before = Find(key);
            if (window)
                Map()[key] = window;
            else
                Map().erase(key);
            return before;
        };
    }

private:
    static std::map<Key, Window*>& Map()
    {
        static std::map<Key, Window*> map;
        return map;
    }
};

// The one modeless window of its kind. The slot forgets a window that is
// deleted by any road (its parent's end included); a window that closes
// ahead of its deletion leaves itself at once, so that the next call opens
// a new one.
template <class Window>
class CSingleWindow {
public:
    // The window; null without one.
    static Window* Get() { return Slot().data(); }
    // The window that make() gives, entered in the slot; null (and nothing
    // made) when there is one already.
    template <class Make>
    static Window* Create(Make make)
    {
        if (Slot())
            return nullptr;
        Window* window = make();
        Slot() = window;
        return window;
    }
    // Deletes the window; false without one.
    static bool Destroy()
    {
        Window* window = Get();
        if (!window)
            return false;
        delete window;
        return true;
    }
    // Empties the slot when it holds that window (its destructor, its closing).
    static void Leave(const Window* window)
    {
        if (Slot().data() == window)
            Slot().clear();
    }

private:
    static QPointer<Window>& Slot()
    {
        static QPointer<Window> slot;
        return slot;
    }
};
