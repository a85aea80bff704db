#include "installer/CShelfLoaderApp.h"

#include <iostream>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/config/KruSettings.h"
#include "foundation/sync/KruSemaphore.h"
#include "installer/CMainFrame.h"
#include "installer/KrdRegisterAllTypes.h"
#include "installer/KrdSwap.h"
#include "installer/KrgExceptionBox.h"
#include "installer/KrgInstallLock.h"
#include "installer/KrgResourceLibrary.h"
#include "platform/fs/ArgumentPath.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"
#include "platform/module/Library.h"
#include "platform/ui/HeadlessInsertDiskDialog.h"
#include "platform/ui/MessageBox.h"
#include "storage/KrdThreadTableState.h"

namespace {

CShelfLoaderApp* s_pCurrentApp = nullptr;

constexpr char kProductSection[] = "ProductInformation";
// The caption of the installer's own messages, those shown before its texts are loaded.
constexpr char kAppProgramName[] = "ShelfLoader";

// The text is UTF-8: it names arguments and host paths as the user wrote them, which code page
// 1252 may not hold.
void ShowPlainError(const std::string& in_Text) {
    plat::ui::ShowMessageBox({kAppProgramName, in_Text, plat::ui::MessageButtons::Ok,
                              plat::ui::MessageIcon::Error, true});
}

// The source folder as a message names it (code page 1252): "drive D:" for a drive's root,
// else "the folder" and the folder as the user knows it.
std::string SourceName(const wstring& in_Source) {
    const std::string source = NarrowText(in_Source);
    if (source.size() <= 3 && source.size() >= 2 && source[1] == ':') {
        return "drive " + source.substr(0, 2);
    }
    return "the folder " + plat::fs::Utf8ToCp1252Lossy(plat::fs::DisplayPath(source), '?');
}

// A whole decimal number with an optional sign and nothing else; false for any other text and
// for a number beyond 64 bits.
bool ReadWholeNumber(const std::string& in_Text, std::int64_t& io_lNumber) {
    std::size_t lAt = 0;
    bool bNegative = false;
    if (lAt < in_Text.size() && (in_Text[lAt] == '-' || in_Text[lAt] == '+')) {
        bNegative = in_Text[lAt] == '-';
        ++lAt;
    }
    if (lAt == in_Text.size()) {
        return false;
    }
    std::int64_t lNumber = 0;
    for (; lAt < in_Text.size(); ++lAt) {
        if (in_Text[lAt] < '0' || in_Text[lAt] > '9') {
            return false;
        }
        if (lNumber > (INT64_MAX - 9) / 10) {
            return false;
        }
        lNumber = lNumber * 10 + (in_Text[lAt] - '0');
    }
    io_lNumber = bNegative ? -lNumber : lNumber;
    return true;
}

// The megabytes to keep free: a whole number, 0 or more. A figure beyond what the run keeps
// (more megabytes than any volume holds) stands as the largest it can keep, which leaves
// nothing to install into, as the figure asks.
bool ReadReservedMegabytes(const std::string& in_Text, std::int32_t& io_lMegabytes) {
    std::int64_t lNumber = 0;
    if (!ReadWholeNumber(in_Text, lNumber) || lNumber < 0) {
        return false;
    }
    io_lMegabytes = static_cast<std::int32_t>(std::min<std::int64_t>(lNumber, INT32_MAX));
    return true;
}

// The preselected option: a number (a negative one asks, as an absent one does; one that is
// no option of the dialog is refused by the stage's flow).
bool ReadOption(const std::string& in_Text, std::int32_t& io_lOption) {
    std::int64_t lNumber = 0;
    if (!ReadWholeNumber(in_Text, lNumber)) {
        return false;
    }
    io_lOption = static_cast<std::int32_t>(std::clamp<std::int64_t>(lNumber, -1, INT32_MAX));
    return true;
}

}  // namespace

CShelfLoaderApp::CShelfLoaderApp()
    : CShelfLoaderApp([] {
          plat::Result<std::filesystem::path> folder = plat::module::ExecutableFolder();
          return folder ? *folder : std::filesystem::path();
      }()) {}

CShelfLoaderApp::CShelfLoaderApp(std::filesystem::path in_ProgramFolder)
    : m_ProgramFolder(std::move(in_ProgramFolder)) {
    if (s_pCurrentApp == nullptr) {
        s_pCurrentApp = this;
    }
}

CShelfLoaderApp::~CShelfLoaderApp() {
    if (m_pResourceLibrary && KrgResourceLibrary::GetCurrent() == m_pResourceLibrary.get()) {
        KrgResourceLibrary::SetCurrent(nullptr);
    }
    if (s_pCurrentApp == this) {
        s_pCurrentApp = nullptr;
    }
}

CShelfLoaderApp* CShelfLoaderApp::GetCurrent() {
    return s_pCurrentApp;
}

ShelfLoaderExitStatus CShelfLoaderApp::Run(const std::vector<std::string>& in_Arguments) {
    if (!InitInstance(in_Arguments)) {
        return m_ExitStatus;
    }
    m_ExitStatus = RunStage();
    return m_ExitStatus;
}

ShelfLoaderExitStatus CShelfLoaderApp::RunStage() {
    CMainFrame frame;
    return frame.OnCreate();
}

bool CShelfLoaderApp::InitInstance(const std::vector<std::string>& in_Arguments) {
    // Every class the object factory makes, before the first table or object is made.
    RegisterAllTypes();
    ResetThreadTableState(true);

    // Too few arguments end start-up without a message, as they always did; the status tells
    // the caller that the run was refused, not done. Nothing is looked up (and so nothing of
    // the prefix folder made) before the arguments are known to be usable.
    if (in_Arguments.size() < 4) {
        m_ExitStatus = ShelfLoaderExitStatus::kRefused;
        return false;
    }
    const std::string& stageWord = in_Arguments[1];
    std::int32_t lReservedMegabytes = 0;
    if (in_Arguments.size() > 4 && !ReadReservedMegabytes(in_Arguments[4], lReservedMegabytes)) {
        ShowPlainError("The megabytes to keep free \"" + in_Arguments[4] +
                       "\" cannot be used: give a whole number of megabytes, 0 or more.");
        m_ExitStatus = ShelfLoaderExitStatus::kRefused;
        return false;
    }
    m_lPreselectedOption = -1;
    if (in_Arguments.size() >= 6 && !ReadOption(in_Arguments[5], m_lPreselectedOption)) {
        ShowPlainError("The option \"" + in_Arguments[5] +
                       "\" cannot be used: give the number of an option, 0 to 3.");
        m_ExitStatus = ShelfLoaderExitStatus::kRefused;
        return false;
    }
    m_bCdless = in_Arguments.size() > 6 && ToUpperText(WidenText(in_Arguments[6])) == u"CDLESS";

    // The program's folder, where its own files are.
    if (plat::Result<std::string> folder = plat::fs::ToWindowsPath(m_ProgramFolder.string())) {
        SetAppFolderFromPath(WidenText(*folder + "\\"));
    }

    const char* const kFolderNames[] = {"source folder", "product folder"};
    wstring* const pFolders[] = {&m_SourceFolder, &m_ProductFolder};
    for (int i = 0; i < 2; ++i) {
        plat::Result<std::string> folder =
            plat::fs::ArgumentWindowsPath(in_Arguments[static_cast<std::size_t>(2 + i)]);
        if (!folder) {
            ShowPlainError(std::string("The ") + kFolderNames[i] + " \"" +
                           in_Arguments[static_cast<std::size_t>(2 + i)] +
                           "\" cannot be used: " + folder.Message() + ".");
            m_ExitStatus = ShelfLoaderExitStatus::kRefused;
            return false;
        }
        *pFolders[i] = WidenText(*folder);
    }
    // Settings file 0 ("Product.ini") is read from the source folder's "SetUp" folder from now on.
    wstring productRoot = m_SourceFolder;
    SetProductRoot(productRoot);
    m_ProductIniPath = NarrowText(m_ProductFolder + u"\\product.ini");
    m_DialogBitmapPath = NarrowText(m_ProductFolder + u"\\dialog.bmp");

    // Without its texts the run cannot show a single dialog: it ends here, saying which file
    // is missing.
    if (!LoadResourceLibrary()) {
        m_ExitStatus = ShelfLoaderExitStatus::kFailed;
        return false;
    }
    if (!TakeInstallLock()) {
        return false;
    }

    try {
        if (!ReadStartupSettings(stageWord, lReservedMegabytes)) {
            return false;
        }
    } catch (const KruException& exception) {
        ShowExceptionBox(exception);
        m_ExitStatus = ShelfLoaderExitStatus::kFailed;
        return false;
    }
    m_ExitStatus = ShelfLoaderExitStatus::kDone;
    return true;
}

bool CShelfLoaderApp::ReadStartupSettings(const std::string& in_StageWord,
                                          std::int32_t in_lReservedMegabytes) {
    m_sExpectedDisk = 1;
    if (!ReadProductKeyName(m_ProductFolder + u"\\" + u"product.ini", m_ProductName)) {
        m_ProductName.clear();
    }
    std::string diskSetName;
    m_DiskSetName = ReadIniValue(m_ProductIniPath, kProductSection, "Disk_Name", diskSetName)
                        ? WidenText(diskSetName)
                        : wstring(kDefaultDiskSetName);

    if (in_StageWord == "InOneStage" || in_StageWord == "FirstStage") {
        m_lStage = kChoiceStage;
    } else if (in_StageWord == "SecondStage") {
        m_lStage = kInstallStage;
    } else {
        m_ExitStatus = ShelfLoaderExitStatus::kRefused;
        return false;
    }
    if (m_lStage == kChoiceStage && !IsRightDisk(kDiskDriveKind)) {
        // The choice is made from the set's table on disk 1 of this product: with another disk
        // there, the table is missing, or it would record a choice for another product's books.
        ShowPlainError(plat::fs::Cp1252ToUtf8(
            "The choice of what to install is made from disk 1 (\"" + NarrowText(m_DiskSetName) +
            "\") of \"" + NarrowText(m_ProductName) + "\", but " + SourceName(m_SourceFolder) +
            " holds " + DescribeDiskInDrive(kDiskDriveKind) +
            ". Insert disk 1 and start the installation again.\nThe installation cannot go on."));
        m_ExitStatus = ShelfLoaderExitStatus::kFailed;
        return false;
    }
    m_pSwap = std::make_unique<KrdSwap>();
    m_pSwap->SetFolders(m_SourceFolder, m_ProductFolder);
    if (m_lStage == kChoiceStage) {
        m_pSwap->MarkChoiceBegun();
        m_pSwap->BuildTable();
    }
    m_lReservedMegabytes = in_lReservedMegabytes;
    return true;
}

bool CShelfLoaderApp::TakeInstallLock() {
    plat::Result<KrgInstallLock> lock = KrgInstallLock::Take(m_ProductFolder);
    if (lock) {
        m_pInstallLock = std::make_unique<KrgInstallLock>(std::move(lock).Value());
        // The lock of the product's tables is kept with the product too, so that programs with
        // other runtime folders or prefixes wait for each other's table operations.
        KruSemaphore::KeepWithProduct(m_ProductFolder);
        // Only now, the product's lock held: a run that is refused leaves the drive map to the
        // run that holds it.
        plat::ui::PutBackDriveMapLeftBehind(std::cout);
        return true;
    }
    if (lock.GetStatus().Code() == plat::ErrorCode::InUse) {
        ShowPlainError("The installation cannot start: " + lock.Message() +
                       ". Wait until it has ended, then start this one again.");
        m_ExitStatus = ShelfLoaderExitStatus::kRefused;
    } else {
        ShowPlainError(
            "The installation cannot start: the lock that keeps a second install of "
            "the product out cannot be taken: " +
            lock.Message());
        m_ExitStatus = ShelfLoaderExitStatus::kFailed;
    }
    return false;
}

bool CShelfLoaderApp::LoadResourceLibrary() {
    if (m_pResourceLibrary) {
        if (KrgResourceLibrary::GetCurrent() == m_pResourceLibrary.get()) {
            KrgResourceLibrary::SetCurrent(nullptr);
        }
        m_pResourceLibrary.reset();
    }
    plat::Result<KrgResourceLibrary> library = KrgResourceLibrary::LoadFrom(m_ProgramFolder);
    if (!library) {
        ShowPlainError("The resource library " +
                       KrgResourceLibrary::FileIn(m_ProgramFolder).string() +
                       " cannot be loaded, and without its texts the installation cannot "
                       "run.\n" +
                       library.Message());
        return false;
    }
    m_pResourceLibrary = std::make_unique<KrgResourceLibrary>(std::move(library).Value());
    KrgResourceLibrary::SetCurrent(m_pResourceLibrary.get());
    return true;
}

std::string CShelfLoaderApp::DescribeDiskInDrive(int in_lDriveKind) {
    wstring diskProduct;
    if (!ReadProductKeyName(m_SourceFolder + u"\\" + u"Setup" + u"\\" + u"Product.ini",
                            diskProduct)) {
        return "no disk";
    }
    if (diskProduct != m_ProductName) {
        return "a disk of \"" + NarrowText(diskProduct) + "\", not of \"" +
               NarrowText(m_ProductName) + "\", the product that " +
               plat::fs::Utf8ToCp1252Lossy(plat::fs::DisplayPath(m_ProductIniPath), '?') + " names";
    }
    std::string diskNumber;
    ReadSetting(kProductSection, "DiskNo", diskNumber, 0, in_lDriveKind);
    return "disk " + std::to_string(static_cast<std::int16_t>(TextToInt(WidenText(diskNumber))));
}

bool CShelfLoaderApp::IsRightDisk(int in_lDriveKind) {
    wstring diskProduct;
    if (!ReadProductKeyName(m_SourceFolder + u"\\" + u"Setup" + u"\\" + u"Product.ini",
                            diskProduct)) {
        return false;
    }
    if (diskProduct != m_ProductName) {
        return false;
    }
    std::string diskNumber;
    ReadSetting(kProductSection, "DiskNo", diskNumber, 0, in_lDriveKind);
    return static_cast<std::int16_t>(TextToInt(WidenText(diskNumber))) == m_sExpectedDisk;
}
