// Registry keys and values, shaped after the registry calls of the original platform.
//
// Each root key is one text file (RegistryTree.h gives its form) in the folder "registry" of
// the prefix (fs/DriveMap.h): "hkey_local_machine.reg" and so on. A key is named by its root
// and its path of names separated by "\"; key and value names compare without regard to
// letter case. Values keep their type: a string, a 32-bit number or binary bytes. Texts are
// 8-bit code page 1252 bytes.
//
// Nothing is cached: every read reads the root's file anew, so a change made by another
// process is seen at once. Every change reads the file, changes it and replaces it whole
// (fs/Replacement.h: a temporary sibling, written through to the disk and renamed over the
// old file) while it holds the lock of the registry folder, which every writer of every
// process takes. So two processes never lose each other's changes, a reader sees the old
// file or the new one, and a crash never leaves a torn file. A damaged file is refused
// (Corrupt, naming it) for reading and writing alike, never rewritten with part of it lost.
//
// A Key is a name, not an open handle: it stays valid when another process deletes the key,
// and then its operations answer NotFound. A missing root file is an empty root.
// Failures answer a Status naming the key or the file (Status.h); nothing throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Status.h"
#include "platform/registry/RegistryTree.h"

namespace plat::registry {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// "HKEY_CLASSES_ROOT" and so on.
const char* RootName(Root in_Root);
// The host path of the root's store file (it may not exist yet).
std::string StoreFilePath(Root in_Root);

class Key {
public:
    // An existing key; NotFound when it (or a parent) does not exist. The empty path is the
    // root itself, which always exists.
    static Result<Key> Open(Root in_Root, std::string_view in_Path);
    // The key, made with every missing parent when it does not exist.
    static Result<Key> Create(Root in_Root, std::string_view in_Path);

    // A key below this one, by a path relative to it.
    Result<Key> OpenSubKey(std::string_view in_Path) const;
    Result<Key> CreateSubKey(std::string_view in_Path) const;

    Root GetRoot() const { return m_Root; }
    // The path as given, with one "\" between names and none at the end.
    std::string Path() const;
    // "HKEY_LOCAL_MACHINE\" + path, for messages.
    std::string FullName() const;

    // The value of that name ("" for the default value). NotFound when the key or the value
    // does not exist.
    Result<Value> ReadValue(std::string_view in_Name) const;
    // Sets a value of this key, which must exist; InvalidName for a name with a NUL byte.
    Status SetValue(std::string_view in_Name, const Value& in_Value) const;
    // NotFound when the key or the value does not exist.
    Status DeleteValue(std::string_view in_Name) const;
    // The names of the subkeys (case-free order) and of the values (order first set).
    Result<std::vector<std::string>> SubKeyNames() const;
    Result<std::vector<std::string>> ValueNames() const;
    // Deletes a subkey that has no subkeys of its own (NotEmpty otherwise), with its values.
    Status DeleteSubKey(std::string_view in_Name) const;

private:
    Key(Root in_Root, std::vector<std::string> in_Names)
        : m_Root(in_Root), m_Names(std::move(in_Names)) {}

    Root m_Root = Root::ClassesRoot;
    std::vector<std::string> m_Names;
};

}  // namespace plat::registry
