#pragma once
// The picture windows of picture elements, one per element at most. The
// views install them; without them pictures are not shown.
#include "platform/Types.h"

class CPictureElement;

class IPictureWindows {
public:
    virtual ~IPictureWindows() = default;
    // Opens and shows a picture window of the element when none is open;
    // the window closes when the element goes.
    virtual void ShowForElement(CPictureElement* element) = 0;
};

// The windows in use, or null (then pictures are not shown).
IPictureWindows* PictureWindows();
// Installs the windows (not owned; null removes them); gives the ones before.
IPictureWindows* SetPictureWindows(IPictureWindows* windows);
