#include "platform/ui/HeadlessInsertDiskDialog.h"

#include <cctype>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/fs/CodePage.h"
#include "platform/fs/DriveMap.h"
#include "platform/fs/File.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/Replacement.h"
#include "platform/removable/DeviceWatch.h"
#include "platform/sync/LockFolder.h"
#include "platform/sync/NamedSemaphore.h"

namespace plat::ui {

namespace {

// The steps the prompt takes; any other step is left for whoever comes next.
bool IsPromptStep(const ScriptStep* in_pStep) {
    return in_pStep != nullptr && (in_pStep->m_Kind == ScriptStep::Kind::Ok ||
                                   in_pStep->m_Kind == ScriptStep::Kind::Cancel ||
                                   in_pStep->m_Kind == ScriptStep::Kind::Insert);
}

// The record of the links a run found before it put disks in (see the header), in the prefix.
constexpr char kDriveRecordName[] = "drives.before-disks";

std::string DriveRecordPath() {
    return fs::PrefixFolder() + "/" + kDriveRecordName;
}

// Removes what a run killed while it wrote the record left of the record's staged copy (the
// hidden ".drives.before-disks.~<process>-<n>" of fs::Replacement). The caller holds the
// drive-map semaphore: no living run is writing one.
void RemoveStagedRecordsLeftBehind() {
    Result<fs::File> prefix = fs::File::OpenFolder(fs::PrefixFolder());
    if (!prefix) {
        return;
    }
    Result<std::vector<std::string>> names = prefix->ListNames();
    if (!names) {
        return;
    }
    const std::string staged = "." + std::string(kDriveRecordName) + ".~";
    for (const std::string& name : *names) {
        if (name.rfind(staged, 0) == 0) {
            // A copy that stays is tried again by the next run; it changes nothing meanwhile.
            static_cast<void>(prefix->RemoveFileAt(name));
        }
    }
}

// The drive map's semaphore lives in the prefix, beside the map: every run on the prefix meets
// it, whatever its runtime folder or the product it installs.
Result<sync::NamedSemaphore> OpenDriveMapLock() {
    return sync::NamedSemaphore::OpenIn(fs::PrefixFolder(), "drive-map");
}

// Puts back each drive's link as written in in_Links; true when every one was put back.
bool PutLinksBack(const std::map<char, std::optional<std::string>>& in_Links) {
    bool bAll = true;
    for (const auto& [cDrive, link] : in_Links) {
        bAll = (link ? fs::MapDrive(cDrive, *link) : fs::UnmapDrive(cDrive)).IsOk() && bAll;
    }
    return bAll;
}

// Puts back the links of a record that a killed run left, and removes the record (and the
// staged copies of one). The caller holds the drive-map semaphore. Nothing when there is no
// record.
void PutBackRecordLeftBehind(std::ostream& io_Out) {
    RemoveStagedRecordsLeftBehind();
    // The record is read and closed again before it is removed: the file layer removes no file
    // that an open of this process still holds, so a record read through an open file stayed,
    // and every later run put its links back again.
    Result<std::string> text = [] {
        Result<fs::File> file =
            fs::File::OpenHost(DriveRecordPath(), fs::Access::Read, fs::Disposition::OpenExisting);
        constexpr std::size_t kMostRecordBytes = 1 << 16;
        return file ? file->ReadToEnd(kMostRecordBytes) : Result<std::string>(file.GetStatus());
    }();
    if (!text) {
        return;
    }
    std::map<char, std::optional<std::string>> links;
    std::size_t lAt = 0;
    while (lAt < text->size()) {
        std::size_t lEnd = text->find('\n', lAt);
        if (lEnd == std::string::npos) {
            lEnd = text->size();
        }
        const std::string line = text->substr(lAt, lEnd - lAt);
        lAt = lEnd + 1;
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0])) ||
            (line.size() > 1 && line[1] != '=')) {
            continue;
        }
        links[line[0]] =
            line.size() > 1 ? std::optional<std::string>(line.substr(2)) : std::nullopt;
    }
    if (PutLinksBack(links)) {
        static_cast<void>(fs::RemoveHostFile(DriveRecordPath()));
        io_Out << "--- the drive map that an interrupted run changed is put back ---\n";
    }
}

}  // namespace

HeadlessInsertDiskDialog::HeadlessInsertDiskDialog(std::ostream& io_Out,
                                                   std::shared_ptr<UiScript> in_pScript,
                                                   std::vector<std::string> in_DiskFolders)
    : m_Out(io_Out), m_pScript(std::move(in_pScript)), m_DiskFolders(std::move(in_DiskFolders)) {}

void PutBackDriveMapLeftBehind(std::ostream& io_Out) {
    Result<sync::NamedSemaphore> lock = OpenDriveMapLock();
    if (lock && lock->TryWait()) {
        PutBackRecordLeftBehind(io_Out);
    }
}

HeadlessInsertDiskDialog::~HeadlessInsertDiskDialog() {
    // Nothing is left to tell of a failure here: the run has ended. A record whose links could
    // not all be put back stays for the next run.
    if (!m_LinksBefore.empty() && PutLinksBack(m_LinksBefore)) {
        static_cast<void>(fs::RemoveHostFile(DriveRecordPath()));
    }
}

bool HeadlessInsertDiskDialog::HoldDriveMap(std::string& io_Why) {
    if (m_pDriveMapLock) {
        return true;
    }
    Result<sync::NamedSemaphore> lock = OpenDriveMapLock();
    if (!lock) {
        io_Why = lock.Message();
        return false;
    }
    if (!lock->TryWait()) {
        io_Why = "another run is using the drive map of " + fs::PrefixFolder();
        return false;
    }
    m_pDriveMapLock = std::make_unique<sync::NamedSemaphore>(std::move(lock).Value());
    PutBackRecordLeftBehind(m_Out);
    return true;
}

Status HeadlessInsertDiskDialog::WriteRecord() const {
    std::string text;
    for (const auto& [cDrive, link] : m_LinksBefore) {
        text += cDrive;
        if (link) {
            text += "=" + *link;
        }
        text += '\n';
    }
    Result<std::unique_ptr<fs::Replacement>> record =
        fs::Replacement::Begin(DriveRecordPath(), fs::Staging::Always);
    if (!record) {
        return record.GetStatus();
    }
    if (Status written = (*record)->Data().Write(text.data(), text.size()); !written) {
        return written;
    }
    return (*record)->Commit(true);
}

bool HeadlessInsertDiskDialog::Insert(const InsertDiskController& in_Controller, int in_lDisk) {
    const char cDrive =
        static_cast<char>(std::toupper(static_cast<unsigned char>(in_Controller.DriveLetter())));
    if (in_lDisk < 1 || in_lDisk > static_cast<int>(m_DiskFolders.size())) {
        m_Out << "--- disk " << in_lDisk << " cannot be inserted: --disks names "
              << m_DiskFolders.size() << " disk folders ---\n";
        return false;
    }
    if (cDrive < 'A' || cDrive > 'Z') {
        m_Out << "--- disk " << in_lDisk << " cannot be inserted: the prompt names no drive ---\n";
        return false;
    }
    // Re-linking the system drive or a drive on the host's root would move every path on it.
    if (!fs::CanHoldDisks(cDrive)) {
        m_Out << "--- disk " << in_lDisk << " cannot be inserted: drive " << cDrive
              << ": is not a disk drive ---\n";
        return false;
    }
    if (m_LinksBefore.count(cDrive) == 0) {
        std::string why;
        if (!HoldDriveMap(why)) {
            m_Out << "--- disk " << in_lDisk << " cannot be inserted: " << why << " ---\n";
            return false;
        }
        Result<std::string> link = fs::DriveLink(cDrive);
        m_LinksBefore[cDrive] = link ? std::optional<std::string>(*link) : std::nullopt;
        // Recorded before the change: a run killed after it leaves the way back.
        if (const Status recorded = WriteRecord(); !recorded) {
            m_LinksBefore.erase(cDrive);
            m_Out << "--- disk " << in_lDisk << " cannot be inserted: " << recorded.Message()
                  << " ---\n";
            return false;
        }
    }
    const Status mapped =
        fs::MapDrive(cDrive, m_DiskFolders[static_cast<std::size_t>(in_lDisk - 1)]);
    if (!mapped) {
        m_Out << "--- disk " << in_lDisk << " cannot be inserted: " << mapped.Message() << " ---\n";
        return false;
    }
    m_Out << "--- disk " << in_lDisk << " inserted into drive " << cDrive << ": ---" << std::endl;
    return true;
}

InsertDiskEnd HeadlessInsertDiskDialog::Run(InsertDiskController& io_Controller) {
    bool bInserted = false;
    removable::DeviceWatch& watch = removable::DeviceWatch::Shared();
    const removable::DeviceWatch::Subscription subscription =
        watch.Subscribe([&](const removable::DeviceNotice& in_Notice) {
            if (!bInserted && io_Controller.OnDeviceNotice(in_Notice)) {
                bInserted = true;
            }
        });
    // The re-link gives its notice within the wait; a wrong disk leaves the prompt open.
    const auto waitForDisk = [&] {
        watch.Pump(std::chrono::milliseconds(kInsertWaitMilliseconds));
    };
    m_Out << "--- insert-disk prompt: " << fs::Cp1252ToUtf8(io_Controller.Message())
          << (io_Controller.IsCancelShown() ? "" : " [no Cancel]") << " ---" << std::endl;
    bool bDisksTried = false;
    for (;;) {
        watch.Pump();
        if (bInserted) {
            m_Out << "--- insert-disk prompt closed: the disk is in the drive ---" << std::endl;
            return InsertDiskEnd::Inserted;
        }
        const ScriptStep* pStep = m_pScript ? m_pScript->Peek() : nullptr;
        if (IsPromptStep(pStep)) {
            m_pScript->Advance();
            m_Out << "--- step \"" << pStep->m_Line << "\" ---\n";
            if (pStep->m_Kind == ScriptStep::Kind::Cancel && io_Controller.IsCancelShown()) {
                m_Out << "--- insert-disk prompt ended Cancel ---" << std::endl;
                return InsertDiskEnd::Cancel;
            }
            if (pStep->m_Kind == ScriptStep::Kind::Ok) {
                if (io_Controller.AcceptOk()) {
                    m_Out << "--- insert-disk prompt ended OK ---" << std::endl;
                    return InsertDiskEnd::Ok;
                }
                m_Out << "--- OK refused: the prompt stays open ---" << std::endl;
            } else if (pStep->m_Kind == ScriptStep::Kind::Insert &&
                       Insert(io_Controller, pStep->m_lFirst)) {
                waitForDisk();
            } else if (pStep->m_Kind == ScriptStep::Kind::Cancel) {
                m_Out << "--- Cancel refused: the prompt has no Cancel ---" << std::endl;
            }
            continue;
        }
        // Nothing in the script for the prompt: the run's disk folders answer it, once.
        if (!bDisksTried && !m_DiskFolders.empty()) {
            bDisksTried = true;
            if (Insert(io_Controller, io_Controller.ExpectedDisk())) {
                waitForDisk();
                // A drive that held the disk already gives no notice: OK, as a user who finds
                // the disk there would answer.
                if (!bInserted && io_Controller.AcceptOk()) {
                    m_Out << "--- insert-disk prompt ended OK: the disk was in the drive ---"
                          << std::endl;
                    return InsertDiskEnd::Ok;
                }
                if (!bInserted) {
                    m_Out
                        << "--- the folder that --disks names for disk "
                        << io_Controller.ExpectedDisk() << ", "
                        << m_DiskFolders[static_cast<std::size_t>(io_Controller.ExpectedDisk() - 1)]
                        << ", does not hold that disk ---" << std::endl;
                }
            }
            continue;
        }
        m_Out << "--- insert-disk prompt not answered (no further step) ---" << std::endl;
        return InsertDiskEnd::NotAnswered;
    }
}

}  // namespace plat::ui
