/*
 * Defines the getters declared in the header by expanding two macros, one line per setting, each
 * returning a fresh string made from a literal.
 */
#include "compiler/KrdCompilerSettings.h"

// Pastes Name into the function's name, so (MediaFiles, u"MediaFiles") defines
// GetMediaFilesSettingName(). The text must be a u"" literal here. A misspelt Name still compiles,
// and the declared getter then fails only at link time.
#define KRD_WIDE_SETTING_NAME(Name, Text) \
    wstring Get##Name##SettingName() {    \
        return Text;                      \
    }
// The same for narrow names, which take a plain literal.
#define KRD_SETTING_NAME(Name, Text)       \
    std::string Get##Name##SettingName() { \
        return Text;                       \
    }

// Name and text are independent: ProductVersion gives "Product Version" but ProductVersionKey
// gives "ProductVersion", while Database and MediaDatabase both give "Database".
KRD_WIDE_SETTING_NAME(MediaDBConnection, u"Media DB Connection")
KRD_WIDE_SETTING_NAME(MediaFiles, u"MediaFiles")

KRD_SETTING_NAME(BookShelves, "BookShelves")
KRD_SETTING_NAME(LastCompileDir, "LastCompileDir")
KRD_SETTING_NAME(ChooseMediaDatabase, "Choose Media Database")
KRD_SETTING_NAME(Publisher, "Publisher")
KRD_SETTING_NAME(ProductVersion, "Product Version")
KRD_SETTING_NAME(ProductVersionValues, "Product Version Values")
KRD_SETTING_NAME(Fonts, "Fonts")
KRD_SETTING_NAME(DefaultMedia, "DefaultMedia")
KRD_SETTING_NAME(Templates, "Templates")
KRD_SETTING_NAME(Server, "Server")
KRD_SETTING_NAME(Database, "Database")
KRD_SETTING_NAME(UserId, "UserId")
KRD_SETTING_NAME(Password, "Password")
KRD_SETTING_NAME(BookCompileDir, "BookCompileDir")
KRD_SETTING_NAME(OnlineBookDir, "OnlineBookDir")
KRD_SETTING_NAME(OnlineSiteDir, "OnlineSiteDir")
KRD_SETTING_NAME(MediaDBCompileDir, "MediaDBCompileDir")
KRD_SETTING_NAME(MediaDBBookDir, "MediaDBBookDir")
KRD_SETTING_NAME(OldVersionBookDir, "OldVersionBookDir")
KRD_SETTING_NAME(NewVersionBookDir, "NewVersionBookDir")
KRD_SETTING_NAME(DeltaBookDir, "DeltaBookDir")
KRD_SETTING_NAME(ProductVersionKey, "ProductVersion")
KRD_SETTING_NAME(MediaDatabase, "Database")

#undef KRD_WIDE_SETTING_NAME
#undef KRD_SETTING_NAME
