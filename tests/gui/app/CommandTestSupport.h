#pragma once
// Shared set-up of the command tests: the demo project opened in the
// application, selecting in the project window, stand-in view templates
// and fake windows for the slots of later libraries.
#include "AppTestSupport.h"

#include "gui/app/DocTemplate.h"
#include "gui/ui/DialogRunner.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class CAnalysisProject;
class CDAQExperiment;
class CDaqProject;
class CExpFrame;
class CMElement;
class CVARNODoc;
class CVARNOProject;

namespace app_testing {

// A view family's template that records what it is asked to open and opens
// an empty window for it.
class StandInTemplate : public CViewTemplate {
public:
    StandInTemplate(UINT id, const QString& docName, CVARNOApp& app);
    QMdiSubWindow* OpenView(const ViewRequest& request) override;
    std::vector<OpenDocument> OpenDocuments() const override;

    std::vector<ViewRequest> requests;
    // When false, OpenView makes nothing (a document that cannot be made).
    bool makes = true;

private:
    CVARNOApp& m_app;
    std::vector<OpenDocument> m_docs;
};

// Registers a stand-in for one document name; gives it (owned by the app).
StandInTemplate* AddStandIn(CVARNOApp& app, UINT id, const QString& docName);

// The demo project made once per test program from the small car model;
// empty when it cannot be made. It is kept in a demo slot of the program's
// build folder (support/DemoSlots.h), and the program's next process reuses
// it while it is exactly as made. It is guarded as SharedDemo() is
// (support/SharedDemo.h): a test given it that wrote into its files fails,
// naming what changed, and the next test is given a demo made afresh.
QString DemoProjectFile();
// A demo made into the folder from the small car model, for a test that
// needs one of its own; its progress goes to a silent sink, not to an open
// main window (painting it at every step costs more than the making).
QString MakeQuietDemo(const QString& folder);

// Size and md5 of a file; size -1 when it cannot be read.
struct FileSum {
    qint64 size = -1;
    QByteArray md5;
    bool operator==(const FileSum&) const = default;
};
FileSum SumOf(const QString& path);
std::ostream& operator<<(std::ostream& os, const FileSum& sum);

// The demo's project file and .daq files copied into the folder (made
// when missing), for a test that writes them; the copy's project file,
// empty when a copy failed.
QString CopyOfDemo(const QString& folder);

// Closes the open project without its save question: the demo file is
// shared by the tests of the program and stays as made.
void CloseWithoutSaving(CVARNOApp& app);

// Makes the tab of the project active and selects the elements in its tree
// (none: an empty selection).
void SelectIn(CVARNOApp& app, CMElement* project, const std::vector<CMElement*>& elements = {});

// The first element of the class under the element (the element itself included).
template <class T>
T* FirstOf(CMElement* element)
{
    if (auto* t = dynamic_cast<T*>(element))
        return t;
    for (int i = 0; element && i < element->GetChildCount(); ++i)
        if (T* t = FirstOf<T>(element->GetChild(i)))
            return t;
    return nullptr;
}

// A new measurement of the DAQ project: its experiment properties opened
// from its tab and confirmed (the caller's dialog runner answers the
// questions). Gives the measurement's window, or null when none became the
// active one.
CExpFrame* OpenNewMeasurement(CVARNOApp& app, CDaqProject* daq);

// The stored experiment in its window (run state 1); null when it did not
// open.
CExpFrame* OpenStoredExperiment(CVARNOApp& app, CDAQExperiment* experiment);

// The experiments under the element (the element itself included), in tree order.
std::vector<CDAQExperiment*> ExperimentsOf(CMElement* element);

// What an experiment's .daq file holds: the data sets of its pulse signal
// and the sensor ID of the first datum of its own excitation (-1 and empty
// when it cannot be read).
struct StoredExperiment {
    int pulseSets = -1;
    QString firstSensor;
};
StoredExperiment ReadStoredExperiment(CDAQExperiment* experiment);

// The demo's RPM (0) or order-tracking (1) analysis project.
CAnalysisProject* DemoAnalysis(CVARNOProject* root, int type);

// The demo project opened in the application, with its RPM and
// order-tracking analyses and its first DAQ project; closed without saving
// at the end.
class DemoProjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs between the application's start and the demo's opening.
    virtual void BeforeOpening() {}

    testing_support::TestEnvironment env;
    CScopedHook services = NoStartupServices();
    CVARNOApp app;
    CVARNODoc* doc = nullptr;
    CVARNOProject* root = nullptr;
    CAnalysisProject* rpm = nullptr;
    CAnalysisProject* ot = nullptr;
    CDaqProject* daq = nullptr;
};

} // namespace app_testing
