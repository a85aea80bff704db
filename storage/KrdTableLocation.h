// Where a table's files lie, found at every open of the table.
//
// A table object is opened by the same base path again and again (a settings store opens its
// table at every lock). What follows from the path's text alone is made once for that text:
// its narrow form, its key form (TableKeyPath) and the full Windows form of its data file
// (base + ".dbf"). Only where the data file lies on the host is asked at each open, since the
// drive map may lead elsewhere now and another process may have deleted the table or made a
// new one: one lookup of the data file gives its host path and the identity of the file
// there. A relative path also depends on the current folder, so its forms are made anew at
// every open.
#pragma once

#include <optional>
#include <string>

#include "foundation/WideString.h"
#include "platform/Status.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/PathMap.h"

class KrdTableLocation {
public:
    // Maps in_Path to the host as the drive map stands now. The failure names the path and why
    // it cannot be mapped (too long, a zero character, a name the host refuses, no drive).
    plat::Status Find(wstring_view in_Path);

    // The base path narrowed to code page 1252 (valid once Find succeeded).
    const std::string& GetBase() const { return m_Base; }
    // The form under which the managers keep the table (TableKeyPath of the path found last).
    const wstring& GetKey() const { return m_Key; }
    // The host base of the table's files (without extension).
    const std::string& GetHostBase() const { return m_HostBase; }
    // Which file the data file was when Find looked; none when nothing was there.
    const std::optional<plat::fs::FileIdentity>& GetDataIdentity() const { return m_DataIdentity; }

private:
    // Makes the forms that follow from the text alone; m_Forms holds why when the path cannot
    // be mapped.
    void MakeForms(wstring_view in_Path);

    wstring m_Path;                 // the text the forms were made for
    bool m_bFormsReusable = false;  // they serve the next Find of the same text (a full form)
    plat::Status m_Forms;           // why the forms could not be made
    std::string m_Base;
    wstring m_Key;
    plat::fs::WindowsPath m_DataPath;  // full form of base + ".dbf"
    std::string m_HostBase;
    std::optional<plat::fs::FileIdentity> m_DataIdentity;
};
