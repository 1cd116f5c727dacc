#pragma once
// The channel record (what a channel measures and how its input is set) and
// the sensor identity record built on it. Both are plain values, copied
// member by member and written to archives field by field.
#include "platform/Types.h"

#include <QString>

class CArchive;

// One measurement channel: where the sensor is attached, the quantity it
// measures, its sensitivity and the input settings of the channel.
//
// The members are named after what they are in the sensor database. The
// measurement records and their text dump name the same members by
// position, differently:
//
//   #  member          measurement name  dump label
//   1  nIndex          channel           "Channel:"
//   2  strName         attach point      "Attach Point:"
//   3  strText         comment           "Comment:"
//   4  nUnitCode       data type         "Data Type:"
//   5  fSensitivity    sensitivity       "Sensitivity:"
//   6  nGFlag          unit              "Unit:"
//   7  fSecondScale    range             "Range:"
//   8  nFlag           auto range        "Auto Range:"
//   9  nMode           coupling          "Coupling:"
//  10  fInputRange     scale             "Scale:"  (the channel gain 0.1, 1
//                                                   or 10 that the overload
//                                                   check reads)
//  11  fLimit          limit             "Limit:"
//
// The unit text of an acceleration (unit code 7) is "G" only when nGFlag is
// exactly 1; any other value means m/s2.
struct CHANNELINFO {
    std::int32_t nIndex = 0;     // 0-based channel index; -1 when not bound to a channel
    QString strName;             // point the channel is attached to
    QString strText;             // free comment
    std::int32_t nUnitCode = 0;  // quantity code (7 acceleration, 15 microphone, 8 hammer, ...)
    float fSensitivity = 0.0f;   // mV per unit of the quantity
    std::int32_t nGFlag = 0;     // 1: acceleration in G
    float fSecondScale = 0.0f;   // second scale setting, carried for the acquisition interface
    std::int32_t nFlag = 0;      // switch of the channel, carried for the acquisition interface
    std::int32_t nMode = 0;      // input mode code
    float fInputRange = 0.0f;    // input range (gain) of the channel
    float fLimit = 0.0f;         // upper limit of the sensor in units of the quantity; 0 = none

    // The record of a new sensor: index -1, input range 1.0, everything
    // else 0 or empty.
    static CHANNELINFO NewSensor();
    // The common defaults of acquisition channel i.
    static CHANNELINFO NewChannel(int index);

    // The unit text of the quantity ("m/s2", or "G" when nGFlag is 1; "N",
    // "Pa", ...; "?" for a code without a unit).
    QString GetUnitText() const;

    // Writes or reads the eleven fields in order (no version byte).
    void Serialize(CArchive& ar);
};

// The identity of a sensor: what a sensor of the database holds and what a
// measured datum remembers of the sensor that produced it.
struct SENSORINFO {
    QString strID;            // unique in the sensor database
    QString strManufacturer;
    QString strModel;
    QString strSerialNumber;
    CHANNELINFO channel;

    // Empty texts and the channel record of a new sensor.
    static SENSORINFO NewSensor();

    // The four texts, then the channel record.
    void Serialize(CArchive& ar);
};
