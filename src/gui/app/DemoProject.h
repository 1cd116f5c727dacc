#pragma once
// The demo project: a project made from the example model, kept in a
// folder of its own so that it opens again on later starts.
#include <QString>

class CoreStatus;

// The model file of the demo: VARNO_DEMO_MODEL when set, else the example
// model beside the program or in its installed data folder; when neither
// has it, the path beside the program where it was looked for.
QString ExampleModelFile();
// Makes "<folder>/Demo/Demo.vrn" from the model file unless a demo of the
// current version is there (demo::MakeDemoProjectFile): the model project
// and, when the model has a cavity and a shell, a DAQ project of a
// synthetic run-up with an RPM and an order-tracking analysis, solved. A
// demo that holds the user's work is never written over: the new one is
// made beside it ("Demo 2", ...), and status tells where. Gives the
// project file; empty on failure, with status saying that the demo could
// not be made, where and why.
QString MakeDemoProject(const QString& folder, const QString& modelFile, CoreStatus& status);
// The same where the reason is not told.
QString MakeDemoProject(const QString& folder, const QString& modelFile);
