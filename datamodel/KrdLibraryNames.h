// The names of the library's folders, tables and files, and a few words of the library's
// formats: each one wide-string constant of the library, shared by name with every subsystem
// that needs it, and an accessor Get<Name> that returns a copy of it.
//
// The values are exact, case included: the table and folder names are the base names on disk.
// Several constants hold the same value and stay separate constants ("query" three times,
// "Fonts" twice), so that changing one changes only its own uses.
#pragma once

#include "foundation/WideString.h"

#define KRD_LIBRARY_NAME(Name) \
    extern const wstring Name; \
    wstring Get##Name();

// ---- names of the library's kinds (KrdLibraryKind.h) and of their folders
// "library": the library table: one record per installed book.
KRD_LIBRARY_NAME(LibraryTableName)
// "bookcase": the bookcase table: the tree of bookshelves and the books placed on them.
KRD_LIBRARY_NAME(BookcaseTableName)
// "query": a template set's query table of a language.
KRD_LIBRARY_NAME(QueryTableName)
// "tree": a book's tree table.
KRD_LIBRARY_NAME(TreeTableName)
// "viewdata": a book's view-data table, and that of its update.
KRD_LIBRARY_NAME(ViewdataTableName)
// "QryConfig": the query configuration table.
KRD_LIBRARY_NAME(QryConfigTableName)
// "query": a book's query-type table, and the binder imports' query table.
KRD_LIBRARY_NAME(QueryTypeTableName)
// "media": the media database table.
KRD_LIBRARY_NAME(MediaTableName)
// "Update": a book's update folder.
KRD_LIBRARY_NAME(UpdateFolderName)
// "libentry": a library entry table (a book's own, or one at library level).
KRD_LIBRARY_NAME(LibEntryTableName)
// "briefcase": the briefcase table.
KRD_LIBRARY_NAME(BriefcaseTableName)
// "preferences": the user's, the administrator's and a template set's preferences tables.
KRD_LIBRARY_NAME(PreferencesTableName)
// "PublisherPrefs": the publisher preferences table.
KRD_LIBRARY_NAME(PublisherPrefsTableName)
// "Publisher": the folder of the publisher preferences.
KRD_LIBRARY_NAME(PublisherFolderName)
// "MediaDB": the media database folder.
KRD_LIBRARY_NAME(MediaDBFolderName)
// "Icons": the icons folder.
KRD_LIBRARY_NAME(IconsFolderName)
// "Backgrounds": the user's backgrounds folder.
KRD_LIBRARY_NAME(BackgroundsFolderName)
// "attributes": a book's attributes table.
KRD_LIBRARY_NAME(AttributesTableName)
// "bgd.jpg": the library's background picture.
KRD_LIBRARY_NAME(BackgroundFileName)
// "copyright": an entry of the media database folder.
KRD_LIBRARY_NAME(MediaRightsName)
// "photographer": an entry of the media database folder.
KRD_LIBRARY_NAME(PhotographerName)
// "Fonts": a book's fonts folder.
KRD_LIBRARY_NAME(BookFontsFolderName)
// "InternetMedia": an entry of the media database folder.
KRD_LIBRARY_NAME(InternetMediaName)
// "bookrights": the purchase records table.
KRD_LIBRARY_NAME(BookRightsTableName)
// "annotation": a book's annotation table.
KRD_LIBRARY_NAME(AnnotationTableName)
// "anpackets": a book's annotation packet table.
KRD_LIBRARY_NAME(AnnotationPacketsTableName)
// "anofpackt": the export table of a packet's annotations.
KRD_LIBRARY_NAME(PacketAnnotationsTableName)
// "anpcktinfo": the export table of packet information.
KRD_LIBRARY_NAME(PacketInfoTableName)
// "Export": the user's export folder.
KRD_LIBRARY_NAME(ExportFolderName)
// "AnnotationPackets": an entry of a book folder.
KRD_LIBRARY_NAME(AnnotationPacketsFolderName)
// "briefcasenew": the new-format briefcase table.
KRD_LIBRARY_NAME(NewBriefcaseTableName)
// "BookIcon.bmp": a book's icon.
KRD_LIBRARY_NAME(BookIconFileName)
// "swap": the swap table of a disk set.
KRD_LIBRARY_NAME(SwapTableName)
// "networkusr": the network users table.
KRD_LIBRARY_NAME(NetworkUsersTableName)
// "Network": the network folder, and the network level of the users' paths.
KRD_LIBRARY_NAME(NetworkFolderName)
// "ExternalFiles": a book's external files folder.
KRD_LIBRARY_NAME(ExternalFilesFolderName)
// "tools": a book's and the program's tools folders.
KRD_LIBRARY_NAME(ToolsFolderName)
// "Fonts": the program's fonts folder.
KRD_LIBRARY_NAME(ProgramFontsFolderName)
// "Template": the folder of the template sets.
KRD_LIBRARY_NAME(TemplateFolderName)
// "Books": the folder of the books.
KRD_LIBRARY_NAME(BooksFolderName)
// "Data": the data folder.
KRD_LIBRARY_NAME(DataFolderName)
// "Help": the help folder.
KRD_LIBRARY_NAME(HelpFolderName)
// "Quillora.hlp": the help file.
KRD_LIBRARY_NAME(HelpFileName)
// "Quillora.cnt": the help index.
KRD_LIBRARY_NAME(HelpIndexFileName)

// ---- other names and words of the library
// "qlqry": the user's query folder.
KRD_LIBRARY_NAME(QueryFolderName)
// "QXBsizes": the book sizes table in the Books folder.
KRD_LIBRARY_NAME(QxbSizesTableName)
// "data": the beginning of the names of a book's data folders.
KRD_LIBRARY_NAME(DataSubfolderName)
// "TreeIcons": a template set's tree icons folder.
KRD_LIBRARY_NAME(TreeIconsFolderName)
// "ViewerIcons": a template set's viewer icons folder.
KRD_LIBRARY_NAME(ViewerIconsFolderName)
// ".cdx": the extension of a table's index file.
KRD_LIBRARY_NAME(IndexFileExtension)
// "MAC TEMPLATE": a book's Macintosh template folder.
KRD_LIBRARY_NAME(MacTemplateFolderName)
// "MAC FONTS": a book's Macintosh fonts folder.
KRD_LIBRARY_NAME(MacFontsFolderName)
// "Temp": a temporary folder of the media pages and of the book compiler.
KRD_LIBRARY_NAME(TempFolderName)
// "Verity": a book's full-text folder.
KRD_LIBRARY_NAME(VerityFolderName)
// "VerityStyles": the style folder of the full-text collections.
KRD_LIBRARY_NAME(VerityStylesFolderName)
// "book.vec": a file of the book compiler.
KRD_LIBRARY_NAME(BookVectorFileName)
// "FileList.txt": the master file list of a folder of book sources.
KRD_LIBRARY_NAME(FileListFileName)
// "MasterHTML": a name of the book tree table.
KRD_LIBRARY_NAME(MasterHtmlName)
// "<!EMBEDDED=": a marker in the text of generated pages.
KRD_LIBRARY_NAME(EmbeddedMarker)
// "QuilloraStore": the default name of the update server.
KRD_LIBRARY_NAME(DefaultUpdateServerName)
// "KEYWORD": query type 1.
KRD_LIBRARY_NAME(KeywordQueryTypeName)
// "TEXT": query type 2.
KRD_LIBRARY_NAME(TextQueryTypeName)
// "TITLE": query type 3.
KRD_LIBRARY_NAME(TitleQueryTypeName)
// "SUBJECT": query type 4.
KRD_LIBRARY_NAME(SubjectQueryTypeName)
// "MEDIA": query type 5.
KRD_LIBRARY_NAME(MediaQueryTypeName)
// "\quillora\articles\BookCompiler": the book compiler's default source folder.
KRD_LIBRARY_NAME(CompilerSourceFolder)
// "\quillora\articles\ExternalFiles": the book compiler's default external files folder.
KRD_LIBRARY_NAME(CompilerExternalFilesFolder)
// "\quillora\articles\Tools": the book compiler's default tools folder.
KRD_LIBRARY_NAME(CompilerToolsFolder)

#undef KRD_LIBRARY_NAME
