// A book source's metadata for the tests of the tables that are filled from one: every
// getter answers the value the test gave for its name (empty when none), Open counts its
// calls, and the extra attributes are handed out in the order the test pushed them.
#pragma once

#include <map>
#include <string>

#include "compiler/KrdMetaData.h"
#include "storage/tables/KrdPreferencesList.h"

namespace krd::testing {

class TestMetaData : public KrdMetaData {
public:
    // The value a getter answers, by the getter's name without "Get" ("Title", "Isbn",
    // "Author", ...).
    std::map<std::string, wstring> m_Values;
    std::uint8_t m_BookType = 0;
    int m_lOpens = 0;

    void AddExtraAttribute(const wstring& in_Name, const wstring& in_Value) {
        m_ExtraAttributes.Push(in_Name, in_Value);
    }

    bool Open() override {
        ++m_lOpens;
        return true;
    }
    std::uint8_t GetBookType() override { return m_BookType; }
    bool PopExtraAttribute(wstring& io_Name, wstring& io_Value) override {
        return m_ExtraAttributes.Pop(io_Name, io_Value);
    }

#define KRD_TEST_GETTER(Name)      \
    wstring Get##Name() override { \
        return Value(#Name);       \
    }
    KRD_TEST_GETTER(Title)
    KRD_TEST_GETTER(TemplateName)
    KRD_TEST_GETTER(Isbn)
    KRD_TEST_GETTER(BookVersion)
    KRD_TEST_GETTER(TextDate)
    KRD_TEST_GETTER(CompileDate)
    KRD_TEST_GETTER(UserName)
    KRD_TEST_GETTER(MergingLevel)
    KRD_TEST_GETTER(OpenLevel)
    KRD_TEST_GETTER(Author)
    KRD_TEST_GETTER(Copyright)
    KRD_TEST_GETTER(Publisher)
    KRD_TEST_GETTER(RealIsbn)
    KRD_TEST_GETTER(SearchLanguage)
    KRD_TEST_GETTER(DeweyDecimal)
    KRD_TEST_GETTER(LocNumber)
    KRD_TEST_GETTER(HowOftenToCheck)
    KRD_TEST_GETTER(UpdateNextExpected)
    KRD_TEST_GETTER(CopyrightHLinkTxt)
    KRD_TEST_GETTER(DefaultBookshelf)
    KRD_TEST_GETTER(HyperQueryStatus)
    KRD_TEST_GETTER(WebSiteAttached)
    KRD_TEST_GETTER(WebSiteName)
    KRD_TEST_GETTER(WebSiteUrl)
    KRD_TEST_GETTER(BodyAttributes)
    KRD_TEST_GETTER(Background)
    KRD_TEST_GETTER(OverviewPage)
#undef KRD_TEST_GETTER

private:
    wstring Value(const std::string& in_Name) const {
        auto it = m_Values.find(in_Name);
        return it == m_Values.end() ? wstring() : it->second;
    }

    KrdPreferencesList m_ExtraAttributes;
};

}  // namespace krd::testing
