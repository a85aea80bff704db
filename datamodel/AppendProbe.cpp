// A child process for the data-source tests: appends objects through a tag list data source,
// as one of several processes appending to one table at once.
//
//   datamodel_append_probe <base> <count>
//
// Opens the table at the Windows-form base path (fields "ID", "NAME", "DOTYPE"; tag "ID") and
// appends <count> objects without identifiers, so that the source draws each one's ID,
// printing "appended <id>" after each append that returned success.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdTagListDS.h"
#include "datamodel/TreeRecordTestSupport.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "storage/tables/KrdRegisterTableTypes.h"

namespace {

int Append(const std::string& in_Base, std::uint32_t in_lCount) {
    KrdTagListDS source(0);
    source.SetTagName("ID");
    if (!source.Open(WidenText(in_Base), 1, 0, KrdDOType::kPerRecord, true)) {
        std::printf("cannot open %s\n", in_Base.c_str());
        return 1;
    }
    for (std::uint32_t i = 0; i < in_lCount; ++i) {
        krd::testing::TreeRecordDO note;
        note.SetName(u"note");
        if (!source.Append(note)) {
            std::printf("append %u failed\n", i);
            return 1;
        }
        std::printf("appended %u\n", note.GetID(nullptr, false)->GetValue());
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterTableTypes();
    if (argc != 3) {
        std::printf("usage: %s <base> <count>\n", argv[0]);
        return 2;
    }
    try {
        return Append(argv[1], static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    } catch (const KruException& error) {
        std::printf("exception %d %s\n", error.GetCode(), NarrowText(error.GetMessage()).c_str());
        return 1;
    }
}
