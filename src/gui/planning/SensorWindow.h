#pragma once
// The sensor window: the sensor database of the project edited in one
// workspace window of its own (never two). The document is bound to the
// project's sensor database, exports and imports the sensor text file and
// pushes sensor properties into the project's measured data; the frame
// carries the toolbar; the view shows one list of sensors per kind on three
// tabs and adds, edits, deletes and imports sensors.
#include "core/measurement/DAQCalculator.h"
#include "platform/Commands.h"
#include "platform/CoreStatus.h"
#include "platform/Types.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>

class CDlgImportSensorList;
class CDlgSensorProperty;
class CMElement;
class CSensor;
class CSensorListView;
class CSensorProject;
class CVARNODoc;
class QMdiSubWindow;
class QIcon;
class QTabWidget;
class QToolBar;

namespace SensorWindowCmd {
constexpr UINT NewSensor = 1002;
constexpr UINT ImportWorkbook = 1132;
constexpr UINT ImportText = 1158;
constexpr UINT DeleteSensors = 1163;
constexpr UINT ExportText = 1171;
constexpr UINT EditSensor = 1175;
constexpr UINT UpdateMeasuredData = 1239;
} // namespace SensorWindowCmd

namespace SensorWindowIds {
// The document string of the window's template (title, then "SensorView").
constexpr UINT Template = 113;
constexpr UINT ConfirmImport = 6028;
constexpr UINT ConfirmDelete = 6048;
constexpr UINT ConfirmUpdate = 6319;
constexpr UINT UpdateFinished = 6320;
// The update would write into data files that other project files read:
// the data folder, the files, the project files that read them.
constexpr UINT UpdateIntoSharedData = 7938;
// Nothing was written: open experiment windows hold changes not saved yet
// to files the update would write; the windows' titles, then the files.
constexpr UINT UpdateUnderUnsavedWindows = 7995;
// Some files took the update and others did not: the files written, then
// those that stay as they were (why below, as the detail).
constexpr UINT UpdatedInSomeFiles = 7996;
// No file took the update: the files that stay as they were (why below).
constexpr UINT UpdatedInNoFile = 7997;
// The update was cancelled after it wrote the files listed; the others
// stay as they were.
constexpr UINT UpdateCancelledAfterFiles = 7998;
// No file was written because no measured data needed the update: their
// sensitivities are those of the database.
constexpr UINT NothingToUpdate = 7940;
// The same when channels of the measured data have sensors the database
// does not hold: those sensors, one a line.
constexpr UINT NothingToUpdateSomeNotInDatabase = 8313;
// Nothing was written: open experiment windows show data files the update
// would write and cannot read them again (a new measurement); the
// windows' titles, then the files.
constexpr UINT UpdateUnderWindowsThatCannotReadAgain = 7941;
constexpr UINT DefaultTitle = 6214;
constexpr UINT SensorFileFilter = 21822;
// Bitmap of the kind images, the kind icons of the three tabs.
constexpr UINT KindBitmap = 2106;
constexpr UINT AccelerometerIcon = 5001;
constexpr UINT MicrophoneIcon = 5018;
constexpr UINT HammerIcon = 5017;
// The property-list key of imported-file version texts.
constexpr int HeaderPropertyKey = 39;
} // namespace SensorWindowIds

// The image of a sensor kind (1 accelerometer, 2 microphone, 3 hammer) in
// the lists; null for another kind.
QIcon SensorKindIcon(int kind);

// Before Update Measured Data writes the files (names in the data folder):
// failed with UpdateUnderUnsavedWindows when open experiment windows hold
// changes not saved yet to any of them, naming those windows and files;
// else with UpdateUnderWindowsThatCannotReadAgain when open windows that
// show any of them could not take them again after the update, naming
// those; done otherwise.
CoreStatus HeldByUnsavedWindows(const QStringList& files);
// The last word of Update Measured Data that wrote what the outcome says
// of the files planned: UpdateFinished when every one was written,
// NothingToUpdate when none was planned and every file was read; else
// which were written and which stay as they were, with why below (each
// message: the file and the system's reason). After a cancel only what was
// written before it, or nothing when nothing was.
CoreStatus SensorUpdateTold(const QStringList& planned, const CDAQCalculator::SensorUpdateOutcome& outcome,
                            bool cancelled);

// The document: borrowed pointers to the sensor database and the project
// document, both set by the opener.
class CSensorDoc : public CCmdTarget {
public:
    CSensorDoc();
    ~CSensorDoc() override;

    void SetSensorProject(CSensorProject* project) { m_pSensorProject = project; }
    void SetProjectDocument(CVARNODoc* doc);
    // Both are null once the project they came from is no longer the open
    // one (the window outlived its project).
    CSensorProject* GetSensorProject() const;
    CVARNODoc* GetProjectDocument() const;
    // Whether the project document given is no longer the open project
    // document, or no longer holds this sensor database.
    bool IsStale() const;

    void AddView(CSensorListView* view) { m_view = view; }
    // Tells the view: with a sensor, its kind's list is refilled (hint not
    // 0) and the sensor selected; without one all lists are refilled.
    void UpdateAllViews(LPARAM hint = 0, CSensor* sensor = nullptr);
    // Marks the document and the project it belongs to modified.
    void SetModifiedFlag(BOOL modified = TRUE);
    BOOL IsModified() const { return m_bModified; }

    // Export (command 1171): asks for a ".dat" file and writes the sensor
    // text file with the title "<date time> <program> [Sensor Info.]";
    // the writer's result, 0 when cancelled.
    int OnFileSave();
    // Import (command 1158): after the question, the chosen file replaces
    // the database; a file that cannot be read leaves it as it was (said).
    void OnImportText();
    // Update measured data (command 1239).
    void OnUpdateMeasuredData();
    // Appends the text as an imported-file version record of the project.
    void AddHeaderProperty(const QString& text);
    // Opens the property dialog on the sensor of that ID (any depth below
    // the database); on OK writes the values back.
    void EditSensor(const QString& id);

    // The title line of an export made now.
    static QString ExportTitle();

private:
    CSensorProject* m_pSensorProject = nullptr;
    CVARNODoc* m_pProjectDoc = nullptr;
    // The same document as the open project document sees it.
    const void* m_pProjectLink = nullptr;
    QPointer<CSensorListView> m_view;
    BOOL m_bModified = FALSE;
};

// One list of sensors: a report list with seven columns.
class CSensorListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum { ColumnCount = 7 };
    CSensorListCtrl(int id, QWidget* parent = nullptr);
    void SetDocument(CSensorDoc* doc, CSensorListView* view) { m_pDoc = doc; m_pView = view; }
    int Id() const { return m_id; }
    // Appends one row for the sensor.
    void AddSensorRow(const CSensor* sensor);
    // Widens every column narrower than its widest cell.
    void FitColumnsToCells();
    // The IDs of the selected rows, in list order.
    QStringList SelectedIds() const;

private:
    int m_id;
    CSensorDoc* m_pDoc = nullptr;
    CSensorListView* m_pView = nullptr;
};

// The view: three tabs of sensor lists (accelerometers, microphones,
// hammers) and the modeless property dialog of new sensors.
class CSensorListView : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    enum { IDD = 4022, IDC_ACCELEROMETERS = 200, IDC_MICROPHONES = 201, IDC_HAMMERS = 202 };
    explicit CSensorListView(CSensorDoc* doc, QWidget* parent = nullptr);
    ~CSensorListView() override;

    CSensorDoc* GetDocument() const { return m_pDoc; }
    void OnInitialUpdate();
    void OnUpdate(LPARAM hint, CSensor* sensor);
    void FillTab(CMElement* folder, int tab);
    void SelectSensor(const QString& id);

    int ActiveTab() const;
    void SetActiveTab(int tab);
    CSensorListCtrl* List(int tab) const;
    QTabWidget* Tabs() const { return m_tabs; }
    CDlgSensorProperty* PropertyDialog() const;
    CDlgImportSensorList* ImportDialog() const;

    void OnNewSensor();
    void OnEditSensor();
    void OnDeleteSensors();
    // Asks for a workbook and opens the import dialog on it (at most one).
    void OnImportWorkbook();
    // One row from the import dialog: checked and added; 0 when added, 1
    // when refused.
    LRESULT OnImportRow(WPARAM wParam, const void* record);

protected:
    bool event(QEvent* e) override;

private:
    void OnPropertyDialogMessage(WPARAM wParam);

    CSensorDoc* m_pDoc;
    QTabWidget* m_tabs = nullptr;
    CSensorListCtrl* m_lists[3] = {nullptr, nullptr, nullptr};
    QPointer<CDlgSensorProperty> m_propertyDialog;
};

// The window: the toolbar above the view; owns the document.
class CSensorFrame : public QWidget {
    Q_OBJECT
public:
    explicit CSensorFrame(QWidget* parent = nullptr);
    ~CSensorFrame() override;

    CSensorDoc* GetDocument() const { return m_pDoc.get(); }
    CSensorListView* GetView() const { return m_pView; }
    QToolBar* ToolBar() const { return m_toolBar; }
    // Runs a command of the window: the view's first, then the document's.
    bool ExecuteCommand(UINT id);

private:
    std::unique_ptr<CSensorDoc> m_pDoc;
    CSensorListView* m_pView = nullptr;
    QToolBar* m_toolBar = nullptr;
};

// Puts a new sensor window into the workspace and gives its document
// window (null when it could not be made).
using SensorFrameMaker = std::function<QMdiSubWindow*(CSensorFrame* frame)>;

// The open sensor window's document window, or null.
QMdiSubWindow* GetSensorViewFrame();
// Closes the open sensor window, if any (its project is closing).
void CloseSensorWindow();
// Opens the sensor window on the database: when one is open on the open
// project it is brought forward (restored) and given back (one left over
// from a project that was closed is closed first); otherwise a new one is made through
// makeFrame, bound to the database and the project document, filled and
// remembered as the one sensor window until it closes.
QMdiSubWindow* OpenSensorWindow(CSensorProject* project, CVARNODoc* projectDoc, const SensorFrameMaker& makeFrame);
