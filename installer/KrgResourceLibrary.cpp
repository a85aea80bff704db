/*
 * Loads the resource library, checks it and publishes one instance to the whole process. LoadFrom
 * goes from file to entry points to interface version to string table, and builds an object only
 * when all of them pass. SetCurrent stores a plain pointer that LoadCurrentText reads whenever
 * KruRCString asks for a text. The move constructor and the destructor keep that pointer in step
 * with the object's address and lifetime.
 */
#include "installer/KrgResourceLibrary.h"

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/KruRCString.h"
#include "installer/SLRes/SLResApi.h"
#include "preferences/KreNetworkAccounts.h"

namespace {

// Does not own the library: the object belongs to whoever loaded it, and its destructor takes it
// out of here.
std::atomic<const KrgResourceLibrary*> s_pCurrentLibrary{nullptr};

// KruRCString's loader: the stored text of the current library (placeholders and all), cut to
// the buffer.
void LoadCurrentText(int in_lNumber, char* io_pBuffer, int in_lCapacity) {
    const KrgResourceLibrary* pLibrary = s_pCurrentLibrary.load();
    const std::string* pText =
        pLibrary != nullptr ? pLibrary->Strings().FindText(in_lNumber) : nullptr;
    // The buffer is left untouched when there is no text or no room. The capacity test also
    // protects the subtraction below, where 0 would wrap to a huge size.
    if (pText == nullptr || in_lCapacity <= 0) {
        return;
    }
    // One byte is kept for the terminator: a capacity of 8 takes at most 7 characters.
    const std::size_t lCount = std::min(pText->size(), static_cast<std::size_t>(in_lCapacity) - 1);
    std::memcpy(io_pBuffer, pText->data(), lCount);
    io_pBuffer[lCount] = '\0';
}

plat::Status Unusable(const std::string& in_File, const std::string& in_Reason) {
    return plat::Status::Failure(plat::ErrorCode::Corrupt, "the resource library " + in_File +
                                                               " is not usable: " + in_Reason);
}

}  // namespace

std::string KrgResourceLibrary::Name() {
    return std::string(kBaseName) + GetDllExtension();
}

std::filesystem::path KrgResourceLibrary::FileIn(const std::filesystem::path& in_HostFolder) {
    return in_HostFolder / plat::module::HostLibraryName(Name()).Value();
}

plat::Result<KrgResourceLibrary> KrgResourceLibrary::LoadFrom(
    const std::filesystem::path& in_HostFolder) {
    const std::filesystem::path file = FileIn(in_HostFolder);
    plat::Result<plat::module::Library> library = plat::module::Library::LoadFile(file, Name());
    if (!library) {
        return library.GetStatus();
    }
    plat::Result<SLResInterfaceVersionFunction*> version =
        library->Bind<SLResInterfaceVersionFunction>("SLResInterfaceVersion");
    plat::Result<SLResStringTableFunction*> stringTable =
        library->Bind<SLResStringTableFunction>("SLResStringTable");
    // Both entry points must be bound before either is called; when both are missing, the message
    // names the version function's failure.
    if (!version || !stringTable) {
        return Unusable(file.string(), !version ? version.Message() : stringTable.Message());
    }
    const int lVersion = (*version)();
    // Checked before the string table is read, since the layout of SLResString is only agreed on
    // for the same interface version.
    if (lVersion != SLRES_INTERFACE_VERSION) {
        return Unusable(file.string(), "it is of interface version " + std::to_string(lVersion) +
                                           ", this program reads version " +
                                           std::to_string(SLRES_INTERFACE_VERSION));
    }
    unsigned lCount = 0;
    const SLResString* pStrings = (*stringTable)(&lCount);
    std::vector<KrgDeclaredString> declared;
    // A null table counts as empty whatever count was reported, and null members become empty
    // strings, because a std::string must not be built from a null pointer. KrgStringTable::Make
    // then judges the result.
    for (unsigned i = 0; pStrings != nullptr && i < lCount; ++i) {
        const SLResString& string = pStrings[i];
        declared.push_back({string.m_lNumber, string.m_pArguments ? string.m_pArguments : "",
                            string.m_pText ? string.m_pText : ""});
    }
    plat::Result<KrgStringTable> strings = KrgStringTable::Make(declared, file.string());
    if (!strings) {
        return strings.GetStatus();
    }
    // The module moves into the object along with the strings, as DialogLayout still binds an
    // entry point from it later.
    return KrgResourceLibrary(std::move(library).Value(), std::move(strings).Value());
}

KrgResourceLibrary::KrgResourceLibrary(plat::module::Library in_Library, KrgStringTable in_Strings)
    : m_Library(std::move(in_Library)), m_Strings(std::move(in_Strings)) {}

KrgResourceLibrary::KrgResourceLibrary(KrgResourceLibrary&& io_Other) noexcept
    : m_Library(std::move(io_Other.m_Library)), m_Strings(std::move(io_Other.m_Strings)) {
    // A library moved from while current would leave the process pointing at it.
    const KrgResourceLibrary* pExpected = &io_Other;
    // The exchange succeeds only if the source was the current library, so moving any other one
    // changes nothing. The strong form is needed: a spurious failure would leave the pointer at
    // the old object.
    if (s_pCurrentLibrary.compare_exchange_strong(pExpected, this)) {
        KruRCString::SetLoader(&LoadCurrentText);
    }
}

KrgResourceLibrary::~KrgResourceLibrary() {
    const KrgResourceLibrary* pExpected = this;
    // Destroying a library that is not current leaves the current one and its loader in place.
    if (s_pCurrentLibrary.compare_exchange_strong(pExpected, nullptr)) {
        KruRCString::SetLoader(nullptr);
    }
}

void KrgResourceLibrary::SetCurrent(const KrgResourceLibrary* in_pLibrary) {
    s_pCurrentLibrary.store(in_pLibrary);
    KruRCString::SetLoader(in_pLibrary != nullptr ? &LoadCurrentText : nullptr);
}

const KrgResourceLibrary* KrgResourceLibrary::GetCurrent() {
    return s_pCurrentLibrary.load();
}

// The entry point is bound on each call rather than in LoadFrom, so a library without dialog
// layouts still loads and serves its strings. The text is taken by the reported size, not up to a
// terminator.
std::string KrgResourceLibrary::DialogLayout(int in_lTemplate) const {
    plat::Result<SLResDialogTemplateFunction*> dialogTemplate =
        m_Library.Bind<SLResDialogTemplateFunction>("SLResDialogTemplate");
    if (!dialogTemplate) {
        return std::string();
    }
    unsigned lSize = 0;
    const char* pText = (*dialogTemplate)(in_lTemplate, &lSize);
    return pText != nullptr ? std::string(pText, lSize) : std::string();
}

std::string KrgResourceLibrary::CurrentDialogLayout(int in_lTemplate) {
    const KrgResourceLibrary* pLibrary = s_pCurrentLibrary.load();
    return pLibrary != nullptr ? pLibrary->DialogLayout(in_lTemplate) : std::string();
}
