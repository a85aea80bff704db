#include "storage/tables/KrdAttributesTable.h"

#include "compiler/KrdMetaData.h"

namespace {

using Getter = wstring& (KrdMetaData::*)(wstring&);

// One attribute record written from the source: its key (the book-attribute key the
// attribute reader uses), the source's getter (none: the value written just before) and the
// value written when the source gives an empty one (none: the empty value is written).
struct AttributeRow {
    const char16_t* m_pKey;
    Getter m_Getter;
    const char16_t* m_pDefault;
};

const AttributeRow kRows[] = {
    {u"Book Version #", &KrdMetaData::GetBookVersion, nullptr},
    {u"Text Date", &KrdMetaData::GetTextDate, nullptr},
    {u"Compile Date", &KrdMetaData::GetCompileDate, nullptr},
    {u"User Name", &KrdMetaData::GetUserName, nullptr},
    {u"Merging Level", &KrdMetaData::GetMergingLevel, nullptr},
    {u"Open Level", &KrdMetaData::GetOpenLevel, nullptr},
    {u"Author", &KrdMetaData::GetAuthor, nullptr},
    {u"Copyright", &KrdMetaData::GetCopyright, nullptr},
    {u"Publisher", &KrdMetaData::GetPublisher, nullptr},
    {u"RealISBN", &KrdMetaData::GetRealIsbn, nullptr},
    {u"Search Language", &KrdMetaData::GetSearchLanguage, nullptr},
    {u"Dewey Decimal", &KrdMetaData::GetDeweyDecimal, nullptr},
    {u"LOC Number", &KrdMetaData::GetLocNumber, nullptr},
    {u"How Often To Check", &KrdMetaData::GetHowOftenToCheck, nullptr},
    {u"Update Next Expected", &KrdMetaData::GetUpdateNextExpected, nullptr},
    {u"Copyright HLink Txt", &KrdMetaData::GetCopyrightHLinkTxt, nullptr},
    {u"Default Bookshelf", &KrdMetaData::GetDefaultBookshelf, u"Nonfiction"},
    // The internal shelf name is the shelf name as written, default included.
    {u"Def Shelf Internal", nullptr, nullptr},
    {u"Hyper-Query Status", &KrdMetaData::GetHyperQueryStatus, u"0"},
    {u"WebSiteAttached", &KrdMetaData::GetWebSiteAttached, nullptr},
    {u"Web Site Name", &KrdMetaData::GetWebSiteName, nullptr},
    {u"Web Site URL", &KrdMetaData::GetWebSiteUrl, nullptr},
    {u"Body attributes", &KrdMetaData::GetBodyAttributes, nullptr},
    {u"Background", &KrdMetaData::GetBackground, nullptr},
};

// Written only when the source gives a value.
const char16_t* const kOverviewPageKey = u"Overview Page #";

}  // namespace

KrdAttributesTable::~KrdAttributesTable() {
    m_pSource = nullptr;
}

bool KrdAttributesTable::FillFromSource() {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen() || m_pSource == nullptr) {
        return false;
    }
    KrdMetaData& source = *m_pSource;
    // A source that cannot read its files still answers its getters (empty values).
    source.Load();
    for (const AttributeRow& row : kRows) {
        m_CurrentName = row.m_pKey;
        if (row.m_Getter != nullptr) {
            (source.*row.m_Getter)(m_CurrentValue);
            if (m_CurrentValue.empty() && row.m_pDefault != nullptr) {
                m_CurrentValue = row.m_pDefault;
            }
        }
        if (!ReadImportRecord()) {
            return false;
        }
    }
    wstring overviewPage;
    if (!source.GetOverviewPage(overviewPage).empty()) {
        m_CurrentName = kOverviewPageKey;
        m_CurrentValue = std::move(overviewPage);
        if (!ReadImportRecord()) {
            return false;
        }
    }
    while (source.NextFurtherAttribute(m_CurrentName, m_CurrentValue)) {
        if (!ReadImportRecord()) {
            return false;
        }
    }
    return true;
}
