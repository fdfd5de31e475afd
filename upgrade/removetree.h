#pragma once

#include <QString>

// Removes a folder tree by descriptors, one level open at a time: never
// through a link, and whatever its depth (a package may nest folders far
// beyond the longest path a name can give).
namespace removetree {

// Empties the folder open at `folder`; true when nothing is left in it.
bool removeContents(int folder);
// Removes the folder `path` with everything in it; a link there is removed
// itself. True when it is gone.
bool removeTree(const QString& path);

}  // namespace removetree
