// KruWorkFolderUse: one program's use of a work folder (GetWorkFolder) that several programs
// of the product share. The installer's library unpacks a book's library entry into it and
// keeps the user's query and backgrounds folders in it, and every reader opens its library on
// the same folder; a reader that took the folder away on closing, or emptied it on opening,
// would pull files and folders from under an install.
//
// So each program holds a use of the folder while it works: a shared lock on a lock file
// beside the folder ("<folder>.users"), through the file layer's byte-range locks, which
// exclude processes and the objects of one process alike. Only a program that finds no other
// use removes the folder (RemoveIfSoleUser), and it holds the lock exclusively meanwhile, so a
// use begun during the removal waits for its end and then makes the folder again (its own
// GetWorkFolder or the library's folders). A use ends with its object, or with its process.
#pragma once

#include <memory>

#include "foundation/WideString.h"

namespace plat::fs {
class File;
}

class KruWorkFolderUse {
public:
    // Begins a use of the folder (Windows form, with or without the final "\"): waits while
    // another program removes it, then holds the shared lock. Null when the lock file cannot
    // be opened or locked (a read-only product, say); a caller without a use removes nothing.
    static std::unique_ptr<KruWorkFolderUse> Begin(const wstring& in_Folder);
    // True when another object, of this process or another, holds a use of the folder now.
    // False also when there is no lock file to ask (no program has used the folder).
    static bool IsUsedByOthers(const wstring& in_Folder);

    ~KruWorkFolderUse();
    KruWorkFolderUse(const KruWorkFolderUse&) = delete;
    KruWorkFolderUse& operator=(const KruWorkFolderUse&) = delete;

    // True when another object, of this process or another, holds a use of the folder too.
    bool HasOtherUsers() const;

    // Removes the folder with everything in it when no other object holds a use of it (the
    // lock is taken exclusively, without waiting, for the removal); leaves it as it is
    // otherwise. True when it was removed.
    bool RemoveIfSoleUser();

private:
    KruWorkFolderUse(wstring in_Folder, std::unique_ptr<plat::fs::File> in_pLock);

    wstring m_Folder;  // without the final "\"
    std::unique_ptr<plat::fs::File> m_pLock;
};
