// The check for subsystems without set-up pictures that the property list
// runs before a measurement: it lists only those without a picture file,
// opens the pictures dialog for one of them, and closes by itself once
// every subsystem has a picture.
#include "core/experiment/DaqPictures.h"
#include "core/experiment/PropertyListFixture.h"
#include "gui/experiment/DlgCheckExpPics.h"
#include "gui/experiment/DlgDaqPicture.h"
#include "gui/experiment/DlgExpProperty2.h"
#include "gui/experiment/MeasurementSetupHooks.h"
#include "gui/ui/DialogRunner.h"
#include "platform/ScopedHook.h"

#include <QDir>
#include <QFile>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class PictureCheck : public ::testing::Test {
protected:
    PictureCheck()
    {
        p.doc.SetPathName(QDir(p.env.tempPath()).filePath(QStringLiteral("project.vrn")));
        folder = DaqPicturesFolder();
        QDir().mkpath(folder);
        for (const char* name : {"Engine", "Roof", "Floor"})
            subsystems.Add(QString::fromLatin1(name));
    }
    void Touch(const QString& file) const
    {
        QFile f(QDir(folder).filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    // Records the dialogs run: the check picks its first row and opens its
    // pictures; the pictures dialog stores one picture of its name.
    void RecordRuns()
    {
        m_runner = InstallHook(SetDialogRunner, [this](QDialog& d) {
            if (auto* pictures = dynamic_cast<CDlgDaqPicture*>(&d)) {
                shown << pictures->GetName();
                Touch(pictures->GetName() + QStringLiteral("~1.jpg"));
                return int(QDialog::Accepted);
            }
            auto* check = dynamic_cast<CDlgCheckExpPics*>(&d);
            if (!check)
                return int(QDialog::Rejected);
            shown << QStringLiteral("check");
            while (check->ListBox()->count() > 0) {
                listed << check->ListBox()->item(0)->text();
                check->ListBox()->setCurrentRow(0);
                check->OpenPictures();
            }
            return check->result();
        });
    }

    PropertyListProject p;
    QString folder;
    CZuSubsystemTable subsystems;
    QStringList shown;
    QStringList listed;

private:
    CScopedHook m_runner;
};

TEST_F(PictureCheck, EverySubsystemWithPicturesClosesAtOnce)
{
    Touch(QStringLiteral("Engine~1.jpg"));
    Touch(QStringLiteral("Roof~2.bmp"));
    Touch(QStringLiteral("Floor~1.jpeg"));
    RecordRuns();
    CDlgCheckExpPics check(subsystems);
    EXPECT_EQ(check.DoModal(), IDOK);
    EXPECT_TRUE(shown.isEmpty());

    // The property list's hook behaves the same.
    CHookInstallations setupHooks;
    InstallMeasurementSetupHooks(&setupHooks);
    ASSERT_TRUE(CDlgExpProperty2::GetHooks().checkPictures);
    CDlgExpProperty2::GetHooks().checkPictures(subsystems, nullptr);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PictureCheck, OnlySubsystemsWithoutPicturesAreListedUntilEachHasOne)
{
    Touch(QStringLiteral("Roof~1.jpg"));
    Touch(QStringLiteral("Engine2~1.jpg")); // another name's picture
    RecordRuns();
    CDlgCheckExpPics check(subsystems);
    EXPECT_EQ(check.DoModal(), IDOK);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("check"), QStringLiteral("Engine"), QStringLiteral("Floor")}));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Engine"), QStringLiteral("Floor")}));
}

TEST_F(PictureCheck, OpeningWithoutASelectionDoesNothing)
{
    CDlgCheckExpPics check(subsystems);
    check.Refill();
    ASSERT_EQ(check.ListBox()->count(), 3);
    RecordRuns();
    check.OpenPictures();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(check.ListBox()->count(), 3);
}

} // namespace
