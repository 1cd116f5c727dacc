#pragma once
// The sensor property dialog: one sensor's identity texts, its sensitivity
// with the sensitivity type, and its limit. The sensor window opens it
// modeless to enter new sensors one after another (each OK tells the owner
// window, which adds the sensor, and the next ID is proposed) and modal to
// edit a sensor; a measured channel's view opens it read-only with the
// channel part shown.
#include "core/channels/SensorProperties.h"
#include "platform/Types.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace SensorWindowMsg {
// From the property dialog to its owner: wParam 1 adds the dialog's
// sensor, any other value closes the dialog.
constexpr UINT PropertyDialog = 4074;
constexpr WPARAM PropertyAdd = 1;
constexpr WPARAM PropertyClose = 2;
// To the sensor view: wParam the active tab (0, 1, 2); the open property
// dialog takes the type of that tab.
constexpr UINT SetPropertyType = 2024;
// From the import dialog to its owner: lParam a SENSORINFO* to add.
constexpr UINT ImportRow = 4030;
} // namespace SensorWindowMsg

class CDlgSensorProperty : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 4074, IDC_TYPE = 3044, IDC_ID = 3102, IDC_MANUFACTURER = 3105, IDC_MODEL = 3108,
           IDC_SERIAL = 3122, IDC_SENSITIVITY = 3119, IDC_LIMIT = 3142, IDC_CHANNEL = 3081,
           IDC_INPUT_RANGE = 3098, IDC_COMMENT = 3083, IDC_G_TOGGLE = 3052 };
    // Caption of OK in new-sensor mode.
    static constexpr UINT kAddButtonText = 6004;

    // newSensorMode 1: modeless entry of new sensors; showChannel: the
    // channel number and input range (read-only) and the comment are shown
    // too; editable 0: sensitivity and limit are read-only. The owner window receives the
    // dialog's messages (the parent when none is set).
    explicit CDlgSensorProperty(int newSensorMode, QWidget* parent = nullptr, int showChannel = 0, int editable = 1);

    // Sets the values up as the dialog opens (after the values were given):
    // in new-sensor mode the next ID, type 1 and sensitivity 1.0; otherwise
    // the values with the type list disabled and the G toggle enabled only
    // for a sensitivity per m/s2.
    void OnInitDialog();

    // The values shown; Values() holds what was last exchanged with the
    // controls.
    const SensorDialogValues& Values() const { return m_values; }
    void SetValues(const SensorDialogValues& values);
    // The channel part; only the comment is read back.
    int m_nChannel = 0;        // 1-based
    float m_fInputRange = 0.0f;
    QString m_strComment;

    // Proposes the next ID "Sensor%d".
    void NextSensorID();
    // The type of a sensor kind (1 accelerometer, 2 microphone, 3 hammer).
    void SetSensorType(int type);
    // The G toggle was clicked.
    void OnGToggle();

    void SetOwnerWindow(QObject* owner) { m_owner = owner; }
    bool IsNewSensorMode() const { return m_newSensorMode != 0; }

    // The program's proposer of IDs is used unless another is installed
    // (null: the program's one again).
    static CSensorIdProposer* SetIdProposer(CSensorIdProposer* proposer);

    QComboBox* TypeList() const { return m_type; }
    QLineEdit* IdEdit() const { return m_id; }
    QLineEdit* ManufacturerEdit() const { return m_manufacturer; }
    QLineEdit* ModelEdit() const { return m_model; }
    QLineEdit* SerialEdit() const { return m_serial; }
    QLineEdit* SensitivityEdit() const { return m_sensitivity; }
    QLineEdit* LimitEdit() const { return m_limit; }
    QCheckBox* GToggle() const { return m_gToggle; }
    QGroupBox* ChannelPart() const { return m_channelPart; }
    QLineEdit* ChannelEdit() const { return m_channel; }
    QLineEdit* InputRangeEdit() const { return m_inputRange; }
    QLineEdit* CommentEdit() const { return m_comment; }
    QPushButton* OkButton() const { return m_ok; }

    // Exchanges the values with the controls; false when a number typed
    // could not be read (said).
    bool UpdateData(bool fromControls);

    void accept() override;
    void reject() override;

private:
    QObject* Owner() const;

    int m_newSensorMode;
    int m_showChannel;
    int m_editable;
    SensorDialogValues m_values;
    QPointer<QObject> m_owner;

    QComboBox* m_type = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_manufacturer = nullptr;
    QLineEdit* m_model = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_sensitivity = nullptr;
    QLineEdit* m_limit = nullptr;
    QCheckBox* m_gToggle = nullptr;
    QGroupBox* m_channelPart = nullptr;
    QLineEdit* m_channel = nullptr;
    QLineEdit* m_inputRange = nullptr;
    QLineEdit* m_comment = nullptr;
    QPushButton* m_ok = nullptr;
};
