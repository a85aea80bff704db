// The dialogs installed for the process, and the fallback while none is.
#include <iostream>
#include <mutex>
#include <utility>

#include "platform/ui/BookListDialog.h"
#include "platform/ui/ChoiceDialog.h"
#include "platform/ui/DialogEnd.h"
#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/HeadlessInsertDiskDialog.h"
#include "platform/ui/HeadlessProgressDialog.h"
#include "platform/ui/InsertDiskDialog.h"
#include "platform/ui/ProgressDialog.h"

namespace plat::ui {

namespace {

std::mutex s_DialogsMutex;
std::shared_ptr<ChoiceDialog> s_pChoiceDialog;
std::shared_ptr<BookListDialog> s_pBookListDialog;
std::shared_ptr<ProgressDialogs> s_pProgressDialogs;
std::shared_ptr<InsertDiskDialog> s_pInsertDiskDialog;

template <typename T>
std::shared_ptr<T> Exchange(std::shared_ptr<T>& io_Slot, std::shared_ptr<T> in_pNew) {
    std::lock_guard<std::mutex> lock(s_DialogsMutex);
    std::swap(io_Slot, in_pNew);
    return in_pNew;
}

}  // namespace

const char* DialogEndName(DialogEnd in_End) {
    switch (in_End) {
        case DialogEnd::Ok:
            return "OK";
        case DialogEnd::Cancel:
            return "Cancel";
        case DialogEnd::Again:
            return "Again";
    }
    return "?";
}

std::shared_ptr<ChoiceDialog> ActiveChoiceDialog() {
    {
        std::lock_guard<std::mutex> lock(s_DialogsMutex);
        if (s_pChoiceDialog) {
            return s_pChoiceDialog;
        }
    }
    return std::make_shared<HeadlessChoiceDialog>(std::cerr, nullptr);
}

std::shared_ptr<ChoiceDialog> InstallChoiceDialog(std::shared_ptr<ChoiceDialog> in_pDialog) {
    return Exchange(s_pChoiceDialog, std::move(in_pDialog));
}

std::shared_ptr<BookListDialog> ActiveBookListDialog() {
    {
        std::lock_guard<std::mutex> lock(s_DialogsMutex);
        if (s_pBookListDialog) {
            return s_pBookListDialog;
        }
    }
    return std::make_shared<HeadlessBookListDialog>(std::cerr, nullptr);
}

std::shared_ptr<BookListDialog> InstallBookListDialog(std::shared_ptr<BookListDialog> in_pDialog) {
    return Exchange(s_pBookListDialog, std::move(in_pDialog));
}

std::shared_ptr<ProgressDialogs> ActiveProgressDialogs() {
    {
        std::lock_guard<std::mutex> lock(s_DialogsMutex);
        if (s_pProgressDialogs) {
            return s_pProgressDialogs;
        }
    }
    return std::make_shared<HeadlessProgressDialogs>(std::cerr, false);
}

std::shared_ptr<ProgressDialogs> InstallProgressDialogs(
    std::shared_ptr<ProgressDialogs> in_pDialogs) {
    return Exchange(s_pProgressDialogs, std::move(in_pDialogs));
}

const char* InsertDiskEndName(InsertDiskEnd in_End) {
    switch (in_End) {
        case InsertDiskEnd::Ok:
            return "OK";
        case InsertDiskEnd::Cancel:
            return "Cancel";
        case InsertDiskEnd::Inserted:
            return "inserted";
        case InsertDiskEnd::NotAnswered:
            return "not answered";
    }
    return "?";
}

std::shared_ptr<InsertDiskDialog> ActiveInsertDiskDialog() {
    {
        std::lock_guard<std::mutex> lock(s_DialogsMutex);
        if (s_pInsertDiskDialog) {
            return s_pInsertDiskDialog;
        }
    }
    return std::make_shared<HeadlessInsertDiskDialog>(std::cerr, nullptr,
                                                      std::vector<std::string>());
}

std::shared_ptr<InsertDiskDialog> InstallInsertDiskDialog(
    std::shared_ptr<InsertDiskDialog> in_pDialog) {
    return Exchange(s_pInsertDiskDialog, std::move(in_pDialog));
}

}  // namespace plat::ui
