#pragma once
// The sensor database of a project: its sensors (in three folders by kind),
// its bundles and its sensor groups, with the archive form kept in the
// project file and the tab-separated sensor text file (".dat").
#include "core/elements/MElement.h"
#include "core/channels/Sensor.h"
#include "core/channels/SensorProperties.h"
#include "platform/CoreStatus.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CSensorProject : public CMElement {
    DECLARE_SERIAL(CSensorProject)
public:
    // Strings naming the three folders, and the messages of this class.
    static constexpr UINT kAccelerometerFolderName = 6003;
    static constexpr UINT kMicrophoneFolderName = 6123;
    static constexpr UINT kHammerFolderName = 6087;
    static constexpr UINT kDuplicateSensorMessage = 6201;
    // Below message 6201 when rows of a sensor text file are refused: how
    // many rows, how many IDs, and the first IDs.
    static constexpr UINT kTakenIdsDetail = 7413;
    static constexpr UINT kUnknownSensorMessage = 7107;
    static constexpr UINT kGroupCellFormat = 7001;

    // "Sensor Project", no owner, kind 0, with its three empty folders.
    CSensorProject();
    ~CSensorProject() override;

    CMElement* GetAccelerometerFolder() const;
    CMElement* GetMicrophoneFolder() const;
    CMElement* GetHammerFolder() const;
    // The folder of a unit code (7, 15, 8), or null.
    CMElement* GetFolderOfUnitCode(int unitCode) const;

    // Adds a sensor to the folder of its unit code. Null when an element of
    // the project already has the ID as its name (message 6201 in status)
    // or when the unit code has no folder (no message).
    CSensor* AddSensor(const SENSORINFO& info, CoreStatus* status = nullptr);
    // The sensor of that ID in the three folders, or null.
    CSensor* FindSensor(const QString& id) const;
    // Every sensor, folders in the order accelerometers, microphones,
    // hammers, sensors in folder order.
    std::vector<CSensor*> GetSensors() const;

    int GetBundleCount() const { return static_cast<int>(m_bundles.size()); }
    CSensorBundle* GetBundle(int i) const;
    CSensorBundle* FindBundleByNumber(int number) const;
    CSensorBundle* FindBundle(const QString& name) const;
    // Appends a bundle numbered one more than the largest number (the first
    // gets 1); an empty name becomes the decimal text of the number + 1.
    CSensorBundle* AddBundle(const QString& name);
    // Deletes bundle i; FALSE when i is out of range.
    BOOL RemoveBundle(int i);

    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    // Group i, or null (outside the list, or an empty slot).
    CSensorGroup* GetGroup(int i) const;
    // Creates an empty group at index (later groups move up); an index
    // beyond the end leaves empty slots in between. Null for a negative index.
    CSensorGroup* InsertGroup(int index);
    // Deletes group i; FALSE when i is out of range.
    BOOL RemoveGroup(int i);

    // The unit code shared by the sensors of all members of the group; 0
    // when the group is empty, a member's sensor is missing (message 7107
    // with the ID in status), a sensor has unit code 0 or the codes differ.
    int GetGroupUnitCode(const CSensorGroup* group, CoreStatus* status = nullptr) const;

    // Removes every sensor (the folders stay), every bundle and every group.
    void Clear();

    // The sensor of the property dialog's values (MakeSensorInfo), added
    // with AddSensor; null when the values have no type, a value per G
    // would leave its field's range once stored per m/s2 (8161, 8162 in
    // status, CheckSensorDialogConversion), the ID is taken (message 6201
    // in status) or the unit code has no folder.
    CSensor* AddSensorFromDialog(const SensorDialogValues& values, CoreStatus* status = nullptr);
    // Replaces the sensor's identity record by that of the values; the
    // element takes the new ID as its name. Fails with nothing changed
    // when the values have no type (no message), a value per G would
    // leave its field's range once stored per m/s2 (8161, 8162), or when
    // another element of the project already has the new ID as its name
    // (message 6201).
    CoreStatus UpdateSensorFromDialog(CSensor* sensor, const SensorDialogValues& values);

    // The sensor text file. The writer replaces the file only when the
    // whole text was written; it writes the values with the digits that
    // read back as the values held, and refuses, writing nothing, a sensor
    // whose ID, manufacturer, model or serial number holds a tab or a line
    // break or is longer than 255 characters, which the reader would not
    // give back (message 7968 with the ID), or a sensor with a value the
    // reader would refuse (8166: the ID, the field, its text and why, as
    // the reader names it); another failure has no message. The reader changes
    // this database (and the title) only when the whole file was read; a
    // file that cannot be read fails with message 21101 and the path, and
    // why as its detail (and nothing else: its rows were not read). The
    // status of a file read first tells the sensor rows refused for an ID
    // taken already (message 6201 once, with the number of rows and the
    // IDs as its detail), and the rows not read for what they hold
    // (message 7916 once, with the number of rows, and the line and why of
    // the first twenty as its detail). A row is read by its first eight
    // fields (a field it lacks reads as empty text or 0; a field after the
    // eighth is passed over); one is not read for a text the sensor list
    // does not keep (7917 with 8164: a line break, or more than
    // kLongestSensorText characters; a text is never cut), a number its
    // field does not take (7917 with the reader's refusal: the
    // sensitivity, the G flag and the limit in the ranges of
    // SensorProperties.h, a limit of 0 being no limit, the unit code an
    // integer, each read whole, an empty field read as 0) or a unit code
    // of no folder (7917 with 8165); a row refused for a field it lacks is
    // told as a row that lacks fields (8270: how many it has, how many a
    // sensor row has, the field), and a refused row of more than eight
    // fields as one cut apart (8163: a tab or a line break inside a text
    // cuts a row apart; empty fields after the eighth are no fields).
    static constexpr UINT kSensorFileNotReadMessage = 21101;
    // Why, below it: a section not where it belongs (the section, the
    // line), a file that ends before it (the last line, the section), a
    // file that cannot be opened, an empty file.
    static constexpr UINT kSectionExpectedMessage = 7606;
    static constexpr UINT kSectionMissingMessage = 7607;
    static constexpr UINT kFileNotOpenedMessage = 7608;
    static constexpr UINT kFileEmptyMessage = 7614;
    static constexpr UINT kSensorNotWritableMessage = 7968;
    static constexpr UINT kRowsNotReadMessage = 7916;
    static constexpr UINT kUnreadFieldDetail = 7917;
    static constexpr UINT kRowCutApartDetail = 8163;
    static constexpr UINT kRowLacksFieldsDetail = 8270;
    static constexpr UINT kTextNotKeptReason = 8164;
    static constexpr UINT kUnknownUnitCodeReason = 8165;
    static constexpr UINT kSensorValueNotWritableMessage = 8166;
    CoreStatus WriteText(const QString& path, const QString& title) const;
    CoreStatus ReadText(const QString& path, QString& title);

    void Serialize(CArchive& ar) override;

private:
    class CTextLines;
    // Failed with why the text cannot be read (the section and the line).
    CoreStatus ParseText(CTextLines& lines, QString& title, CoreStatus& told);
    void ReadSensorList(CTextLines& lines, CoreStatus& told);
    void ReadBundles(CTextLines& lines);
    void ReadGroups(CTextLines& lines);
    // Takes over the sensors, bundles and groups of another project.
    void TakeContentsOf(CSensorProject& other);
    CMElement* EnsureFolder(UINT nameId);
    void ClearBundles();
    void ClearGroups();

    std::vector<std::unique_ptr<CSensorBundle>> m_bundles;
    std::vector<std::unique_ptr<CSensorGroup>> m_groups;
    // While the rows of a sensor text file are read: the name of every
    // element below the database, gathered once, which AddSensor looks an
    // ID up in (and adds the sensors it adds to) instead of every element.
    QSet<QString>* m_takenNames = nullptr;
};
