#include "storage/tables/KrdAttributesTable.h"

#include "storage/KrdTable.h"
#include "storage/tables/KrdMetaDataSource.h"

namespace {

using Getter = wstring (KrdMetaDataSource::*)();

// One attribute record written from the source: its key (the book-attribute key the
// attribute reader uses), the source's getter (none: the value written just before) and the
// value written when the source gives an empty one (none: the empty value is written).
struct AttributeRow {
    const char16_t* m_pKey;
    Getter m_Getter;
    const char16_t* m_pDefault;
};

const AttributeRow kRows[] = {
    {u"Book Version #", &KrdMetaDataSource::GetBookVersion, nullptr},
    {u"Text Date", &KrdMetaDataSource::GetTextDate, nullptr},
    {u"Compile Date", &KrdMetaDataSource::GetCompileDate, nullptr},
    {u"User Name", &KrdMetaDataSource::GetUserName, nullptr},
    {u"Merging Level", &KrdMetaDataSource::GetMergingLevel, nullptr},
    {u"Open Level", &KrdMetaDataSource::GetOpenLevel, nullptr},
    {u"Author", &KrdMetaDataSource::GetAuthor, nullptr},
    {u"Copyright", &KrdMetaDataSource::GetCopyright, nullptr},
    {u"Publisher", &KrdMetaDataSource::GetPublisher, nullptr},
    {u"RealISBN", &KrdMetaDataSource::GetRealIsbn, nullptr},
    {u"Search Language", &KrdMetaDataSource::GetSearchLanguage, nullptr},
    {u"Dewey Decimal", &KrdMetaDataSource::GetDeweyDecimal, nullptr},
    {u"LOC Number", &KrdMetaDataSource::GetLocNumber, nullptr},
    {u"How Often To Check", &KrdMetaDataSource::GetHowOftenToCheck, nullptr},
    {u"Update Next Expected", &KrdMetaDataSource::GetUpdateNextExpected, nullptr},
    {u"Copyright HLink Txt", &KrdMetaDataSource::GetCopyrightHLinkTxt, nullptr},
    {u"Default Bookshelf", &KrdMetaDataSource::GetDefaultBookshelf, u"Nonfiction"},
    // The internal shelf name is the shelf name as written, default included.
    {u"Def Shelf Internal", nullptr, nullptr},
    {u"Hyper-Query Status", &KrdMetaDataSource::GetHyperQueryStatus, u"0"},
    {u"WebSiteAttached", &KrdMetaDataSource::GetWebSiteAttached, nullptr},
    {u"Web Site Name", &KrdMetaDataSource::GetWebSiteName, nullptr},
    {u"Web Site URL", &KrdMetaDataSource::GetWebSiteUrl, nullptr},
    {u"Body attributes", &KrdMetaDataSource::GetBodyAttributes, nullptr},
    {u"Background", &KrdMetaDataSource::GetBackground, nullptr},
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
    KrdMetaDataSource& source = *m_pSource;
    // A source that cannot read its files (or was opened before) still answers its getters.
    source.Open();
    for (const AttributeRow& row : kRows) {
        m_CurrentName = row.m_pKey;
        if (row.m_Getter != nullptr) {
            m_CurrentValue = (source.*row.m_Getter)();
            if (m_CurrentValue.empty() && row.m_pDefault != nullptr) {
                m_CurrentValue = row.m_pDefault;
            }
        }
        if (!ReadImportRecord()) {
            return false;
        }
    }
    wstring overviewPage = source.GetOverviewPage();
    if (!overviewPage.empty()) {
        m_CurrentName = kOverviewPageKey;
        m_CurrentValue = std::move(overviewPage);
        if (!ReadImportRecord()) {
            return false;
        }
    }
    while (source.PopExtraAttribute(m_CurrentName, m_CurrentValue)) {
        if (!ReadImportRecord()) {
            return false;
        }
    }
    return true;
}
