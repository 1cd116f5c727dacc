#include "gui/planning/DlgSensorProperty.h"

#include "gui/ui/DataExchange.h"
#include "platform/Messages.h"
#include "platform/CoreStatus.h"
#include "platform/Resources.h"
#include "platform/UiSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <tuple>

namespace {
constexpr UINT kSensorCaption = 21800;
constexpr UINT kTypeLabel = 21801;
constexpr UINT kSensitivityLabel = 21806;
constexpr UINT kLimitLabel = 21807;
constexpr UINT kGToggleLabel = 21808;
constexpr UINT kChannelLabel = 21809;
constexpr UINT kInputRangeLabel = 21810;
constexpr UINT kCommentLabel = 21811;
constexpr UINT kChannelPartTitle = 21812;

CSensorIdProposer* g_proposer = nullptr;
} // namespace

CSensorIdProposer* CDlgSensorProperty::SetIdProposer(CSensorIdProposer* proposer)
{
    return std::exchange(g_proposer, proposer);
}

CDlgSensorProperty::CDlgSensorProperty(int newSensorMode, QWidget* parent, int showChannel, int editable)
    : QDialog(parent), m_newSensorMode(newSensorMode), m_showChannel(showChannel), m_editable(editable)
{
    setWindowTitle(ResString(kSensorCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_type = new QComboBox(this);
    m_type->addItems(SensorTypeNames());
    m_id = new QLineEdit(this);
    m_manufacturer = new QLineEdit(this);
    m_model = new QLineEdit(this);
    m_serial = new QLineEdit(this);
    m_sensitivity = new QLineEdit(this);
    m_limit = new QLineEdit(this);
    m_gToggle = new QCheckBox(ResString(kGToggleLabel), this);
    form->addRow(ResString(kTypeLabel), m_type);
    form->addRow(QString(), m_gToggle);
    form->addRow(ResString(SensorPropertyIds::IdLabel), m_id);
    form->addRow(ResString(SensorPropertyIds::ManufacturerLabel), m_manufacturer);
    form->addRow(ResString(SensorPropertyIds::ModelLabel), m_model);
    form->addRow(ResString(SensorPropertyIds::SerialNumberLabel), m_serial);
    form->addRow(ResString(kSensitivityLabel), m_sensitivity);
    form->addRow(ResString(kLimitLabel), m_limit);
    layout->addLayout(form);

    // The channel of a measured datum, shown only when asked for.
    m_channelPart = new QGroupBox(ResString(kChannelPartTitle), this);
    auto* channelForm = new QFormLayout(m_channelPart);
    m_channel = new QLineEdit(m_channelPart);
    m_inputRange = new QLineEdit(m_channelPart);
    m_comment = new QLineEdit(m_channelPart);
    channelForm->addRow(ResString(kChannelLabel), m_channel);
    channelForm->addRow(ResString(kInputRangeLabel), m_inputRange);
    channelForm->addRow(ResString(kCommentLabel), m_comment);
    layout->addWidget(m_channelPart);
    m_channelPart->setVisible(m_showChannel != 0);
    m_channelPart->setEnabled(m_showChannel != 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSensorProperty::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSensorProperty::reject);
    layout->addWidget(buttons);
    connect(m_gToggle, &QCheckBox::clicked, this, &CDlgSensorProperty::OnGToggle);
    // The type list holds the type while it is enabled (new sensors).
    connect(m_type, &QComboBox::activated, this, [this](int index) { m_values.nTypeIndex = index; });
}

namespace {
// A value that cannot be changed here takes no typing and takes the colour
// of the dialog behind it, so that it does not look as if it took any.
void ShowValueReadOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    const QPalette dialog = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, dialog.color(group, QPalette::Window));
    edit->setPalette(palette);
}
} // namespace

QObject* CDlgSensorProperty::Owner() const { return m_owner ? m_owner.data() : parent(); }

void CDlgSensorProperty::SetValues(const SensorDialogValues& values)
{
    m_values = values;
    UpdateData(false);
}

void CDlgSensorProperty::OnInitDialog()
{
    m_gToggle->setEnabled(false);
    if (!m_editable) {
        ShowValueReadOnly(m_sensitivity);
        ShowValueReadOnly(m_limit);
    }
    // The channel number and input range of a measured channel are the
    // acquisition's: they are shown, and only the comment is taken back.
    ShowValueReadOnly(m_channel);
    ShowValueReadOnly(m_inputRange);
    if (m_newSensorMode) {
        NextSensorID();
        SetSensorType(1);
        m_values.fSensitivity = 1.0f;
        UpdateData(false);
        m_ok->setText(ResString(kAddButtonText));
    } else {
        UpdateData(false);
        m_type->setEnabled(false);
        m_gToggle->setEnabled(m_values.nTypeIndex == 1);
    }
}

void CDlgSensorProperty::NextSensorID()
{
    m_values.strID = g_proposer ? g_proposer->Next() : ::NextSensorID();
    UpdateData(false);
}

void CDlgSensorProperty::SetSensorType(int type)
{
    m_values.nTypeIndex = SensorTypeIndexOfKind(type);
    UpdateData(false);
}

namespace {
// The sensitivity and the limit fields take the ranges of values entered
// (SensorProperties.h: both above 0), which the import list reads too,
// and the G toggle's conversion says.
bool ReadSensitivityField(QLineEdit* edit, float& value)
{
    return ddx::ReadFloat(edit, value, kLowestSensitivity, kHighestSensitivity);
}
bool ReadLimitField(QLineEdit* edit, float& value)
{
    return ddx::ReadFloat(edit, value, kLowestEnteredSensorLimit, kHighestSensorLimit);
}
// The toggle also converts the limit of 0 a sensor may hold (no limit),
// which stays 0.
bool ReadHeldLimitField(QLineEdit* edit, float& value)
{
    return ddx::ReadFloat(edit, value, kLowestSensorLimit, kHighestSensorLimit);
}
} // namespace

void CDlgSensorProperty::OnGToggle()
{
    // Values typed since the last exchange are taken first, so that the
    // conversion works on what the user sees; a text that is no number is
    // refused there, and a conversion that leaves what the fields take is
    // refused with its reason: the unit and the fields stay as they were.
    // Fields that take no typing hold the values as they are.
    const auto refuse = [this] {
        const QSignalBlocker quiet(m_gToggle);
        m_gToggle->setChecked(!m_gToggle->isChecked());
    };
    SensorDialogValues values = m_values;
    if (!m_sensitivity->isReadOnly() || !m_limit->isReadOnly()) {
        if ((!m_sensitivity->isReadOnly() && !ReadSensitivityField(m_sensitivity, values.fSensitivity)) ||
            (!m_limit->isReadOnly() && !ReadHeldLimitField(m_limit, values.fLimit)))
            return refuse();
    }
    if (const CoreStatus converted = ToggleSensorG(values, m_gToggle->isChecked()); !converted.ok()) {
        ShowStatus(converted, MB_OK | MB_ICONEXCLAMATION);
        return refuse();
    }
    m_values = values;
    UpdateData(false);
}

bool CDlgSensorProperty::UpdateData(bool fromControls)
{
    if (fromControls) {
        SensorDialogValues v = m_values;
        v.nTypeIndex = m_type->currentIndex();
        v.strID = m_id->text();
        v.strManufacturer = m_manufacturer->text();
        v.strModel = m_model->text();
        v.strSerialNumber = m_serial->text();
        // A field that only shows its value is not read: the value held
        // stays, and the check on OK says what it lacks.
        if ((!m_sensitivity->isReadOnly() && !ReadSensitivityField(m_sensitivity, v.fSensitivity)) ||
            (!m_limit->isReadOnly() && !ReadLimitField(m_limit, v.fLimit)))
            return false;
        if (m_showChannel)
            m_strComment = m_comment->text();
        m_values = v;
        return true;
    }
    m_type->setCurrentIndex(m_values.nTypeIndex);
    m_id->setText(m_values.strID);
    m_manufacturer->setText(m_values.strManufacturer);
    m_model->setText(m_values.strModel);
    m_serial->setText(m_values.strSerialNumber);
    m_sensitivity->setText(ddx::FloatText(m_values.fSensitivity));
    m_limit->setText(ddx::FloatText(m_values.fLimit));
    m_gToggle->setChecked(m_values.nTypeIndex == 0);
    m_channel->setText(QString::number(m_nChannel));
    m_inputRange->setText(ddx::FloatText(m_fInputRange));
    m_comment->setText(m_strComment);
    return true;
}

void CDlgSensorProperty::accept()
{
    if (!UpdateData(true))
        return;
    // An ID with a tab or a line break is refused where it is typed: the
    // sensor file and the lists could not keep it; so is any text the
    // sensor file cannot keep (a tab, a line break, too long).
    const auto refuse = [](const CoreStatus& why, QLineEdit* edit) {
        ShowStatus(why, MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
    };
    if (const CoreStatus id = CheckSensorID(m_values.strID); !id.ok())
        return refuse(id, m_id);
    const std::tuple<SensorText, const QString&, QLineEdit*> texts[] = {
        {SensorText::Id, m_values.strID, m_id},
        {SensorText::Manufacturer, m_values.strManufacturer, m_manufacturer},
        {SensorText::Model, m_values.strModel, m_model},
        {SensorText::SerialNumber, m_values.strSerialNumber, m_serial}};
    for (const auto& [which, text, edit] : texts)
        if (const CoreStatus kept = CheckSensorText(which, text); !kept.ok())
            return refuse(kept, edit);
    if (CheckSensorDialogValues(m_values) != 0) {
        AfxMessageBox(kSensorValuesInvalidMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Values per G are stored per m/s2: one the conversion takes out of
    // its field's range is refused with that range, as the import list
    // refuses it.
    if (const CoreStatus stored = CheckSensorDialogConversion(m_values); !stored.ok())
        return refuse(stored, stored.id() == SensorPropertyIds::PerGLimitNotStored ? m_limit : m_sensitivity);
    if (m_newSensorMode) {
        SendMessage(Owner(), SensorWindowMsg::PropertyDialog, SensorWindowMsg::PropertyAdd);
        NextSensorID();
        return;
    }
    QDialog::accept();
}

void CDlgSensorProperty::reject()
{
    if (m_newSensorMode && Owner()) {
        // The owner destroys the dialog.
        SendMessage(Owner(), SensorWindowMsg::PropertyDialog, SensorWindowMsg::PropertyClose);
        return;
    }
    QDialog::reject();
}
