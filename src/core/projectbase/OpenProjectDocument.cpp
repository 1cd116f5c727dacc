/*
 * Keeps one program-wide link to the open document, null at start.
 */
#include "core/projectbase/OpenProjectDocument.h"

#include <utility>

namespace {
IProjectDocument* g_document = nullptr;
} // namespace

IProjectDocument* OpenProjectDocument() { return g_document; }
// Passing the result back in restores the earlier link.
IProjectDocument* SetOpenProjectDocumentLink(IProjectDocument* document) { return std::exchange(g_document, document); }
