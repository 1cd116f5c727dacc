#include "gui/model/DlgInputPowerData.h"

#include "core/elements/ElementKinds.h"
#include "core/analysis/HSEAResultData.h"
#include "core/elements/MElement.h"
#include "core/elements/ZuFunc.h"
#include "core/model/HSEAGeneralData.h"
#include "core/model/HSEAModelData.h"
#include "core/model/ModelProject.h"
#include "core/projectbase/BaseProject.h"
#include "core/project/VARNODoc.h"
#include "gui/ui/DialogRunner.h"
#include "gui/ui/DlgRename.h"
#include "gui/ui/DlgSelectSubsystem.h"
#include "gui/views/ResultViewRouting.h"
#include "platform/Format.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScopedHook.h"
#include "platform/UiSink.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {
constexpr WPARAM kFirstTab = 0;
constexpr WPARAM kActiveTab = static_cast<WPARAM>(-1);
constexpr int kPowerKind = 0;
// The editor's title and button texts.
constexpr UINT kEditorTitle = 23780;
constexpr UINT kNewText = 23781;
constexpr UINT kRenameText = 23782;
constexpr UINT kDeleteText = 23783;
constexpr UINT kAddText = 23784;
constexpr UINT kRemoveText = 23785;
constexpr UINT kShowText = 23786;
constexpr UINT kCloseText = 23787;
constexpr UINT kCancelText = 23788;
constexpr UINT kSolveText = 23789;

// Adds the element to the owner's list through the project that holds the
// owner, which tells the project window and marks the document modified.
void AddToTree(CMElement* owner, CMElement* element)
{
    if (CBaseProject* project = CBaseProject::Holding(element))
        project->AddElement(owner, element);
    else if (owner->GetChildIndex(element) < 0)
        owner->AddChild(element);
}

// Deletes the element through the project that holds it.
void DeleteFromTree(CMElement* element)
{
    if (CBaseProject* project = CBaseProject::Holding(element))
        project->DeleteElement(element);
    else if (CMElement* owner = element->GetOwner(); !owner || !owner->DeleteChild(element, TRUE))
        delete element;
}

// The element of the root's tree (the root or below it) that is the one
// given, which may be gone and is only compared; null when none is.
CMElement* Holding(CMElement* root, const CMElement* element)
{
    if (!root || root == element)
        return root;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (CMElement* found = Holding(root->GetChild(i), element))
            return found;
    return nullptr;
}

CDlgInputPowerData::Solver& SolverSlot()
{
    static CDlgInputPowerData::Solver solver;
    return solver;
}

// The input-power functions of a set, in child order.
std::vector<CZuPowerFunc*> PowerFunctions(const CHSEAGeneralData* set)
{
    std::vector<CZuPowerFunc*> out;
    if (!set)
        return out;
    for (int i = 0; i < set->GetChildCount(); ++i)
        if (auto* f = dynamic_cast<CZuPowerFunc*>(set->GetChild(i)))
            out.push_back(f);
    return out;
}

std::vector<double> ValuesOf(const CZuPowerFunc* f)
{
    std::vector<double> v;
    if (!f)
        return v;
    for (int i = 0; i < f->GetDataCount(); ++i)
        v.push_back(f->DataValue(i));
    return v;
}
} // namespace

void CDlgInputPowerData::InstallEditorFactory(CHookInstallations* installed)
{
    CHookInstallations hooks;
    hooks.Install(&CDockTreeWnd::SetInputPowerEditorFactory,
                  [](CMElement* modelProject, CDockTreeWnd* window) -> IInputPowerEditor* {
                      return new CDlgInputPowerData(modelProject, window, window->Handle());
                  });
    hooks.MoveTo(installed);
}

CDlgInputPowerData::Solver CDlgInputPowerData::SetSolver(Solver solver)
{
    return std::exchange(SolverSlot(), std::move(solver));
}

const CDlgInputPowerData::Solver& CDlgInputPowerData::GetSolver()
{
    return SolverSlot();
}

CDlgInputPowerData::Solver CDlgInputPowerData::AnalysisSolver()
{
    Solver solver;
    solver.findOrMakeResult = [](CMElement* element, CHSEAModelData* model, const QString& name) -> CMElement* {
        CMElementList named;
        element->Find(name, named, TRUE);
        for (CMElement* e : named)
            if (auto* result = dynamic_cast<CHSEAResultData*>(e))
                return result;
        auto* result = new CHSEAResultData(model, nullptr, name, element);
        AddToTree(element, result);
        return result;
    };
    solver.solve = [](CMElement* element, CHSEAModelData* model, CHSEAGeneralData* set) -> BOOL {
        auto* result = dynamic_cast<CHSEAResultData*>(element);
        return result && result->AddInputPower(set, FALSE) && result->UpdateAllData(model, 1, nullptr) ? TRUE : FALSE;
    };
    return solver;
}

CDlgInputPowerData::CDlgInputPowerData(CMElement* modelProject, QWidget* parent, QObject* messageTarget)
    : QDialog(parent),
      m_modelProject(modelProject),
      m_target(messageTarget ? messageTarget : parent),
      m_sets(new QComboBox(this)),
      m_subsystems(new QListWidget(this)),
      m_newSet(new QPushButton(ResString(kNewText), this)),
      m_renameSet(new QPushButton(ResString(kRenameText), this)),
      m_deleteSet(new QPushButton(ResString(kDeleteText), this)),
      m_addSubsystem(new QPushButton(ResString(kAddText), this)),
      m_removeSubsystem(new QPushButton(ResString(kRemoveText), this)),
      m_showFunction(new QPushButton(ResString(kShowText), this)),
      m_ok(new QPushButton(ResString(kCloseText), this)),
      m_cancel(new QPushButton(ResString(kCancelText), this))
{
    setObjectName(QStringLiteral("DlgInputPowerData"));
    setWindowTitle(ResString(kEditorTitle));
    setModal(false);
    m_sets->setObjectName(QStringLiteral("combo%1").arg(IDC_SETS));
    m_subsystems->setObjectName(QStringLiteral("list%1").arg(IDC_SUBSYSTEMS));
    m_subsystems->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ok->setDefault(true);

    auto* setRow = new QHBoxLayout;
    setRow->addWidget(m_sets, 1);
    setRow->addWidget(m_newSet);
    setRow->addWidget(m_renameSet);
    setRow->addWidget(m_deleteSet);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_addSubsystem);
    listButtons->addWidget(m_removeSubsystem);
    listButtons->addWidget(m_showFunction);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_subsystems, 1);
    listRow->addLayout(listButtons);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(m_ok);
    okRow->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(setRow);
    layout->addLayout(listRow);
    layout->addLayout(okRow);

    connect(m_sets, &QComboBox::activated, this, [this](int) {
        FillSubsystemList();
        EnableSetButtons(true);
    });
    connect(m_newSet, &QPushButton::clicked, this, &CDlgInputPowerData::OnNewSet);
    connect(m_renameSet, &QPushButton::clicked, this, &CDlgInputPowerData::OnRenameSet);
    connect(m_deleteSet, &QPushButton::clicked, this, &CDlgInputPowerData::OnDeleteSet);
    connect(m_addSubsystem, &QPushButton::clicked, this, &CDlgInputPowerData::OnAddSubsystem);
    connect(m_removeSubsystem, &QPushButton::clicked, this, &CDlgInputPowerData::OnRemoveSubsystem);
    connect(m_showFunction, &QPushButton::clicked, this, &CDlgInputPowerData::OnShowFunction);
    connect(m_subsystems, &QListWidget::itemDoubleClicked, this, &CDlgInputPowerData::OnShowFunction);
    connect(m_ok, &QPushButton::clicked, this, &CDlgInputPowerData::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgInputPowerData::OnCancel);

    EnableSetButtons(false);
    FillSetList();

    // What Cancel puts back.
    for (CMElement* set : InputPowerSets())
        if (const CMElement* owner = set->GetOwner())
            m_opened.push_back({set, owner, owner->GetChildIndex(set), set->StoredBytes()});
    if (const CVARNODoc* doc = GetOpenProjectDocument()) {
        m_wasModified = doc->IsModified() != FALSE;
        m_marksAtOpening = doc->ModifiedMarks();
    }
}

CDlgInputPowerData::OwnMarks::OwnMarks(std::uint64_t& count) : m_count(count), m_before(0)
{
    if (const CVARNODoc* doc = GetOpenProjectDocument())
        m_before = doc->ModifiedMarks();
}

CDlgInputPowerData::OwnMarks::~OwnMarks()
{
    if (const CVARNODoc* doc = GetOpenProjectDocument())
        m_count += doc->ModifiedMarks() - m_before;
}

CDlgInputPowerData::~CDlgInputPowerData() = default;

QPushButton* CDlgInputPowerData::Button(int id) const
{
    switch (id) {
    case IDC_NEW_SET: return m_newSet;
    case IDC_RENAME_SET: return m_renameSet;
    case IDC_DELETE_SET: return m_deleteSet;
    case IDC_ADD_SUBSYSTEM: return m_addSubsystem;
    case IDC_REMOVE_SUBSYSTEM: return m_removeSubsystem;
    case IDC_SHOW_FUNCTION: return m_showFunction;
    default: return nullptr;
    }
}

void CDlgInputPowerData::SetMode(int mode)
{
    if (mode == 1) {
        m_cancel->show();
        m_ok->setText(ResString(kSolveText));
    } else if (mode == 0) {
        m_cancel->hide();
        m_ok->setText(ResString(kCloseText));
    } else {
        return;
    }
    m_mode = mode;
}

CModelProject* CDlgInputPowerData::ModelProject() const
{
    return dynamic_cast<CModelProject*>(m_modelProject);
}

LRESULT CDlgInputPowerData::Send(UINT message, WPARAM wParam, CMElement* element) const
{
    return SendMessage(m_target, message, wParam, reinterpret_cast<LPARAM>(element));
}

void CDlgInputPowerData::EnableSetButtons(bool enable)
{
    m_addSubsystem->setEnabled(enable);
    m_removeSubsystem->setEnabled(enable);
    m_showFunction->setEnabled(enable);
    m_deleteSet->setEnabled(enable);
}

// ---------------------------------------------------------------- lists

CMElementList CDlgInputPowerData::InputPowerSets() const
{
    CMElementList sets;
    if (m_modelProject)
        m_modelProject->Find(CModelProject::kKindInputPower, sets, TRUE);
    return sets;
}

bool CDlgInputPowerData::IsSetName(const QString& name, const CMElement* except) const
{
    for (CMElement* set : InputPowerSets())
        if (set != except && set->GetName() == name)
            return true;
    return false;
}

void CDlgInputPowerData::FillSetList()
{
    m_sets->clear();
    for (CMElement* set : InputPowerSets())
        m_sets->addItem(set->GetName());
    m_sets->setCurrentIndex(-1);
    FillSubsystemList();
}

CHSEAGeneralData* CDlgInputPowerData::GetSelectedSet() const
{
    const int index = m_sets->currentIndex();
    if (!m_modelProject || index < 0)
        return nullptr;
    // By place, so that two sets of one name (from an older file) are told apart.
    const CMElementList sets = InputPowerSets();
    const QString name = m_sets->currentText();
    if (index < sets.GetSize() && sets[index]->GetName() == name)
        return dynamic_cast<CHSEAGeneralData*>(sets[index]);
    for (CMElement* set : sets)
        if (set->GetName() == name)
            return dynamic_cast<CHSEAGeneralData*>(set);
    return nullptr;
}

void CDlgInputPowerData::FillSubsystemList()
{
    m_subsystems->clear();
    for (CZuPowerFunc* f : PowerFunctions(GetSelectedSet()))
        m_subsystems->addItem(f->GetSubsystemName());
}

bool CDlgInputPowerData::SelectSet(const QString& name)
{
    const int index = m_sets->findText(name, Qt::MatchExactly);
    if (index < 0)
        return false;
    m_sets->setCurrentIndex(index);
    FillSubsystemList();
    EnableSetButtons(true);
    return true;
}

bool CDlgInputPowerData::SelectSubsystemLine(const QString& subsystem)
{
    const QList<QListWidgetItem*> found = m_subsystems->findItems(subsystem, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    m_subsystems->setCurrentItem(found.front());
    return true;
}

CZuPowerFunc* CDlgInputPowerData::GetSelectedFunction() const
{
    const int row = m_subsystems->currentRow();
    if (row < 0 || m_subsystems->currentItem() == nullptr || !m_subsystems->currentItem()->isSelected())
        return nullptr;
    const std::vector<CZuPowerFunc*> functions = PowerFunctions(GetSelectedSet());
    return row < static_cast<int>(functions.size()) ? functions[static_cast<std::size_t>(row)] : nullptr;
}

QStringList CDlgInputPowerData::ModelSubsystemNames() const
{
    CModelProject* project = ModelProject();
    return project ? project->GetSubsystemTable()->Names() : QStringList();
}

// ---------------------------------------------------------------- operations

CHSEAGeneralData* CDlgInputPowerData::NewSet()
{
    const OwnMarks counted(m_ownMarks);
    CModelProject* project = ModelProject();
    if (!project)
        return nullptr;
    int bandType = -1;
    double start = 0.0, end = 0.0;
    project->GetModelFreqInfo(bandType, start, end);
    const QString base = QStringLiteral("Input Power Data");
    auto* set = new CHSEAGeneralData(base, project, CModelProject::kKindInputPower, bandType, start, end);
    // A set kept from an earlier session may carry the same number.
    for (int number = set->GetSerialNumber() + 1; IsSetName(set->GetName(), set); ++number)
        set->SetName(FormatResString(GeneralDataIds::DataName, {base, number}));
    project->AddElement(project, set);
    Send(Msg::AddElement, kFirstTab, set);
    FillSetList();
    SelectSet(set->GetName());
    return set;
}

BOOL CDlgInputPowerData::RenameSet(const QString& name)
{
    const OwnMarks counted(m_ownMarks);
    CHSEAGeneralData* set = GetSelectedSet();
    if (!set || name.isEmpty())
        return FALSE;
    if (IsSetName(name, set)) {
        AfxMessageBox(FormatResString(InputPowerIds::DuplicateSetName, {name}), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    set->SetName(name);
    Send(Msg::AddElement, kFirstTab, set);
    FillSetList();
    SelectSet(name);
    return TRUE;
}

BOOL CDlgInputPowerData::DeleteSet()
{
    const OwnMarks counted(m_ownMarks);
    CHSEAGeneralData* set = GetSelectedSet();
    if (!set)
        return FALSE;
    Send(Msg::RemoveElement, kFirstTab, set);
    // A set found below another element of the model project goes from its own owner.
    DeleteFromTree(set);
    FillSetList();
    EnableSetButtons(false);
    return TRUE;
}

CZuPowerFunc* CDlgInputPowerData::AddSubsystem(const QString& subsystem)
{
    const OwnMarks counted(m_ownMarks);
    CHSEAGeneralData* set = GetSelectedSet();
    if (!set || subsystem.isEmpty())
        return nullptr;
    QString name = subsystem;
    if (CModelProject* project = ModelProject())
        project->GetSubsystemType(name, TRUE);
    CZuPowerFunc* before = set->FindInputPower(name, kPowerKind);
    const std::vector<double> oldValues = ValuesOf(before);
    CBaseProject* project = CBaseProject::Holding(set);
    // A new function goes into the set's list through the project's one
    // call, which tells the window and marks the document modified.
    CZuPowerFunc* f = before || !project ? set->CreateInputPower(name, kPowerKind)
                                         : dynamic_cast<CZuPowerFunc*>(project->AddElementMadeBy(
                                               [&] { return set->CreateInputPower(name, kPowerKind); }));
    if (!f)
        return nullptr;
    if (!before) {
        Send(Msg::AddElement, kFirstTab, f);
    } else if (ValuesOf(f) != oldValues) {
        // The function is in the tree already: the values changed, so the
        // project has changed.
        if (CVARNODoc* doc = GetOpenProjectDocument())
            doc->SetModifiedFlag(TRUE);
    }
    FillSubsystemList();
    return f;
}

BOOL CDlgInputPowerData::RemoveSubsystem(const QString& subsystem)
{
    const OwnMarks counted(m_ownMarks);
    CHSEAGeneralData* set = GetSelectedSet();
    CZuPowerFunc* f = set ? set->FindInputPower(subsystem, kPowerKind) : nullptr;
    if (!f)
        return FALSE;
    Send(Msg::RemoveElement, kFirstTab, f);
    DeleteFromTree(f);
    FillSubsystemList();
    return TRUE;
}

int CDlgInputPowerData::Solve()
{
    if (!m_solveElement)
        return 0;
    auto* model = dynamic_cast<CHSEAModelData*>(m_solveElement->FindOne(CModelProject::kKindHybrid, TRUE));
    if (!model) {
        AfxMessageBox(InputPowerIds::NoHybridModel, MB_OK);
        return 0;
    }
    CHSEAGeneralData* set = GetSelectedSet();
    if (!set) {
        AfxMessageBox(InputPowerIds::NoInputPowerSet, MB_OK);
        return 0;
    }
    const QString name = Sprintf(QStringLiteral("Result [%s]"), {set->GetName()});
    const Solver& solver = GetSolver();
    CMElement* result = nullptr;
    BOOL solved = FALSE;
    if (solver.findOrMakeResult && solver.solve) {
        result = solver.findOrMakeResult(m_solveElement, model, name);
        if (result)
            solved = solver.solve(result, model, set);
    } else {
        // Without the analysis engine nothing solves; a result of that name
        // is still the one a failed solve removes.
        CMElementList named;
        m_solveElement->Find(name, named, TRUE);
        for (CMElement* e : named)
            if (e->GetKind() == ElementKind::HybridResult) {
                result = e;
                break;
            }
    }
    if (solved) {
        Send(Msg::AddElement, kActiveTab, result);
        return 1;
    }
    AfxMessageBox(InputPowerIds::SolveFailed, MB_OK);
    if (result) {
        Send(Msg::RemoveElement, kActiveTab, result);
        DeleteFromTree(result);
    }
    return 0;
}

// ---------------------------------------------------------------- handlers

void CDlgInputPowerData::OnNewSet()
{
    NewSet();
}

void CDlgInputPowerData::OnRenameSet()
{
    CHSEAGeneralData* set = GetSelectedSet();
    if (!set)
        return;
    CDlgRename dlg(set->GetName(), this);
    if (RunDialog(dlg) == QDialog::Accepted)
        RenameSet(dlg.GetName());
}

void CDlgInputPowerData::OnDeleteSet()
{
    DeleteSet();
}

void CDlgInputPowerData::OnAddSubsystem()
{
    if (!GetSelectedSet())
        return;
    CDlgSelectSubsystem picker(this);
    picker.EnableWaveTypeChoice(FALSE);
    picker.SetSubsystems(ModelSubsystemNames());
    if (RunDialog(picker) == QDialog::Accepted)
        AddSubsystem(picker.GetSelectedName());
}

void CDlgInputPowerData::OnRemoveSubsystem()
{
    QListWidgetItem* item = m_subsystems->currentItem();
    if (item && item->isSelected())
        RemoveSubsystem(item->text());
}

void CDlgInputPowerData::OnShowFunction()
{
    CZuPowerFunc* f = GetSelectedFunction();
    if (f)
        OpenResultWindow(f, this);
}

void CDlgInputPowerData::OnOK()
{
    if (m_mode == 1 && Solve() == 0)
        return;
    Close();
}

void CDlgInputPowerData::OnCancel()
{
    if (m_mode != 0) {
        CVARNODoc* doc = GetOpenProjectDocument();
        // Marked by nothing but the dialog's own operations since it opened.
        const bool onlyOwnMarks = doc && doc->ModifiedMarks() - m_marksAtOpening == m_ownMarks;
        RestoreSetsAsOpened();
        if (doc && onlyOwnMarks && !m_wasModified)
            doc->SetModifiedFlag(FALSE);
    }
    Close();
}

void CDlgInputPowerData::RestoreSetsAsOpened()
{
    std::vector<bool> standing(m_opened.size(), false);
    std::vector<CMElement*> changed;
    for (CMElement* set : InputPowerSets()) {
        bool asOpened = false;
        for (std::size_t i = 0; i < m_opened.size() && !asOpened; ++i) {
            const OpenedSet& was = m_opened[i];
            if (!standing[i] && was.original == set && was.owner == set->GetOwner() && was.bytes == set->StoredBytes())
                standing[i] = asOpened = true;
        }
        if (!asOpened)
            changed.push_back(set);
    }
    for (CMElement* set : changed)
        DeleteFromTree(set);
    // The kept copies go back in the order of their places, each into an
    // owner that is still in the model project's tree.
    std::vector<std::size_t> back;
    for (std::size_t i = 0; i < m_opened.size(); ++i)
        if (!standing[i])
            back.push_back(i);
    std::stable_sort(back.begin(), back.end(),
                     [this](std::size_t a, std::size_t b) { return m_opened[a].index < m_opened[b].index; });
    for (std::size_t i : back) {
        const OpenedSet& was = m_opened[i];
        CMElement* owner = Holding(m_modelProject, was.owner);
        CMElement* copy = owner ? CMElement::FromStoredBytes(was.bytes) : nullptr;
        if (!copy)
            continue;
        auto* project = dynamic_cast<CBaseProject*>(owner);
        if (!project)
            project = CBaseProject::Holding(owner);
        if (project)
            project->AddElement(owner, copy, was.index);
        else
            owner->InsertChild(was.index, copy);
        Send(Msg::AddElement, kFirstTab, copy);
    }
    FillSetList();
    EnableSetButtons(false);
}

void CDlgInputPowerData::Close()
{
    // The parent destroys the dialog on this message; without one that
    // does, the dialog is at least put away.
    Send(Msg::InputPowerEditor, Msg::InputPowerEditorDestroy, nullptr);
    hide();
}
