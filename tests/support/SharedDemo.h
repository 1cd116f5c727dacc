#pragma once
// The demo project made once for the whole test program (and kept in a
// demo slot of the program's build folder, where its next processes reuse
// it while it is as made: support/DemoSlots.h), for the tests that
// open it and read it (or change the document in memory and close it
// without saving). Making the demo takes seconds (many more under the
// sanitizers); a test that tests the making itself, or writes into the
// demo's files, makes a demo of its own instead.
//
// The shared demo is guarded: every file and folder under its folder is
// noted as made (the size and a digest of each file), and a test that
// shares it checks at its end that nothing changed. A test that wrote into
// it fails, naming what changed, and the next test is given a demo made
// afresh in another slot, so that the change does not leak into it.
#include "core/project/DemoProjectMaker.h"
#include "support/DemoSlots.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// What the making of the shared demo gave.
struct MadeDemo {
    std::unique_ptr<DemoSlot> slot; // the slot this process holds: its folder holds the demo's folder "Demo" and nothing else
    QString path;                 // the demo's project file; empty when it was not made
    qint64 startedAt = 0;         // seconds since the epoch, taken before the making started
    std::vector<QString> told;    // the messages the making showed
    bool progressLeftShown = false; // the progress window still shown after the making
    std::map<QString, QString> entries; // every entry under the slot's folder, as made

    QString folder() const { return slot ? slot->folder() : QString(); }
};

// What differs between two notes of a folder's entries: each entry
// changed, added or gone, with what it was and is.
inline std::vector<std::string> ChangedEntries(const std::map<QString, QString>& was, const std::map<QString, QString>& now)
{
    std::vector<std::string> changes;
    for (const auto& [name, before] : was) {
        const auto is = now.find(name);
        if (is == now.end())
            changes.push_back(name.toStdString() + ": gone (was " + before.toStdString() + ")");
        else if (is->second != before)
            changes.push_back(name.toStdString() + ": " + is->second.toStdString() + " (was " + before.toStdString() + ")");
    }
    for (const auto& [name, is] : now)
        if (!was.count(name))
            changes.push_back(name.toStdString() + ": added (" + is.toStdString() + ")");
    return changes;
}

namespace shared_demo_detail {

// The settings folder this process is pointed at now (where a
// TestEnvironment put it last).
inline QString SettingsFolder()
{
    const QString file =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("organisation"), QStringLiteral("program"))
            .fileName();
    return QFileInfo(QFileInfo(file).absolutePath()).absolutePath();
}

// A slot whose demo a test changed, held until the demo is made again in
// another slot, so that the new demo is in a folder of its own.
inline std::unique_ptr<DemoSlot>& Spoiled()
{
    static std::unique_ptr<DemoSlot> slot;
    return slot;
}

inline std::unique_ptr<MadeDemo> Make()
{
    auto made = std::make_unique<MadeDemo>();
    const DemoKey key{QStringLiteral("shared demo"), demo::kVersion, TestDataPath("/models/small_car.xml")};
    made->slot = TakeDemoSlot(DemoSlotsFolder(), key, [](const QString& folder) {
        // The making has settings and sinks of its own, as a test's making
        // had; the calling test's are as they were afterwards.
        DemoMaking making;
        const QString settings = SettingsFolder();
        {
            TestEnvironment env;
            making.startedAt = QDateTime::currentSecsSinceEpoch();
            making.path = demo::MakeDemoProjectFile(folder, TestDataPath("/models/small_car.xml"));
            making.told = env.ui().Messages();
            making.progressLeftShown = env.progress().Visible();
        }
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        return making;
    });
    Spoiled().reset();
    if (!made->slot)
        return made;
    made->path = made->slot->made().path;
    made->startedAt = made->slot->made().startedAt;
    made->told = made->slot->made().told;
    made->progressLeftShown = made->slot->made().progressLeftShown;
    made->entries = made->slot->entries();
    return made;
}

inline std::unique_ptr<MadeDemo>& Slot()
{
    static std::unique_ptr<MadeDemo> demo;
    return demo;
}

} // namespace shared_demo_detail

// The demo shared by the tests of this program: made at the first call,
// and made again after a test changed it.
inline const MadeDemo& SharedDemo()
{
    std::unique_ptr<MadeDemo>& demo = shared_demo_detail::Slot();
    if (!demo)
        demo = shared_demo_detail::Make();
    return *demo;
}

// What differs under the shared demo's folder from what was made (see
// ChangedEntries). Where something differs, the next SharedDemo() makes the
// demo afresh.
inline std::vector<std::string> SharedDemoChanges()
{
    std::unique_ptr<MadeDemo>& demo = shared_demo_detail::Slot();
    if (!demo)
        return {};
    std::vector<std::string> changes = ChangedEntries(demo->entries, EntriesUnder(demo->folder()));
    if (!changes.empty() && demo->slot) {
        demo->slot->Discard();
        shared_demo_detail::Spoiled() = std::move(demo->slot);
    }
    if (!changes.empty())
        demo.reset();
    return changes;
}

// Fails the running test when the shared demo's files are not as made.
inline void ExpectSharedDemoAsMade()
{
    const std::vector<std::string> changes = SharedDemoChanges();
    if (changes.empty())
        return;
    std::string list;
    for (const std::string& change : changes)
        list += "\n  " + change;
    ADD_FAILURE() << "the test wrote into the demo it shares with the other tests (a test that writes into the "
                     "demo makes one of its own):"
                  << list;
}

// The shared demo for the life of one test (declared before the document
// that opens it): at its end it checks that the demo's files are as made.
class SharedDemoUse {
public:
    SharedDemoUse() : m_demo(SharedDemo()) {}
    ~SharedDemoUse() { ExpectSharedDemoAsMade(); }
    SharedDemoUse(const SharedDemoUse&) = delete;
    SharedDemoUse& operator=(const SharedDemoUse&) = delete;

    const MadeDemo& made() const { return m_demo; }
    QString path() const { return m_demo.path; }

private:
    const MadeDemo& m_demo;
};

} // namespace testing_support
