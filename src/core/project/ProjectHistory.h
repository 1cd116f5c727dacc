#pragma once
// One entry of a project file's history: the program that wrote the file,
// its version, the file's path and times. Older entries are its children.
#include "core/elements/MElement.h"
#include "core/elements/ZuStdData.h"

#include <QString>

class CDispatch;

class CProjectHistory : public CMElement, public IZuStdDataAccessor {
    DECLARE_SERIAL(CProjectHistory)
public:
    // Property keys.
    static constexpr int kPathName = 30;
    static constexpr int kNote = 36;
    static constexpr int kAppVersion = 39;
    static constexpr int kCreationDate = 257;
    static constexpr int kModifiedDate = 258;
    static constexpr int kTRAModelName = 259;

    // Origins (element kinds).
    static constexpr int kOriginUnknown = -1;
    static constexpr int kOriginQEV = 0;
    static constexpr int kOriginZIRAD = 1;
    static constexpr int kOriginTRA = 2;
    static constexpr int kOriginPELTRA = 3;
    static constexpr int kOriginThisProgram = ElementKind::ProjectHistory;

    // No name, kind -1, no owner.
    CProjectHistory();
    CProjectHistory(const QString& name, int kind, CMElement* owner);
    ~CProjectHistory() override = default;

    // Empty when absent.
    QString GetStringProperty(int key) const;
    // Changes the entry of that key or adds a string entry.
    void SetStringProperty(int key, const QString& text);
    // 0 when absent.
    LONG GetLongProperty(int key) const;
    void SetLongProperty(int key, LONG value);
    // The file name and extension of the path property.
    QString GetFileName() const;

    CZuStdDataList* GetZuStdDataList() override { return &m_properties; }
    const CZuStdDataList* GetZuStdDataList() const override { return &m_properties; }

    // How deep the entries of a history read from PELTRA may nest (the head
    // is level 1), and how many entries it may hold in all.
    static constexpr int kMaxDispatchDepth = 64;
    static constexpr int kMaxDispatchEntries = 4096;

    // Fills the entry from a history object of PELTRA (late-bound calls):
    // kind "ID", name "AppName", version, path, the two dates (a date outside
    // the automation range, years 100 to 9999, gives time 0), the model name
    // and the note (these two only when not empty), then a child entry per
    // "Child" of "ChildCount", filled the same way. FALSE, with this entry
    // unchanged, when the history nests deeper or holds more entries than
    // the bounds above; a child count beyond them is refused before any
    // child is asked for.
    BOOL LoadFromDispatch(CDispatch& history);

    // The origin of an application name found in an old history.
    static int OriginOfAppName(const QString& appName);

    // The property list, then the element part. Entries of the old form
    // (schemas 0 and 1) are read as children of this entry.
    void Serialize(CArchive& ar) override;

private:
    // LoadFromDispatch for an entry at that level; budget is the number of
    // entries still allowed below the head.
    BOOL ReadDispatch(CDispatch& history, int depth, int& budget);

    CZuStdDataList m_properties;
};
