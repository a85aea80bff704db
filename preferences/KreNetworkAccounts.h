// The engine layer's names: the accounts of the network edition that other layers recognise
// by name, the suffix of a loadable library's file name, and the vocabulary of the reader's
// window (settings files, sections and keys, graphics folders, tabs, buttons and images).
//
// The administrator's account holds the preferences that every user of a network library
// shares; the library's paths, the shared user preferences and the engine-version refresh
// compare the logged-in user's name with it. The installer forms its resource library's name
// from GetDllExtension.
//
// Each name is a program-wide constant of this unit that is never changed. The administrator's
// name is wide and its getter hands out a copy; every other name is an 8-bit text whose getter
// hands out a pointer to the constant itself (so the two "annotation" names are two objects
// with equal text).
#pragma once

#include "foundation/WideString.h"

// "Admin": the administrator account's name.
extern const wstring AdminAccountName;
// A copy of AdminAccountName.
wstring GetAdminName();

// ".dll": appended to a loadable library's base name to form the name the system knows it by.
const char* GetDllExtension();

// The window's vocabulary: getter and text, in the order the names are kept.
#define KRE_WINDOW_NAMES(X)                                  \
    X(GetCursorExtension, ".cur")                            \
    X(GetYesText, "yes")                                     \
    X(GetCommandLinkStart, "ql:cmd[")                        \
    X(GetCommandLinkEnd, "]")                                \
    X(GetBitmapExtension, ".bmp")                            \
    X(GetEnglishLanguageCode, "0009")                        \
    X(GetEnglishLanguageCodeD, "0009D")                      \
    X(GetEnglishLanguageName, "English")                     \
    X(GetDocObjectViewClass, "Shell DocObject View")         \
    X(GetBrowserServerClass, "Internet Explorer_Server")     \
    X(GetAnnotationSettingsFile, "Annotation.ini")           \
    X(GetWordLanguageSettingsFile, "MSWORDLang.ini")         \
    X(GetProductSection, "Product")                          \
    X(Get2DLibraryKey, "2DLibrary")                          \
    X(GetProductInformationSection, "ProductInformation")    \
    X(GetDel2DLibButtonName, "Del2DLibSBBtn")                \
    X(GetDisable2DLibraryKey, "Disable2DLibrary")            \
    X(GetDisableHelpSystemKey, "DisableHelpSystem")          \
    X(GetPathKey, "path")                                    \
    X(GetTourGuideSection, "TourGuide")                      \
    X(GetUsersManualSection, "UsersManual")                  \
    X(GetGraphicsFolderName, "graphics")                     \
    X(GetToolsGraphicsFolderName, "tools")                   \
    X(GetLeafviewPathKey, "LeafviewPath")                    \
    X(GetLibraryPathKey, "librarypath")                      \
    X(GetParaButtonsPathKey, "paraqxbtnsPath")               \
    X(GetBookTabName, "booktab")                             \
    X(GetSearchTabName, "searchtab")                         \
    X(GetMediaTabName, "mediatab")                           \
    X(GetBinderTabName, "bindertab")                         \
    X(GetPreviousButtonName, "previous")                     \
    X(GetNextButtonName, "next")                             \
    X(GetMediaButtonName, "media")                           \
    X(GetRelatedButtonName, "related")                       \
    X(GetContextButtonName, "context")                       \
    X(GetReadButtonName, "read")                             \
    X(GetSaveButtonName, "save")                             \
    X(GetPrintButtonName, "print")                           \
    X(GetStudyModeButtonName, "studymode")                   \
    X(GetStudyButtonName, "study")                           \
    X(GetReadModeButtonName, "readmode")                     \
    X(GetViewButtonName, "view")                             \
    X(GetAnnotationButtonName, "annotation")                 \
    X(GetAnnotationImageName, "annotation")                  \
    X(GetExternalToolMenuName, "externaltoolmenu")           \
    X(GetHighlightButtonName, "highlight")                   \
    X(GetExternalToolButtonName, "externaltool")             \
    X(GetMaximizeButtonName, "maximize")                     \
    X(GetMinimizeButtonName, "minimize")                     \
    X(GetExitButtonName, "exit")                             \
    X(GetResizeButtonName, "resize")                         \
    X(GetCloseButtonName, "close")                           \
    X(GetHistoryPreviousButtonName, "historyprevious")       \
    X(GetHistoryNextButtonName, "historynext")               \
    X(GetSearchNextButtonName, "searchnext")                 \
    X(GetStopSmallButtonName, "stopsmall")                   \
    X(GetGoButtonName, "go")                                 \
    X(GetHistoryButtonName, "history")                       \
    X(GetBookButtonName, "book")                             \
    X(GetArrowDownImageName, "arrowdown")                    \
    X(GetSortButtonName, "sort")                             \
    X(GetArrowUpImageName, "ArrowUp")                        \
    X(GetDeleteXImageName, "DeleteX")                        \
    X(GetNewBinderButtonName, "NewBinder")                   \
    X(GetPrintBinderButtonName, "PrintBinder")               \
    X(GetTabsLeftButtonName, "TabsLeft")                     \
    X(GetTabsRightButtonName, "TabsRight")                   \
    X(GetExportBinderButtonName, "ExportBinder")             \
    X(GetConnectedImageName, "Connected")                    \
    X(GetDisconnectedImageName, "Disconnected")              \
    X(GetNoConnectionImageName, "NoConnection")              \
    X(GetGoldBarImageName, "GoldBar")                        \
    X(GetSilverBarImageName, "SilverBar")                    \
    X(GetFullScreenBackgroundName, "FullScreenBkg")          \
    X(GetLogoImageName, "QLLogo")                            \
    X(GetTreeImageListName, "tc_ImageList")                  \
    X(GetNextPageButtonName, "NextPage")                     \
    X(GetPlayButtonName, "Play")                             \
    X(GetPrevPageButtonName, "PrevPage")                     \
    X(GetRewindButtonName, "Rewind")                         \
    X(GetStopButtonName, "Stop")                             \
    X(GetStopBigButtonName, "StopBig")                       \
    X(GetUpdateProgramSmallButtonName, "UpdateProgramSmall") \
    X(GetBooksSideButtonName, "SBBooks")                     \
    X(GetLibrarySideButtonName, "SBLibrary")                 \
    X(GetMainMenuSideButtonName, "SBMainMenu")               \
    X(GetResearchSideButtonName, "SBResearch")               \
    X(GetNextImageName, "Next")                              \
    X(GetPreviousImageName, "Previous")                      \
    X(GetLanguageImageName, "Language")                      \
    X(GetHighlightCursorFile, "Highlight.cur")

#define KRE_DECLARE_WINDOW_NAME(getter, text) const char* getter();
KRE_WINDOW_NAMES(KRE_DECLARE_WINDOW_NAME)
#undef KRE_DECLARE_WINDOW_NAME
