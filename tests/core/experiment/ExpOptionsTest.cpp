// The graph options of the experiment window and their three values in the
// settings store.
#include "core/experiment/ExpOptions.h"

#include "platform/ScopedHook.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TestEnvironment;

namespace {

// Checks how CExpOptions gets its graph values from the settings store on construction and how
// SaveGraphDefaults writes the band type and colour back. A TestEnvironment comes first in each
// test, as it gives the store its backend and collects the messages shown to the user. The tests
// of a failing store hook in another backend before constructing the options, since that is when
// the store is read. They restore the old one before comparing results.
const QString kStoreFailedText = QStringLiteral("The settings store could not be opened. Default values are used.");

// A store whose keys open, read nothing and refuse to write one value name.
class RefusingBackend : public ISettingsBackend {
public:
    explicit RefusingBackend(QString refused) : m_refused(std::move(refused)) {}
    std::unique_ptr<ISettingsKey> OpenKey(const QString&) override { return std::make_unique<Key>(this); }
    // Holds accepted names in the order of the writes; a refused name returns before it is added.
    std::vector<QString> written;

private:
    struct Key : ISettingsKey {
        explicit Key(RefusingBackend* owner) : m_owner(owner) {}
        bool WriteDWord(const QString& name, int) override
        {
            if (name == m_owner->m_refused)
                return false;
            m_owner->written.push_back(name);
            return true;
        }
        bool WriteString(const QString&, const QString&) override { return false; }
        // Reading nothing makes the options start from zero, so these tests depend on the writes
        // alone.
        std::optional<int> ReadDWord(const QString&) override { return std::nullopt; }
        std::optional<QString> ReadString(const QString&) override { return std::nullopt; }
        // Borrowed pointer: a key must not outlive the backend that opened it.
        RefusingBackend* m_owner;
    };
    QString m_refused;
};

TEST(ExpOptions, EmptyStoreGivesZeroForEveryMember)
{
    TestEnvironment env;
    CExpOptions o;
    EXPECT_EQ(o.GetGraphBandType(), 0);
    EXPECT_EQ(o.GetGraphColor(), 0);
    EXPECT_EQ(o.GetInputRange(), 0);
    for (int r = 0; r < CExpOptions::kRangeCount; ++r) {
        EXPECT_EQ(o.GetRangeMode(r), 0);
        EXPECT_EQ(o.GetUpperBound(r), 0.0);
        EXPECT_EQ(o.GetLowerBound(r), 0.0);
    }
    EXPECT_TRUE(env.ui().Messages().empty());
}

TEST(ExpOptions, StoredValuesAreReadAndMinusOneCountsAsMissing)
{
    TestEnvironment env;
    {
        // The inner scope destroys reg before the options are constructed and read the store.
        CHSEARegOptions reg;
        ASSERT_TRUE(reg.Open());
        ASSERT_TRUE(reg.SetDWord("DAQ_GraphBandType", 1));
        ASSERT_TRUE(reg.SetDWord("DAQ_GraphColor", -1));
        ASSERT_TRUE(reg.SetDWord("DAQ_InputRange", 3));
    }
    CExpOptions o;
    EXPECT_EQ(o.GetGraphBandType(), 1);
    EXPECT_EQ(o.GetGraphColor(), 0);
    EXPECT_EQ(o.GetInputRange(), 3);
}

TEST(ExpOptions, SavedDefaultsAreWhatANewRecordReads)
{
    TestEnvironment env;
    CExpOptions o;
    o.SetGraphBandType(1);
    o.SetGraphColor(2);
    o.SetInputRange(4); // never saved
    ASSERT_EQ(o.SaveGraphDefaults(), 1);
    CExpOptions again;
    EXPECT_EQ(again.GetGraphBandType(), 1);
    EXPECT_EQ(again.GetGraphColor(), 2);
    // The 4 set above stayed in the first object, so a new one finds no input range and starts at
    // 0.
    EXPECT_EQ(again.GetInputRange(), 0);
}

TEST(ExpOptions, ClosedStoreSaysSoKeepsZeroAndSavesNothing)
{
    TestEnvironment env;
    CFailingSettingsBackend failing;
    // The backend is declared before the hook, so it is still alive when the hook is destroyed.
    CScopedHook backend = InstallHook(SetSettingsBackend, &failing);
    CExpOptions o;
    o.SetGraphBandType(1);
    const int saved = o.SaveGraphDefaults();
    backend.Restore();
    EXPECT_EQ(saved, 0);
    // One object constructed, changed and saved gives the text twice, so a failed open is reported
    // anew and not just the first time.
    EXPECT_EQ(env.ui().Messages(), (std::vector<QString>{kStoreFailedText, kStoreFailedText}));
    EXPECT_EQ(o.GetGraphColor(), 0);
    EXPECT_EQ(o.GetInputRange(), 0);
}

TEST(ExpOptions, AFailedWriteFailsTheSave)
{
    TestEnvironment env;
    {
        // The band type is refused: the colour is not even tried.
        RefusingBackend refusing(QStringLiteral("DAQ_GraphBandType"));
        CScopedHook backend = InstallHook(SetSettingsBackend, &refusing);
        CExpOptions o;
        EXPECT_EQ(o.SaveGraphDefaults(), 0);
        backend.Restore();
        EXPECT_TRUE(refusing.written.empty());
    }
    {
        RefusingBackend refusing(QStringLiteral("DAQ_GraphColor"));
        CScopedHook backend = InstallHook(SetSettingsBackend, &refusing);
        CExpOptions o;
        EXPECT_EQ(o.SaveGraphDefaults(), 0);
        backend.Restore();
        // The band type is written first and stays written when the colour then fails; the result
        // 0 does not mean an untouched store.
        EXPECT_EQ(refusing.written, std::vector<QString>{QStringLiteral("DAQ_GraphBandType")});
    }
    EXPECT_TRUE(env.ui().Messages().empty());
}

} // namespace
