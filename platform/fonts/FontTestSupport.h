// Test support for the font units: fontconfig reads only a configuration of the test, which
// names no font folder and keeps its cache in the test's folder, so the fonts seen are those
// of the fonts folder alone.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace quillora::testing {

class IsolatedFontconfig {
public:
    // Writes fonts.conf into in_Folder, naming in_FontFolders, and points FONTCONFIG_FILE at
    // it for the object's lifetime.
    explicit IsolatedFontconfig(const std::filesystem::path& in_Folder,
                                const std::string& in_FontFolder = {}) {
        m_File = in_Folder / "fonts.conf";
        std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
        if (!in_FontFolder.empty()) {
            text += "<dir>" + in_FontFolder + "</dir>\n";
        }
        text += "<cachedir>" + (in_Folder / "fc-cache").string() + "</cachedir>\n</fontconfig>\n";
        WriteFileBytes(m_File, text);
        if (const char* pOld = std::getenv("FONTCONFIG_FILE")) {
            m_bHadOld = true;
            m_Old = pOld;
        }
        setenv("FONTCONFIG_FILE", m_File.c_str(), 1);
    }
    ~IsolatedFontconfig() {
        if (m_bHadOld) {
            setenv("FONTCONFIG_FILE", m_Old.c_str(), 1);
        } else {
            unsetenv("FONTCONFIG_FILE");
        }
    }
    IsolatedFontconfig(const IsolatedFontconfig&) = delete;
    IsolatedFontconfig& operator=(const IsolatedFontconfig&) = delete;

    const std::filesystem::path& File() const { return m_File; }

private:
    std::filesystem::path m_File;
    bool m_bHadOld = false;
    std::string m_Old;
};

}  // namespace quillora::testing
