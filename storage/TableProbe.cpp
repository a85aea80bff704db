// A child process for the table tests: appends records to a table, as one of several
// processes working on it at once, or until it is killed; or keeps a table's file to itself.
//
//   storage_table_probe append <base> <first id> <count> [<kill after ms>]
//   storage_table_probe hold <host path of a file>
//   storage_table_probe lock-record <base> <record>
//   storage_table_probe lock-from-record <host path of a data file> <record>
//   storage_table_probe hold-tables <host path of a product folder>
//   storage_table_probe open-deny-write <base>
//   storage_table_probe read-lock <host path of a file>
//
// hold opens the file exclusively through the file layer, as another program of ours that
// keeps a table to itself does, prints "holding" and keeps it until its standard input ends
// (the test closes its end, or dies); it prints the failure and answers 1 when the file
// does not open. lock-record opens the table at the Windows-form base path and locks the
// record through the table layer, as another program of ours that edits it does, then prints
// "holding" and keeps it the same way. lock-from-record locks the data file from the record's
// lock byte to the end of the file, as another program that locks the record with lockf (whose
// range runs to the end of the file) does: the later lock bytes (the append's, the access
// modes') are held too. It holds the lock the same way. hold-tables keeps the lock of the
// product's tables (the tables' semaphore, kept with the product) as a table operation of a
// program stopped in its middle does, and holds it the same way. open-deny-write opens the table
// at the Windows-form base path keeping others from writing it, as a reader of ours may, holds
// it the same way and closes it when its standard input ends. read-lock takes a read lock on the
// whole file, as another program that reads it under a POSIX lock does, and holds it the same
// way.
//
// Opens the table at the Windows-form base path and appends <count> records with the IDs
// <first id> onwards (NAME "n<id>", KIND id % 7, NOTE "note <id>" repeated), printing
// "appended <id>" after each append that returned success. With a kill delay, a second thread,
// started once the first append has returned, kills the process (SIGKILL) after that many
// milliseconds, wherever the appends are by then.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/fs/File.h"
#include "platform/sync/LockFolder.h"
#include "platform/xbase/DataFile.h"
#include "storage/KrdTableCodebase.h"

namespace {

// Kills the process (SIGKILL) after the delay, from a thread of its own, wherever the main
// thread is by then.
void KillAfter(std::chrono::milliseconds in_Delay) {
    std::thread([in_Delay] {
        std::this_thread::sleep_for(in_Delay);
        std::raise(SIGKILL);
    }).detach();
}

int Append(const std::string& in_Base, std::uint32_t in_lFirst, std::uint32_t in_lCount,
           int in_lKillAfterMs) {
    KrdTableCodebase table;
    if (table.Open(WidenText(in_Base), 0, 0, 0, 1) != 0) {
        std::printf("cannot open %s\n", in_Base.c_str());
        return 1;
    }
    for (std::uint32_t lId = in_lFirst; lId < in_lFirst + in_lCount; ++lId) {
        std::string name = "n" + std::to_string(lId);
        std::string note;
        for (int i = 0; i < 5; ++i) {
            note += "note " + std::to_string(lId) + " ";
        }
        bool bAppended = table.AppendStart() == 0 && table.Blank() == 0 &&
                         table.AssignUInt32("ID", lId) == 0 &&
                         table.AssignString("NAME", WidenText(name)) == 0 &&
                         table.AssignByte("KIND", static_cast<std::uint8_t>(lId % 7)) == 0 &&
                         table.AssignString("NOTE", WidenText(note)) == 0 && table.Append() == 0;
        if (!bAppended) {
            std::printf("append %u failed\n", lId);
            return 1;
        }
        std::printf("appended %u\n", lId);
        std::fflush(stdout);
        if (in_lKillAfterMs >= 0 && lId == in_lFirst) {
            KillAfter(std::chrono::milliseconds(in_lKillAfterMs));
        }
    }
    return table.Close() == 0 ? 0 : 1;
}

// Keeps what the process holds until its standard input ends.
void HoldUntilInputEnds() {
    std::printf("holding\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
}

int Hold(const std::string& in_HostPath) {
    plat::Result<plat::fs::File> file =
        plat::fs::File::OpenHost(in_HostPath, plat::fs::Access::ReadWrite,
                                 plat::fs::Disposition::OpenExisting, plat::fs::Share::Exclusive);
    if (!file) {
        std::printf("cannot hold %s\n", file.Message().c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return 0;
}

int LockRecordOf(const std::string& in_Base, std::int32_t in_lRecord) {
    KrdTableCodebase table;
    if (table.Open(WidenText(in_Base), 0, 0, 0, 1) != 0) {
        std::printf("cannot open %s\n", in_Base.c_str());
        return 1;
    }
    if (table.GoTo(in_lRecord) != 0 || table.LockRecord() != 0) {
        std::printf("cannot lock record %d of %s\n", in_lRecord, in_Base.c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return 0;
}

int LockFromRecord(const std::string& in_HostPath, std::int32_t in_lRecord) {
    plat::Result<plat::fs::File> file = plat::fs::File::OpenHost(
        in_HostPath, plat::fs::Access::ReadWrite, plat::fs::Disposition::OpenExisting);
    if (!file) {
        std::printf("cannot open %s\n", file.Message().c_str());
        return 1;
    }
    constexpr std::uint64_t kToTheEnd = 0;  // a range of length 0 runs to the end, as lockf's
    if (plat::Status locked = file->LockRange(plat::xbase::DataFile::RecordLockByte(in_lRecord),
                                              kToTheEnd, plat::fs::RangeLock::Exclusive, false);
        !locked) {
        std::printf("cannot lock %s\n", locked.Message().c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return 0;
}

int ReadLock(const std::string& in_HostPath) {
    plat::Result<plat::fs::File> file = plat::fs::File::OpenHost(
        in_HostPath, plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
    if (!file) {
        std::printf("cannot open %s\n", file.Message().c_str());
        return 1;
    }
    constexpr std::uint64_t kWholeFile = 0;  // a range of length 0 runs to the end
    if (plat::Status locked = file->LockRange(0, kWholeFile, plat::fs::RangeLock::Shared, false);
        !locked) {
        std::printf("cannot lock %s\n", locked.Message().c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return 0;
}

int OpenDenyingWrites(const std::string& in_Base) {
    KrdTableCodebase table;
    constexpr std::uint8_t kNotShareable = 0;
    if (table.Open(WidenText(in_Base), 0, 0, 0, kNotShareable) != 0) {
        std::printf("cannot open %s\n", in_Base.c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return table.Close() == 0 ? 0 : 1;
}

int HoldTables(const std::string& in_Product) {
    plat::sync::KeepLocksWith(in_Product);
    KrdTableCodebase table;
    if (!table.HoldLock()) {
        std::printf("cannot hold the tables' lock of %s\n", in_Product.c_str());
        return 1;
    }
    HoldUntilInputEnds();
    return table.ReleaseLock() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "read-lock") {
        return ReadLock(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "open-deny-write") {
        return OpenDenyingWrites(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "hold-tables") {
        return HoldTables(argv[2]);
    }
    if (argc == 3 && std::string(argv[1]) == "hold") {
        return Hold(argv[2]);
    }
    if (argc == 4 && std::string(argv[1]) == "lock-record") {
        return LockRecordOf(argv[2], std::atoi(argv[3]));
    }
    if (argc == 4 && std::string(argv[1]) == "lock-from-record") {
        return LockFromRecord(argv[2], std::atoi(argv[3]));
    }
    if (argc < 5 || std::string(argv[1]) != "append") {
        std::printf(
            "usage: %s append <base> <first id> <count> [<kill after ms>]\n"
            "       %s hold <host path of a file>\n"
            "       %s lock-record <base> <record>\n"
            "       %s lock-from-record <host path of a data file> <record>\n",
            argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    try {
        return Append(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                      static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)),
                      argc > 5 ? std::atoi(argv[5]) : -1);
    } catch (const KruException& error) {
        std::printf("exception %d %s\n", error.GetCode(), NarrowText(error.GetMessage()).c_str());
        return 1;
    }
}
