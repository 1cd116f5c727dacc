#pragma once
// A window that shows an element, or something below a project, closes
// itself when that element or any element above it goes (the lifetime
// announcement of core/elements/ElementLifetime.h): a result, a project
// taken out, the whole project closed.
#include <functional>

class CMElement;
class QObject;

// The window is deleted when the element (or an owner of it) is announced
// as going; beforeClose runs first (a window that must forget its element
// before it goes). The listening ends with the window. A window that
// shows several elements calls it once per element.
void CloseWithElement(QObject* window, const CMElement* element, std::function<void()> beforeClose = {});
