// The names of the settings of the book compiler and its authoring tools. They live in the
// numbered settings files (foundation/config/KruSettings.h): "BC.ini" is settings file 5,
// "BCEtc.ini" settings file 4.
//
// Uses the system makes of them: "BC.ini" [Directories] "Fonts" is the fonts store from which
// a book's fonts are gathered; "BCEtc.ini" [Product Version] and [Product Version Values] hold
// product names and their values under the keys "1", "2", ... The other names are settings
// of the authoring tools (compile, online and media-database folders, the media-database
// connection, bookshelves, publisher, templates, default media), which the system names but
// does not read.
#pragma once

#include <string>

#include "foundation/WideString.h"

// The settings files by number.
constexpr int kCompilerSettingsFile = 5;     // "BC.ini"
constexpr int kCompilerEtcSettingsFile = 4;  // "BCEtc.ini"

// "Media DB Connection" and "MediaFiles".
wstring GetMediaDBConnectionSettingName();
wstring GetMediaFilesSettingName();

std::string GetBookShelvesSettingName();           // "BookShelves"
std::string GetLastCompileDirSettingName();        // "LastCompileDir"
std::string GetChooseMediaDatabaseSettingName();   // "Choose Media Database"
std::string GetPublisherSettingName();             // "Publisher"
std::string GetProductVersionSettingName();        // "Product Version" (a section)
std::string GetProductVersionValuesSettingName();  // "Product Version Values" (a section)
std::string GetFontsSettingName();                 // "Fonts"
std::string GetDefaultMediaSettingName();          // "DefaultMedia"
std::string GetTemplatesSettingName();             // "Templates"
std::string GetServerSettingName();                // "Server"
std::string GetDatabaseSettingName();              // "Database"
std::string GetUserIdSettingName();                // "UserId"
std::string GetPasswordSettingName();              // "Password"
std::string GetBookCompileDirSettingName();        // "BookCompileDir"
std::string GetOnlineBookDirSettingName();         // "OnlineBookDir"
std::string GetOnlineSiteDirSettingName();         // "OnlineSiteDir"
std::string GetMediaDBCompileDirSettingName();     // "MediaDBCompileDir"
std::string GetMediaDBBookDirSettingName();        // "MediaDBBookDir"
std::string GetOldVersionBookDirSettingName();     // "OldVersionBookDir"
std::string GetNewVersionBookDirSettingName();     // "NewVersionBookDir"
std::string GetDeltaBookDirSettingName();          // "DeltaBookDir"
std::string GetProductVersionKeySettingName();     // "ProductVersion"
std::string GetMediaDatabaseSettingName();         // "Database", the media database's entry
