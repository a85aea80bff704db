#include "platform/registry/Registry.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/fs/CodePage.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/File.h"
#include "platform/fs/Replacement.h"

namespace plat::registry {

namespace {

using plat::fs::Access;
using plat::fs::Disposition;
using plat::fs::File;

const char kStoreFolderName[] = "registry";

std::string StoreFolder() {
    return plat::fs::PrefixFolder() + "/" + kStoreFolderName;
}

// The whole store file, refusing one beyond kMaxStoreSize; NotFound when it does not exist.
Result<std::string> ReadStoreText(const std::string& in_Path) {
    Result<File> file = File::OpenHost(in_Path, Access::Read, Disposition::OpenExisting);
    if (!file) {
        return file.GetStatus();
    }
    return file->ReadToEnd(kMaxStoreSize);
}

// The tree of a root as its file holds it now; an empty root when there is no file.
Result<std::unique_ptr<KeyNode>> LoadRoot(Root in_Root) {
    const std::string path = StoreFilePath(in_Root);
    Result<std::string> text = ReadStoreText(path);
    if (!text) {
        if (text.Code() == ErrorCode::NotFound || text.Code() == ErrorCode::PathNotFound) {
            return std::make_unique<KeyNode>();
        }
        return text.GetStatus();
    }
    return RegistryText::Parse(*text, path);
}

// The store folder, made (with the prefix) when missing.
Result<File> OpenStoreFolder() {
    // The drive map's folder is made with the prefix itself, so this also makes the prefix.
    if (Result<std::string> map = plat::fs::DriveMapFolder(); !map) {
        return map.GetStatus();
    }
    Result<File> prefix = File::OpenFolder(plat::fs::PrefixFolder());
    if (!prefix) {
        return prefix.GetStatus();
    }
    if (Status made = prefix->MakeFolderAt(kStoreFolderName);
        !made && made.Code() != ErrorCode::Exists) {
        return made;
    }
    return prefix->OpenFolderAt(kStoreFolderName);
}

// Changes a root: under the lock of the store folder, reads the file as it is now, lets
// in_Change work on the tree, and when it succeeds replaces the file whole. A failed change
// writes nothing.
Status ChangeRoot(Root in_Root, const std::function<Status(KeyNode&)>& in_Change) {
    Result<File> folder = OpenStoreFolder();
    if (!folder) {
        return folder.GetStatus();
    }
    // A lock on the folder, not on the file: a lock on the file would be lost with the inode
    // that the rename replaces.
    if (Status locked = folder->LockWhole(true, true); !locked) {
        return locked;
    }
    Result<std::unique_ptr<KeyNode>> tree = LoadRoot(in_Root);
    if (!tree) {
        return tree.GetStatus();
    }
    if (Status changed = in_Change(**tree); !changed) {
        return changed;
    }
    const std::string fileName = plat::fs::FoldCase(RootName(in_Root)) + ".reg";
    // The root's first file is staged too, so that a reader in another process never meets
    // part of it under its name, nor does anyone after a crash.
    Result<std::unique_ptr<plat::fs::Replacement>> replacement =
        plat::fs::Replacement::BeginAt(*folder, fileName, plat::fs::Staging::Always);
    if (!replacement) {
        return replacement.GetStatus();
    }
    const std::string text = RegistryText::Format(**tree);
    if (Status written = (*replacement)->Data().Write(text.data(), text.size()); !written) {
        return written;
    }
    return (*replacement)->Commit(true);
}

std::string JoinNames(const std::vector<std::string>& in_Names) {
    std::string path;
    for (const std::string& name : in_Names) {
        if (!path.empty()) {
            path += '\\';
        }
        path += name;
    }
    return path;
}

std::string FullNameOf(Root in_Root, const std::vector<std::string>& in_Names) {
    std::string name = RootName(in_Root);
    if (!in_Names.empty()) {
        name += '\\' + JoinNames(in_Names);
    }
    return name;
}

Status KeyMissing(Root in_Root, const std::vector<std::string>& in_Names) {
    return Status::Failure(ErrorCode::NotFound,
                           "the registry key " + FullNameOf(in_Root, in_Names) + " does not exist");
}

// The node of a key path in a tree, or null.
KeyNode* Find(KeyNode& in_Root, const std::vector<std::string>& in_Names) {
    KeyNode* pNode = &in_Root;
    for (const std::string& name : in_Names) {
        pNode = pNode->FindSubKey(name);
        if (pNode == nullptr) {
            return nullptr;
        }
    }
    return pNode;
}

// Reads the root as it is now and answers in_Read of the key's node; NotFound when the key
// does not exist.
template <class T>
Result<T> ReadKey(Root in_Root, const std::vector<std::string>& in_Names,
                  const std::function<Result<T>(const KeyNode&)>& in_Read) {
    Result<std::unique_ptr<KeyNode>> tree = LoadRoot(in_Root);
    if (!tree) {
        return tree.GetStatus();
    }
    const KeyNode* pNode = Find(**tree, in_Names);
    if (pNode == nullptr) {
        return KeyMissing(in_Root, in_Names);
    }
    return in_Read(*pNode);
}

Status ValueMissing(const std::string& in_Key, std::string_view in_Name) {
    return Status::Failure(ErrorCode::NotFound, "the registry key " + in_Key + " has no value \"" +
                                                    std::string(in_Name) + "\"");
}

Status CheckValueName(std::string_view in_Name) {
    if (in_Name.find('\0') != std::string_view::npos) {
        return Status::Failure(ErrorCode::InvalidName, "a registry value name holds a NUL byte");
    }
    return {};
}

Result<std::vector<std::string>> AppendPath(const std::vector<std::string>& in_Names,
                                            std::string_view in_Path) {
    Result<std::vector<std::string>> more = SplitKeyPath(in_Path);
    if (!more) {
        return more.GetStatus();
    }
    std::vector<std::string> names = in_Names;
    names.insert(names.end(), more->begin(), more->end());
    return names;
}

}  // namespace

const char* RootName(Root in_Root) {
    switch (in_Root) {
        case Root::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case Root::CurrentUser:
            return "HKEY_CURRENT_USER";
        case Root::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case Root::Users:
            return "HKEY_USERS";
        case Root::CurrentConfig:
            return "HKEY_CURRENT_CONFIG";
        case Root::DynData:
            return "HKEY_DYN_DATA";
    }
    throw UsageError("a registry root outside the enumeration");
}

std::string StoreFilePath(Root in_Root) {
    return StoreFolder() + "/" + plat::fs::FoldCase(RootName(in_Root)) + ".reg";
}

Result<Key> Key::Open(Root in_Root, std::string_view in_Path) {
    return Key(in_Root, {}).OpenSubKey(in_Path);
}

Result<Key> Key::Create(Root in_Root, std::string_view in_Path) {
    return Key(in_Root, {}).CreateSubKey(in_Path);
}

Result<Key> Key::OpenSubKey(std::string_view in_Path) const {
    Result<std::vector<std::string>> names = AppendPath(m_Names, in_Path);
    if (!names) {
        return names.GetStatus();
    }
    return ReadKey<Key>(m_Root, *names,
                        [&](const KeyNode&) -> Result<Key> { return Key(m_Root, *names); });
}

Result<Key> Key::CreateSubKey(std::string_view in_Path) const {
    Result<std::vector<std::string>> names = AppendPath(m_Names, in_Path);
    if (!names) {
        return names.GetStatus();
    }
    // Opening first leaves the file untouched when the key is there already.
    Result<std::unique_ptr<KeyNode>> tree = LoadRoot(m_Root);
    if (!tree) {
        return tree.GetStatus();
    }
    if (Find(**tree, *names) == nullptr) {
        Status made = ChangeRoot(m_Root, [&](KeyNode& io_Root) {
            KeyNode* pNode = &io_Root;
            for (const std::string& name : *names) {
                pNode = &pNode->MakeSubKey(name);
            }
            return Status();
        });
        if (!made) {
            return made;
        }
    }
    return Key(m_Root, std::move(*names));
}

std::string Key::Path() const {
    return JoinNames(m_Names);
}

std::string Key::FullName() const {
    return FullNameOf(m_Root, m_Names);
}

Result<Value> Key::ReadValue(std::string_view in_Name) const {
    return ReadKey<Value>(m_Root, m_Names, [&](const KeyNode& in_Key) -> Result<Value> {
        const Value* pValue = in_Key.FindValue(in_Name);
        if (pValue == nullptr) {
            return ValueMissing(FullName(), in_Name);
        }
        return *pValue;
    });
}

Status Key::SetValue(std::string_view in_Name, const Value& in_Value) const {
    if (Status valid = CheckValueName(in_Name); !valid) {
        return valid;
    }
    return ChangeRoot(m_Root, [&](KeyNode& io_Root) {
        KeyNode* pNode = Find(io_Root, m_Names);
        if (pNode == nullptr) {
            return KeyMissing(m_Root, m_Names);
        }
        pNode->SetValue(in_Name, in_Value);
        return Status();
    });
}

Status Key::DeleteValue(std::string_view in_Name) const {
    return ChangeRoot(m_Root, [&](KeyNode& io_Root) {
        KeyNode* pNode = Find(io_Root, m_Names);
        if (pNode == nullptr) {
            return KeyMissing(m_Root, m_Names);
        }
        if (!pNode->RemoveValue(in_Name)) {
            return ValueMissing(FullName(), in_Name);
        }
        return Status();
    });
}

Result<std::vector<std::string>> Key::SubKeyNames() const {
    return ReadKey<std::vector<std::string>>(
        m_Root, m_Names, [](const KeyNode& in_Key) -> Result<std::vector<std::string>> {
            return in_Key.SubKeyNames();
        });
}

Result<std::vector<std::string>> Key::ValueNames() const {
    return ReadKey<std::vector<std::string>>(
        m_Root, m_Names, [](const KeyNode& in_Key) -> Result<std::vector<std::string>> {
            return in_Key.ValueNames();
        });
}

Status Key::DeleteSubKey(std::string_view in_Name) const {
    Result<std::vector<std::string>> names = AppendPath(m_Names, in_Name);
    if (!names) {
        return names.GetStatus();
    }
    if (names->size() == m_Names.size()) {
        return Status::Failure(ErrorCode::InvalidName,
                               "no subkey named to delete below " + FullName());
    }
    return ChangeRoot(m_Root, [&](KeyNode& io_Root) {
        std::vector<std::string> parentNames(names->begin(), names->end() - 1);
        KeyNode* pParent = Find(io_Root, parentNames);
        KeyNode* pNode = pParent == nullptr ? nullptr : pParent->FindSubKey(names->back());
        if (pNode == nullptr) {
            return KeyMissing(m_Root, *names);
        }
        if (pNode->HasSubKeys()) {
            return Status::Failure(
                ErrorCode::NotEmpty,
                "the registry key " + FullNameOf(m_Root, *names) + " still has subkeys");
        }
        pParent->RemoveSubKey(names->back());
        return Status();
    });
}

}  // namespace plat::registry
