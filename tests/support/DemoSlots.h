#pragma once
// Demo slots: a demo made by one process of a test program is reused by the
// next processes of the same program, when it is exactly as made.
//
// The slots of a test program live in its build folder ("demo-slots" beside
// the program). Slot k is a folder "slot-k" (the maker makes the demo in
// it), a record "slot-k.record" and a lock "slot-k.lock" beside it. A
// process takes the first slot whose lock it can get; the lock is held
// until the slot is let go or the process ends (a crashed process frees
// it), so that two processes never share a slot.
//
// In its slot a process reuses the demo only when the record says it was
// made complete, by this very program (its path, size and time), by the
// same making of the same demo version from the same model file, and every
// entry under the slot's folder (files, folders and links, nothing more and
// nothing less) is as made. Otherwise the slot is emptied and the demo made
// afresh there, and the record written anew: a test never sees another
// test's changes.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace testing_support {

// Every file, folder and link under a folder, by its path there: a file
// with its size and digest, a link with its target (never followed).
std::map<QString, QString> EntriesUnder(const QString& folder);

// What a demo is made from: the making (the way it is made, such as
// quietly for the application's tests), the demo's version and the model
// file it is made of.
struct DemoKey {
    QString making;
    int version = 0;
    QString model;
};

// What a making of the demo gave.
struct DemoMaking {
    QString path;                   // the demo's project file; empty when it was not made
    qint64 startedAt = 0;           // seconds since the epoch, taken before the making started
    std::vector<QString> told;      // the messages the making showed
    bool progressLeftShown = false; // the progress window still shown after the making
};

// A slot this process holds, with the demo in it.
class DemoSlot {
public:
    DemoSlot(int index, QString folder, int lock);
    ~DemoSlot(); // lets the slot go
    DemoSlot(const DemoSlot&) = delete;
    DemoSlot& operator=(const DemoSlot&) = delete;

    int index() const { return m_index; }
    QString folder() const { return m_folder; } // holds the demo and nothing else
    bool reused() const { return m_reused; }    // made by an earlier process
    const DemoMaking& made() const { return m_made; }
    const std::map<QString, QString>& entries() const { return m_entries; } // under folder(), as made

    // Removes the demo and its record (the slot is still held): the next
    // process to take the slot makes the demo afresh.
    void Discard();

private:
    friend std::unique_ptr<DemoSlot> TakeDemoSlot(const QString&, const DemoKey&,
                                                  const std::function<DemoMaking(const QString&)>&);
    int m_index;
    QString m_folder;
    int m_lock;
    bool m_reused = false;
    DemoMaking m_made;
    std::map<QString, QString> m_entries;
};

// The folder of this test program's slots: "demo-slots" beside the program.
QString DemoSlotsFolder();

// Takes the first free slot under the folder and gives it with the demo
// in it: reused when as made from the key, else made there by make (given
// the slot's folder). Null when no slot could be taken or emptied.
std::unique_ptr<DemoSlot> TakeDemoSlot(const QString& slotsFolder, const DemoKey& key,
                                       const std::function<DemoMaking(const QString& folder)>& make);

} // namespace testing_support
