#pragma once
// The one writer's (StdioFile.h) rewrite in place of a file a new file
// cannot stand for (SaveFileDevice.h tells which), and the put-right of a
// rewrite cut short. Internal to core/elements: included by the writer's
// own sources only; the program calls RecoverCutShortSave (StdioFile.h).
//
// A rewrite in place killed in the middle of its copy into the file leaves
// it half written under every name; its files tell how far it went: the
// old bytes are kept ("kept") before the file is touched, and go before
// the new bytes' file does. The next write of that file, an open of it to
// read (Open), an open of a project file and of the data files it lists,
// and the read of a recording look first (RecoverCutShortSave), through
// any name of the file in the folder of the name the rewrite used: a file
// in a state the copy leaves (the new bytes' first k, then the old bytes'
// rest, as long as the old bytes or the new bytes' first k) gets its old
// bytes back in place, under every name, and synced; a file that is the
// new bytes whole keeps them; old bytes whose copy was not finished
// ("keeping") are of a file never touched. The leftovers then go. A file
// in any other state (changed since by its user: cut, a byte removed or
// set to 0; or mixed by a power loss) is left as it is with its leftovers,
// and the look names where its old bytes are; a whole save of it removes
// them. Leftovers a writer at work holds are left alone. A look through a
// name of the file in another folder does not find them: it reads the file
// as the kill left it, and a save through it rewrites it.
#include "core/elements/SaveOwnFiles.h"
#include "platform/CoreStatus.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace writer_detail {

// What a look at the leftovers of rewrites in place beside a file did.
struct RewriteLook {
    // The old bytes of a rewrite cut short were put back into the file.
    bool putBack = false;
    // Old bytes of the file that could not be put back (the file could not
    // be read or written), with the system's reason.
    std::vector<std::pair<QByteArray, int>> notPutBack;
    // Old bytes of a rewrite cut short of a file changed since: named, and
    // kept until a whole save of the file.
    std::vector<QByteArray> changed;
    // The old bytes of the file's rewrites that stay, each with its new
    // bytes' file (or none): of no use once the file is saved whole.
    std::vector<std::pair<QByteArray, QByteArray>> left;
};

// Finishes, beside the file folder + name, what rewrites in place that
// were cut short (a kill, a power loss) left, as their files tell it:
// old bytes whose copy aside was not finished (".varno-keeping-") were
// taken before the file was touched, and go with the new bytes of their
// rewrite; old bytes kept aside whole (".varno-kept-") with the new bytes
// of their rewrite beside them (the same letters) tell a rewrite whose
// copy into the file may be cut short: the file that is the new bytes is
// whole and the leftovers go; one that is part new, part old as the copy
// leaves it gets its old bytes back (every name of it reads them) and
// synced, and the leftovers go. A file changed since by someone else is
// left as it is, and so are both. The leftovers are the file's by its inode
// in their names, whatever name of the file (in this folder) the rewrite
// was made through; those named the older way, by the file's whole name
// only. Only leftovers nobody holds are acted on: a writer at work holds
// its own.
RewriteLook FinishCutShortRewrites(const QByteArray& folder, const QByteArray& name, const OwnFiles& own);

// What a look at a file's leftovers did, as a status (each message logged
// too): the old bytes put back; old bytes kept of a file changed since,
// named; old bytes that could not be put back, named with the system's
// reason.
CoreStatus NoteRewriteLook(const RewriteLook& look, const QByteArray& file);

} // namespace writer_detail
