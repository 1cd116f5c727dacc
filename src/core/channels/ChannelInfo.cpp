/*
 * Gives new channel and sensor records their starting values and moves both through an archive
 * field by field, the sensor's channel record nested after its four texts.
 */
#include "core/channels/ChannelInfo.h"

#include "core/common/DataFormat.h"
#include "platform/Archive.h"

CHANNELINFO CHANNELINFO::NewSensor()
{
    CHANNELINFO c;
    c.nIndex = -1;
    c.fInputRange = 1.0f;
    return c;
}

CHANNELINFO CHANNELINFO::NewChannel(int index)
{
    CHANNELINFO c;
    c.nIndex = index;
    c.strName = QStringLiteral("NONE");
    c.fSensitivity = 1.0f;
    c.fSecondScale = 1.0f;
    c.nMode = 2;
    c.fInputRange = 10.0f;
    return c;
}

// The leading :: is needed: inside this member the plain name would find the method itself, which
// takes no arguments.
QString CHANNELINFO::GetUnitText() const { return ::GetUnitText(nUnitCode, nGFlag); }

void CHANNELINFO::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << nIndex << strName << strText << nUnitCode << fSensitivity << nGFlag << fSecondScale << nFlag << nMode
           << fInputRange << fLimit;
    } else {
        // The order must match the storing branch exactly, since nothing in the stream marks where
        // a field begins.
        ar >> nIndex >> strName >> strText >> nUnitCode >> fSensitivity >> nGFlag >> fSecondScale >> nFlag >> nMode
            >> fInputRange >> fLimit;
    }
}

SENSORINFO SENSORINFO::NewSensor()
{
    SENSORINFO s;
    s.channel = CHANNELINFO::NewSensor();
    return s;
}

void SENSORINFO::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << strID << strManufacturer << strModel << strSerialNumber;
    else
        ar >> strID >> strManufacturer >> strModel >> strSerialNumber;
    channel.Serialize(ar);
}
