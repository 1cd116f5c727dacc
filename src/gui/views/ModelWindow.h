#pragma once
// The 3-D model window: the subsystems of a model file as a tree and as
// outlines in a fixed isometric projection, side by side in a worksheet.
// Its document holds the model data (never a copy) with what is selected
// and coloured; the table windows and the subsystem pickers highlight in
// it. One model window is open at a time, of either kind: "ModelView" for
// model data of other file types, "ModelView2" for XML model files.
#include "gui/views/DocTemplateBase.h"
#include "gui/views/HSEADataWindow.h"
#include "platform/Types.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTreeWidget>
#include <QWidget>
#include <utility>

class CModelData;
class QMdiArea;
class QSplitter;

class C3DModelDoc : public QObject, public IModelWindow {
    Q_OBJECT
public:
    explicit C3DModelDoc(QObject* parent = nullptr) : C3DModelDoc(0, parent) {}
    ~C3DModelDoc() override;

    // 0 for "ModelView", 1 for "ModelView2".
    int GetViewKind() const { return m_kind; }
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    // Shows the model (held, not copied); the document becomes the open
    // model window of its kind that the table windows and pickers find.
    void LoadModel(CModelData* model);
    CModelData* GetModel() const { return m_model; }
    // The window closes: the model is let go and the document no longer
    // takes highlights.
    void Detach();

    // Highlighting (names without wave signs; a name ending in a wave sign
    // is found too). Each change redraws the views.
    BOOL Highlight(const QString& subsystemName) override;
    BOOL HighlightWithColor(const QString& subsystemName, float red, float green, float blue) override;
    void SetDefaultColors() override;
    void ClearSelection() override;
    // Selects exactly the named subsystems (names not in the model are skipped).
    void SetSelection(const CZuSubsystemTable& names) override;
    void UpdateModelViews() override { UpdateAllViews(-1); }

    bool IsSelected(const QString& modelName) const { return m_selection.contains(modelName); }
    // The colour given to the subsystem; false when it has none.
    bool GetColor(const QString& modelName, COLORREF& color) const;
    // The selected subsystems' names in model order.
    QStringList Selection() const;

    void UpdateAllViews(int hint) { emit Updated(hint); }

    // The frame of the open window of each kind (null when none is open).
    static QObject* ThisFrame(int kind);

signals:
    void Updated(int hint);

protected:
    C3DModelDoc(int kind, QObject* parent);

private:
    // The model's name of the subsystem, empty when the model has none.
    QString ModelName(const QString& name) const;
    void Register(bool open);

    int m_kind;
    QString m_title;
    CModelData* m_model = nullptr;
    QSet<QString> m_selection;
    QHash<QString, COLORREF> m_colors;
};

// The document of XML model files ("ModelView2").
class C3DModelDoc2 : public C3DModelDoc {
    Q_OBJECT
public:
    explicit C3DModelDoc2(QObject* parent = nullptr) : C3DModelDoc(1, parent) {}
};

// The subsystem tree: one branch per subsystem type, the subsystems in
// model order. Selecting items selects those subsystems in the model.
class C3DModelTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit C3DModelTreeView(C3DModelDoc* doc, QWidget* parent = nullptr);
    ~C3DModelTreeView() override;
    void OnInitialUpdate();
    void OnUpdate();
    // The item of a subsystem, or null.
    QTreeWidgetItem* ItemOf(const QString& modelName) const;

private:
    QPointer<C3DModelDoc> m_doc;
    bool m_syncing = false;
};

// The model's outlines in the fixed isometric projection, fitted into the
// view. Structures are filled, acoustic spaces drawn as outlines; selected
// subsystems are drawn bold in the selection colour unless they were given
// a colour. A click selects the subsystem under the pointer (or nothing).
class C3DModelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 20;
    static constexpr double kHitTolerance = 4.0;

    explicit C3DModelView(C3DModelDoc* doc, QWidget* parent = nullptr);
    // The index (model order) of the subsystem drawn at a point of the view; -1 for none.
    int SubsystemAt(const QPointF& at) const;
    // Where a model point is drawn in the view.
    QPointF ViewPoint(int subsystem, int point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<C3DModelDoc> m_doc;
};

// The worksheet of a model window: the tree in a quarter of the client
// width (integer division) and the model view in three times that quarter,
// both as tall as the client. Owns the document; its title is the
// document's title.
class C3DWorkSheet : public QWidget {
    Q_OBJECT
public:
    explicit C3DWorkSheet(C3DModelDoc* doc, QWidget* parent = nullptr);

    // The initial widths of the tree and the view for a client width.
    static std::pair<int, int> PaneWidths(int clientWidth);

    C3DModelDoc* Doc() const { return m_doc; }
    C3DModelTreeView* Tree() const { return m_tree; }
    C3DModelView* View() const { return m_view; }
    QSplitter* Splitter() const { return m_splitter; }
    // Fills the views and gives the panes their initial widths.
    void InitialUpdate();
    // Lets the document go when this frame closes (the sheet itself when
    // it has no frame of its own).
    void WatchFrame(QObject* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    C3DModelDoc* m_doc;
    QSplitter* m_splitter;
    C3DModelTreeView* m_tree;
    C3DModelView* m_view;
    bool m_sized = false;
};

// The templates of the two model window kinds ("ModelView" 10001 and
// "ModelView2" 10003): a document on the model data, titled with the
// template's window title, in a worksheet frame of the workspace. Any open
// model window closes first.
class C3DModelTemplate : public CViewTemplate {
public:
    static constexpr UINT kModelViewId = 10001;
    static constexpr UINT kModelView2Id = 10003;
    explicit C3DModelTemplate(UINT resourceId) : CViewTemplate(resourceId) {}
    QMdiSubWindow* OpenView(const ViewRequest& request) override;
    // The open window of the template's kind, when it is in a workspace.
    std::vector<OpenDocument> OpenDocuments() const override;
    // The same into a workspace of the caller's (null: a top-level window);
    // gives the frame (the sub-window, or the worksheet itself).
    QObject* OpenModel(CModelData* model, QMdiArea* area);
    // The worksheet inside a frame of a model window, or null.
    static C3DWorkSheet* SheetOf(QObject* frame);
};

// Closes the open model window, if any.
void CloseModelWindows();
