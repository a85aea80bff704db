#include "tools/shelf_list/ShelfTool.h"

#include <cstdio>

#include "datamodel/KrdDO.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "installer/KrdRegisterAllTypes.h"
#include "platform/fs/Attributes.h"
#include "platform/fs/CodePage.h"
#include "platform/fs/PathMap.h"

namespace {

// The folder in the system's Windows form; empty when it has none.
wstring SystemFolder(const std::string& in_Argument) {
    if (in_Argument.size() >= 2 && in_Argument[1] == ':') {
        std::string windowsForm;
        return plat::fs::Utf8ToCp1252(in_Argument, windowsForm) ? WidenText(windowsForm)
                                                                : wstring();
    }
    plat::Result<std::string> folder = plat::fs::ToWindowsPath(in_Argument);
    return folder ? WidenText(*folder) : wstring();
}

}  // namespace

int ShelfToolArguments(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                       char** argv, wstring& io_Product) {
    if (argc != in_lArguments + 1) {
        std::fprintf(stderr, "usage: %s %s\n", in_pTool, in_pUsage);
        return 2;
    }
    const std::string argument = argv[1];
    if (!(argument.size() >= 2 && argument[1] == ':')) {
        plat::Result<bool> exists = plat::fs::HostPathExists(argument);
        if (!exists || !*exists) {
            std::fprintf(stderr, "%s: %s: no such folder\n", in_pTool, argument.c_str());
            return 1;
        }
    }
    io_Product = SystemFolder(argument);
    if (io_Product.empty()) {
        std::fprintf(stderr, "%s: %s cannot be a folder of the system\n", in_pTool,
                     argument.c_str());
        return 2;
    }
    return 0;
}

int RunShelfTool(const char* in_pTool, const char* in_pUsage, int in_lArguments, int argc,
                 char** argv, const std::function<int(const wstring&)>& in_Run) {
    RegisterAllTypes();
    wstring product;
    if (const int lRefused =
            ShelfToolArguments(in_pTool, in_pUsage, in_lArguments, argc, argv, product);
        lRefused != 0) {
        return lRefused;
    }
    int lCode = 1;
    try {
        lCode = in_Run(product);
    } catch (const KruException& error) {
        std::fprintf(stderr, "%s: %s\n", in_pTool, NarrowText(error.GetMessage()).c_str());
    }
    std::fflush(stdout);
    return lCode;
}

std::string ShelfToolName(const KrdDO& in_Object) {
    wstring name;
    return plat::fs::Cp1252ToUtf8(NarrowText(in_Object.GetDisplayName(name, 0)));
}
