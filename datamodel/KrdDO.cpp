/*
 * Holds the name, type and sort mode that data objects share and derives three cached texts from
 * the name. They form a chain: the raw name gives the display form, GetDisplayName feeds the
 * second form, and that gives the sort key. Each is made at first use and kept until SetName or
 * ReadRecord drops all three. Compare, Verify and WriteRecord work from these texts. Several
 * virtual methods give neutral answers here, such as no identifier or an empty query value, which
 * a subclass can replace.
 */
#include "datamodel/KrdDO.h"

#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

namespace {

// Options of the three name forms.
constexpr std::uint16_t kDisplayOptions = 0x0087;    // markup and references gone, typographic
constexpr std::uint16_t kSecondOptions = 0x0008;     // folded to ASCII
constexpr std::uint16_t kSortKeyOptions = 0x4050;    // no punctuation, lower case, one space
constexpr std::uint16_t kSecondaryOptions = 0x00DF;  // the secondary texts, compared

std::unique_ptr<wstring> CopyOfText(const std::unique_ptr<wstring>& in_pText) {
    return in_pText ? std::make_unique<wstring>(*in_pText) : nullptr;
}

// Code unit by code unit as unsigned 16-bit values, a prefix first: -1, 0 or 1.
int CompareTextUnits(const wstring& in_A, const wstring& in_B) {
    int lResult = in_A.compare(in_B);
    return lResult < 0 ? -1 : (lResult > 0 ? 1 : 0);
}

}  // namespace

KrdDO::KrdDO() = default;

// Cached forms are copied, not rebuilt, so a key given by SetSortKey passes to the copy as well.
KrdDO::KrdDO(const KrdDO& in_Other)
    : m_lChildDSType(in_Other.m_lChildDSType),
      m_lDOType(in_Other.m_lDOType),
      m_Name(in_Other.m_Name),
      m_pDisplayForm(CopyOfText(in_Other.m_pDisplayForm)),
      m_pSecondForm(CopyOfText(in_Other.m_pSecondForm)),
      m_pSortKey(CopyOfText(in_Other.m_pSortKey)),
      m_lSortMode(in_Other.m_lSortMode) {}

KrdDO::~KrdDO() = default;

// All three go together because each is derived from the one before; a leftover key would sort the
// object under its former name.
void KrdDO::DropCachedForms() {
    m_pDisplayForm.reset();
    m_pSecondForm.reset();
    m_pSortKey.reset();
}

// The reference points into the cache and is good until the caches are dropped. Because a const
// call may fill the cache, threads that share one object need a lock around even these calls.
const wstring& KrdDO::DisplayForm() const {
    if (!m_pDisplayForm) {
        auto pForm = std::make_unique<wstring>(m_Name);
        NormaliseText(*pForm, kDisplayOptions);
        m_pDisplayForm = std::move(pForm);
    }
    return *m_pDisplayForm;
}

// A subclass whose GetDisplayName uses other fields must drop the caches when those change, or
// this form and the sort key go stale.
const wstring& KrdDO::SecondForm() const {
    if (!m_pSecondForm) {
        // Through the virtual display name, so that a subclass's own display name feeds it.
        auto pForm = std::make_unique<wstring>();
        GetDisplayName(*pForm, 0);
        NormaliseText(*pForm, kSecondOptions);
        m_pSecondForm = std::move(pForm);
    }
    return *m_pSecondForm;
}

const wstring& KrdDO::SortKey() const {
    if (!m_pSortKey) {
        auto pForm = std::make_unique<wstring>(SecondForm());
        NormaliseText(*pForm, kSortKeyOptions);
        m_pSortKey = std::move(pForm);
    }
    return *m_pSortKey;
}

// The shallow comparison ends at the sort key, where "History" and "history" are equal. A deep one
// breaks such ties with the secondary texts, then the second form, then the display name.
KrdDOCompareResult KrdDO::Compare(const KrdDO& in_Other, bool in_bDeep) const {
    auto byOrder = [](int in_lOrder) {
        return in_lOrder < 0 ? kDOBefore : (in_lOrder > 0 ? kDOAfter : kDOEqual);
    };
    int lOrder = CompareTextUnits(SortKey(), in_Other.SortKey());
    if (lOrder != 0 || !in_bDeep) {
        return byOrder(lOrder);
    }
    if ((lOrder = CompareSecondary(in_Other)) != 0) {
        return byOrder(lOrder);
    }
    if ((lOrder = CompareTextUnits(SecondForm(), in_Other.SecondForm())) != 0) {
        return byOrder(lOrder);
    }
    // GetDisplayName returns a reference to the buffer it fills, so each side needs one of its
    // own.
    wstring mine;
    wstring theirs;
    return byOrder(CompareTextUnits(GetDisplayName(mine, 0), in_Other.GetDisplayName(theirs, 0)));
}

// An object with a secondary text comes after one without; two without are equal.
int KrdDO::CompareSecondary(const KrdDO& in_Other) const {
    const wstring* pMine = GetSecondaryText();
    const wstring* pTheirs = in_Other.GetSecondaryText();
    if (pMine == nullptr || pTheirs == nullptr) {
        return pMine != nullptr ? 1 : (pTheirs != nullptr ? -1 : 0);
    }
    wstring mine = *pMine;
    wstring theirs = *pTheirs;
    NormaliseText(mine, kSecondaryOptions);
    NormaliseText(theirs, kSecondaryOptions);
    return CompareTextUnits(mine, theirs);
}

int KrdDO::GetReserved() const {
    return 0;
}

wstring& KrdDO::GetDisplayName(wstring& io_Out, int in_lFlags) const {
    io_Out = DisplayForm();
    // Capitals go into the caller's copy; the cached form, from which the sort key descends, is
    // not touched.
    if ((in_lFlags & kDisplayCapitalised) != 0) {
        CapitaliseWords(io_Out);
    }
    return io_Out;
}

wstring& KrdDO::GetNameForm2(wstring& io_Out) const {
    io_Out = SecondForm();
    return io_Out;
}

wstring& KrdDO::GetSortKey(wstring& io_Out) const {
    io_Out = SortKey();
    return io_Out;
}

// Replaces the derived key, taken as given, until the next SetName or ReadRecord; WriteRecord puts
// it in NAMESORT.
void KrdDO::SetSortKey(const wstring& in_Key) {
    m_pSortKey = std::make_unique<wstring>(in_Key);
}

void KrdDO::SetName(const wstring& in_Name) {
    m_Name = in_Name;
    DropCachedForms();
}

// Stricter than a shallow Compare: raw names must match exactly, so "History" and "history" are
// not the same though their sort keys are.
bool KrdDO::IsSame(const KrdDO& in_Other) const {
    return m_lDOType == in_Other.m_lDOType && m_Name == in_Other.m_Name;
}

void KrdDO::SetOwner(KrdDSFactory*) {}

bool KrdDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default: a field this table lacks reads as empty or 0.
    static_cast<void>(io_Table.GetString("NAME", m_Name));
    DropCachedForms();
    return true;
}

// The first difference found sets the code; on success io_pError is left as it was. The state of
// the caches counts, not just the name: after GetSortKey on this object alone, two objects with
// equal names still give kSortKeyOnlyHere.
bool KrdDO::Verify(const KrdDO* in_pOther, int* io_pError) const {
    if (io_pError == nullptr) {
        return false;
    }
    if (in_pOther == nullptr) {
        *io_pError = KrdVerifyError::kNoOther;
        return false;
    }
    // A cache held by one object and not the other, or two caches that differ.
    auto checkCaches = [&](const std::unique_ptr<wstring>& in_pMine,
                           const std::unique_ptr<wstring>& in_pTheirs, int in_lOnlyHere,
                           int in_lDiffer, int in_lOnlyThere) {
        if (in_pMine && !in_pTheirs) {
            *io_pError = in_lOnlyHere;
        } else if (in_pMine && in_pTheirs && NormalisedTextsDiffer(*in_pMine, *in_pTheirs)) {
            *io_pError = in_lDiffer;
        } else if (!in_pMine && in_pTheirs) {
            *io_pError = in_lOnlyThere;
        } else {
            return true;
        }
        return false;
    };
    if (!checkCaches(m_pSortKey, in_pOther->m_pSortKey, KrdVerifyError::kSortKeyOnlyHere,
                     KrdVerifyError::kSortKeysDiffer, KrdVerifyError::kSortKeyOnlyThere) ||
        !checkCaches(m_pDisplayForm, in_pOther->m_pDisplayForm, KrdVerifyError::kDisplayOnlyHere,
                     KrdVerifyError::kDisplaysDiffer, KrdVerifyError::kDisplayOnlyThere)) {
        return false;
    }
    if (NormalisedTextsDiffer(m_Name, in_pOther->m_Name)) {
        *io_pError = KrdVerifyError::kNamesDiffer;
        return false;
    }
    return true;
}

// A failed store counts as an error only if the table has the field, so one object can be written
// to tables with fewer fields.
bool KrdDO::FieldStored(KrdTable& io_Table, const char* in_pField, std::int16_t in_sAnswer) {
    return in_sAnswer == 0 || !io_Table.HasField(in_pField);
}

bool KrdDO::StoreString(KrdTable& io_Table, const char* in_pField, wstring_view in_Value) {
    return FieldStored(io_Table, in_pField, io_Table.AssignString(in_pField, in_Value));
}

bool KrdDO::StoreByte(KrdTable& io_Table, KrdByteField in_Field, std::uint8_t in_Value) {
    return FieldStored(io_Table, in_Field.GetName(), io_Table.AssignByte(in_Field, in_Value));
}

bool KrdDO::StoreByte(KrdTable& io_Table, const char* in_pField, KrdKindByte in_Value) {
    return FieldStored(io_Table, in_pField, io_Table.AssignByte(in_pField, in_Value));
}

bool KrdDO::StoreUInt32(KrdTable& io_Table, const char* in_pField, std::uint32_t in_lValue) {
    return FieldStored(io_Table, in_pField, io_Table.AssignUInt32(in_pField, in_lValue));
}

bool KrdDO::StoreInt16(KrdTable& io_Table, const char* in_pField, std::int16_t in_sValue) {
    return FieldStored(io_Table, in_pField, io_Table.AssignInt16(in_pField, in_sValue));
}

bool KrdDO::WriteRecord(KrdTable& io_Table) {
    if (!StoreString(io_Table, "NAME", m_Name)) {
        return false;
    }
    if (io_Table.HasField("NAMESORT") && io_Table.AssignString("NAMESORT", SortKey()) != 0) {
        return false;
    }
    return !io_Table.HasField("DOTYPE") ||
           io_Table.AssignByte("DOTYPE", StoredDOType(m_lDOType)) == 0;
}

KrdDOID* KrdDO::GetID(const wstring*, bool) {
    return nullptr;
}

bool KrdDO::SetID(const KrdDOID&) {
    return false;
}

KrdDOID* KrdDO::GetBookID() {
    return nullptr;
}

KrdDOType KrdDO::GetDOType() const {
    return m_lDOType;
}

wstring& KrdDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdDO::GetText(wstring& io_Out, int) const {
    io_Out = m_Name;
    return io_Out;
}

bool KrdDO::PrepareRemoval() {
    return true;
}

const wstring* KrdDO::GetSecondaryText() const {
    return nullptr;
}

// Any value is accepted; the base Compare ignores it, while KrdBookShelfDO acts on 3.
bool KrdDO::SetSortMode(int in_lMode) {
    m_lSortMode = in_lMode;
    return true;
}
