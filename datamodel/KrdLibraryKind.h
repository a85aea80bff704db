// KrdLibraryKind: the one numeric vocabulary through which every folder, table and file of the
// user's library and of its books is named and located (KrdLibrary::GetKindName,
// GetKindPath, GetBookKindPath). The numbers are stored and passed between layers, so they
// never change; 0, 30 and 55 and above name nothing.
//
// KrdPathLocation: where a path request looks.
#pragma once

struct KrdLibraryKind {
    static constexpr int kLibraryTable = 1;                 // "library"
    static constexpr int kBookcaseTable = 2;                // "bookcase"
    static constexpr int kTemplatePath = 3;                 // a template set's language folder
    static constexpr int kTemplatePreferences = 4;          // a template set's "preferences"
    static constexpr int kTemplateLanguagePreferences = 5;  // the same of the set's language
    static constexpr int kTemplateFolder = 6;               // a template set's folder
    static constexpr int kTemplateQueryTable = 7;           // a set's "query" of the language
    static constexpr int kMediaTable = 8;                   // a book's "tree" table
    static constexpr int kViewdataTable = 9;                // a book's "viewdata"
    static constexpr int kQryConfigTable = 10;              // "QryConfig"
    static constexpr int kQueryTypeTable = 11;              // a book's "query"
    static constexpr int kMediaDBTable = 12;                // "media" of the media database
    static constexpr int kBookFolder = 13;                  // a book's folder (or "Books")
    static constexpr int kUpdateFolder = 14;                // a book's "Update"
    static constexpr int kBookViewdataTable = 15;           // a book's "viewdata" (as 9)
    static constexpr int kUpdateViewdataTable = 16;         // the "viewdata" of a book's update
    static constexpr int kLibEntryTable = 17;               // "libentry"
    static constexpr int kBriefcaseTable = 18;              // "briefcase"
    static constexpr int kPreferencesTable = 19;            // the user's "preferences"
    static constexpr int kPublisherPrefsTable = 20;         // "PublisherPrefs"
    static constexpr int kMediaDBFolder = 21;               // "MediaDB"
    static constexpr int kIconsFolder = 22;                 // "Icons"
    static constexpr int kProgramFolder = 23;               // the program folder
    static constexpr int kUserFolder = 24;                  // the user folder
    static constexpr int kBackgroundsFolder = 25;           // the user's "Backgrounds"
    static constexpr int kAttributesTable = 26;             // a book's "attributes"
    static constexpr int kBackgroundFile = 27;              // "bgd.jpg"
    static constexpr int kMediaRights = 28;                 // "copyright" of the media database
    static constexpr int kPhotographer = 29;                // "photographer" of the media database
    static constexpr int kBookFontsFolder = 31;             // a book's "Fonts"
    static constexpr int kDataFolder = 32;                  // the data folder itself
    static constexpr int kInternetMedia = 33;               // "InternetMedia" of the media database
    static constexpr int kBookRightsTable = 34;             // "bookrights"
    static constexpr int kAnnotationTable = 35;             // a book's "annotation"
    static constexpr int kAnnotationPacketsTable = 36;      // a book's "anpackets"
    static constexpr int kPacketAnnotationsTable = 37;      // the user's "Export\anofpackt"
    static constexpr int kPacketInfoTable = 38;             // the user's "Export\anpcktinfo"
    static constexpr int kExportFolder = 39;                // the user's "Export"
    static constexpr int kAnnotationPacketsFolder = 40;     // a book's "AnnotationPackets"
    static constexpr int kBinderImportsFolder = 41;         // a book's binder imports folder
    static constexpr int kNewBriefcaseTable = 42;           // "briefcasenew"
    static constexpr int kBinderImportsQueryTable = 43;     // "BinderImports\query"
    static constexpr int kBookIconFile = 44;                // a book's "BookIcon.bmp"
    static constexpr int kSwapTable = 45;                   // "swap"
    static constexpr int kNetworkUsersTable = 46;           // "networkusr"
    static constexpr int kNetworkFolder = 47;               // "Network"
    static constexpr int kSharedBinderImportsFolder = 48;   // binder imports outside any user
    static constexpr int kExternalFilesFolder = 49;         // a book's "ExternalFiles"
    static constexpr int kSharedPreferencesTable = 50;      // the administrator's "preferences"
    static constexpr int kBookToolsFolder = 51;             // a book's "tools"
    static constexpr int kProgramToolsFolder = 52;          // the program's "tools"
    static constexpr int kBookToolsPath = 53;               // a book's "tools" (as 51)
    static constexpr int kProgramFontsFolder = 54;          // the program's "Fonts"
};

struct KrdPathLocation {
    // The data folder (the media folder for the media database), falling back to the
    // secondary data folder when the path is missing there.
    static constexpr int kDataOrSecondary = 0;
    // The data folder only.
    static constexpr int kDataOnly = 1;
    // The secondary data folder only, tested on the disk each time (never cached).
    static constexpr int kSecondaryOnly = 2;
};

// KrdBookLocationKind: how a book's stored location (BOOKPATH) was placed on this computer
// (KrdLibrary::ResolveRemovablePath).
struct KrdBookLocationKind {
    static constexpr int kPlainPath = 1;     // no marker: the path as stored
    static constexpr int kIomegaDrive = 2;   // "<IOM>": the Iomega drive's book folder
    static constexpr int kCustomFolder = 3;  // "<n>": the user's custom books folder number n
    static constexpr int kRewritableCd = 4;  // "<CDW>": the rewritable CD drive's book folder
};
