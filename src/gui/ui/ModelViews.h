#pragma once
// The 3-D model views of the two model document kinds, as the dialogs that
// point at model subsystems see them. The views register while they are
// open; with none open, highlighting does nothing.
#include <QStringList>

#include <utility>

class IModelSubsystemHighlighter;

// Registers the open views (null: that kind is not open); gives the ones
// registered before.
std::pair<IModelSubsystemHighlighter*, IModelSubsystemHighlighter*> SetModelViewHighlighters(
    IModelSubsystemHighlighter* first, IModelSubsystemHighlighter* second);
// Makes the subsystems the selection of each open view, in list order.
void HighlightInModelViews(const QStringList& names);
