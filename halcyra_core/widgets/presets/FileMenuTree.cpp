/*
 * Fills a nested popup menu with the preset files found under a folder, and maps each item ID to
 * the file's full path. listFolder reads one folder's direct entries. It keeps file links and
 * skips folder links, so the walk never loops. walk sorts those entries in preset order and
 * recurses into each sub-folder up to maxDepth. It adds only the files with the extension, and
 * only below the root. A single itemPaths map is shared across the whole recursion, and its size
 * caps the total at maxItems.
 */
#include "FileMenuTree.h"

#include "presets/PresetOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if ! JUCE_WINDOWS
 #include <dirent.h>
 #include <sys/stat.h>
#endif

namespace halcyra
{

namespace
{
    struct Entry
    {
        juce::String name;
        bool isFolder;
    };

    /** The entries lying directly in the folder, hidden ones included. Links
        to folders are left out (never followed); links to files count as
        files. */
    std::vector<Entry> listFolder (const juce::File& folder)
    {
        std::vector<Entry> entries;

       #if JUCE_WINDOWS
        // The FollowSymlinks::no flag keeps the iterator from descending, and the check drops
        // directory links themselves from the listing.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
            if (! (entry.isDirectory() && entry.getFile().isSymbolicLink()))
                entries.push_back ({ entry.getFile().getFileName(), entry.isDirectory() });
       #else
        // The entry types come with the listing: this runs every few seconds
        // on the message thread, and one stat per file would be most of its time.
        auto* dir = opendir (folder.getFullPathName().toRawUTF8());
        if (dir == nullptr)
            return entries;

        const auto folderPath = folder.getFullPathName() + "/";

        while (const auto* item = readdir (dir))
        {
            // readdir also reports the folder itself and its parent, and neither is an entry.
            if (std::strcmp (item->d_name, ".") == 0 || std::strcmp (item->d_name, "..") == 0)
                continue;

            const auto name = juce::String::fromUTF8 (item->d_name);
            auto type = item->d_type;

            // Some filesystems leave d_type unset. lstat then classifies the entry itself, without
            // following a link, and an entry that cannot be read is skipped.
            if (type == DT_UNKNOWN)
            {
                struct stat info {};
                if (lstat ((folderPath + name).toRawUTF8(), &info) != 0)
                    continue;
                type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISLNK (info.st_mode) ? DT_LNK : DT_REG;
            }

            if (type == DT_LNK)
            {
                struct stat target {};
                // stat follows the link. A broken link fails here, so it stays in the list as a
                // file.
                if (stat ((folderPath + name).toRawUTF8(), &target) == 0 && S_ISDIR (target.st_mode))
                    continue; // a folder link, possibly to an ancestor
            }

            entries.push_back ({ name, type == DT_DIR });
        }

        closedir (dir);
       #endif

        return entries;
    }
} // namespace

int FileMenuTree::findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextItemId, bool isRoot)
{
    // The root is walked at depth 0, so files lying directly in it are skipped. A non-root start
    // is walked at depth 1, so its files count.
    return walk (folder, menu, nextItemId, isRoot ? 0 : 1);
}

int FileMenuTree::walk (const juce::File& folder, juce::PopupMenu& menu, int& nextItemId, int depth)
{
    const int first = nextItemId;

    auto entries = listFolder (folder);
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b) { return presetPathOrder (a.name, b.name); });

    const auto suffix = "." + extension;

    for (const auto& entry : entries)
    {
        // This checks the item count of the whole walk, so a folder may end up listing only part
        // of its presets once the cap is reached.
        if (isFull())
            break;

        const auto file = folder.getChildFile (entry.name);

        if (entry.isFolder)
        {
            // A folder is entered at depth + 1 only while the depth is below 8, so the deepest
            // level that is walked is 8.
            if (depth >= maxDepth)
                continue;

            juce::PopupMenu subMenu;
            // A sub-folder with no presets anywhere below it gets no sub-menu.
            if (walk (file, subMenu, nextItemId, depth + 1) > 0)
                menu.addSubMenu (entry.name, std::move (subMenu), true);
        }
        else if (depth > 0 && entry.name.endsWithIgnoreCase (suffix))
        {
            menu.addItem (nextItemId, file.getFileNameWithoutExtension(), true, false);
            itemPaths[nextItemId] = file.getFullPathName();
            ++nextItemId;
        }
    }

    // The count includes the items of nested folders, since nextItemId was advanced by every
    // recursive call.
    return nextItemId - first;
}

} // namespace halcyra
