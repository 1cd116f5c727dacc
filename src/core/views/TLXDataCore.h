#pragma once
// The view settings of the RPM-function and multi-vector result windows:
// six integers kept in the root project's property list (so every such
// window shares them and they are saved with the project), the averaging
// width turned into rows, and the rules of the settings bar.
#include "platform/Types.h"

#include <QString>

class CBaseProject;
class CHSEAOptions;
class CMElement;
class CZuStdDataList;
class QTextStream;

class CTLXDataCore {
public:
    // Keys of the settings in the property list.
    enum Key { kAxisMode = 356, kRangeMode = 357, kMovingAverage = 358, kAverageRpm = 359, kBandLow = 360,
               kBandHigh = 361 };
    static constexpr int kDefaultAverageRpm = 500;

    // The property list and the band count of the open project (either may
    // be null / 0: the settings then read their defaults and are not kept).
    CTLXDataCore(CZuStdDataList* properties, int bandCount);
    virtual ~CTLXDataCore() = default;
    CTLXDataCore(const CTLXDataCore&) = delete;
    CTLXDataCore& operator=(const CTLXDataCore&) = delete;

    // The displayed result function.
    virtual CMElement* GetViewData() const = 0;
    // The nearest owner of the function that is a child project; null when none.
    virtual CBaseProject* GetOwnerProject() const;
    // The RPM step of the owner project's data: a DAQ project's acquisition
    // step, an analysis project's RPM step, else 0.
    virtual double GetRpmResolution() const;
    // Stores the width (359) and recomputes the half width in rows:
    // trunc(rpm / resolution) with the moving average on and a positive
    // resolution, else 0.
    virtual void SetAverageRpm(int rpm);
    int GetAverageRpm() const { return Read(kAverageRpm, kDefaultAverageRpm); }
    // Recomputes the half width from the stored width without storing anything.
    void RecomputeHalfWidth();
    // The rows the moving average runs over in the displayed function (0
    // when not known).
    virtual int GetAverageRowCount() const { return 0; }
    // The widest averaging width, RPM, whose half width leaves a row with a
    // full window (2 x half width + 1 rows) in the displayed function; the
    // highest int when the rows are not known or there is no positive RPM
    // resolution (the half width is then 0).
    int GetHighestAverageRpm() const;
    // The subsystem of the displayed function (empty when none).
    virtual QString GetSubsystemName() const = 0;
    // Pushes the settings into the function for that axis mode.
    virtual void ApplySettings(int axisMode) = 0;
    // Writes the current table as text.
    virtual void CopyTable(QTextStream& out) = 0;

    // 0 when flag is 0, else 1.
    void SetAxisMode(int flag) { Write(kAxisMode, flag == 0 ? 0 : 1); }
    int GetAxisMode() const { return Read(kAxisMode, 0); }
    // 1 for any non-zero axis mode.
    int IsRpmAxis() const { return GetAxisMode() != 0 ? 1 : 0; }
    void SetRangeMode(int v) { Write(kRangeMode, v); }
    int GetRangeMode() const { return Read(kRangeMode, 0); }
    void SetMovingAverage(int v) { Write(kMovingAverage, v); }
    int GetMovingAverage() const { return Read(kMovingAverage, 0); }
    // Stores the smaller index as the lowest band and the larger as the highest.
    void SetBandRange(int a, int b);
    int GetBandLow() const { return Read(kBandLow, 0); }
    int GetBandHigh() const { return Read(kBandHigh, m_bandCount - 1); }
    int GetBandCount() const { return m_bandCount; }
    // The band pair the function gets: the range in RPM-axis overall mode,
    // else (-1, -1).
    void GetBandPair(int& first, int& last) const;

    CHSEAOptions* GetOptions() const { return m_options; }
    void SetOptions(CHSEAOptions* options) { m_options = options; }
    int GetCurrentTableIndex() const { return m_currentTable; }
    void SetCurrentTableIndex(int index) { m_currentTable = index; }
    int GetAverageHalfWidth() const { return m_halfWidth; }

    // Whether the property list holds an entry of that key.
    bool HasSetting(int key) const;

protected:
    int Read(int key, int defaultValue) const;
    void Write(int key, int value);

private:
    CZuStdDataList* m_properties;
    int m_bandCount;
    CHSEAOptions* m_options = nullptr;
    int m_currentTable = 0;
    int m_halfWidth = 0;
};

// The half width in rows of a moving average of width rpm.
int AverageHalfWidth(int movingAverage, int rpm, double resolution);

// The enabled state of the settings bar's controls for its values.
struct DataBarEnables {
    bool rangeRadios = false; // 3282, 3283
    bool bandLists = false;   // 3284, 3285
    bool showSelectPane = true;
    bool averageEdit = false; // 3287
    bool weighting = false;   // 3184, 3190
};
// axisRadio / rangeRadio / averageCheck as the bar shows them; kind the
// element kind of the function, acoustic whether its subsystem is an
// acoustic space, orders whether it holds engine orders over RPM values
// (which have no bands to sum: the band and overall choices are greyed and
// the select list stays).
DataBarEnables ComputeDataBarEnables(int axisRadio, int rangeRadio, int averageCheck, int kind, bool acoustic,
                                     bool orders = false);
