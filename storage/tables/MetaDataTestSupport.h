// A book source's metadata for the tests of the tables that are filled from one: every
// getter answers the value the test gave for its name (empty when none), Load counts its
// calls, and the further attributes are handed out in the order the test pushed them.
#pragma once

#include <map>
#include <string>

#include "compiler/KrdMetaData.h"

namespace krd::testing {

class TestMetaData : public KrdMetaData {
public:
    // The value a getter answers, by the getter's name without "Get" ("BookName", "ISBN",
    // "Author", ...).
    std::map<std::string, wstring> m_Values;
    std::uint8_t m_BookType = 0;
    int m_lLoads = 0;

    void AddFurtherAttribute(const wstring& in_Name, const wstring& in_Value) {
        m_FurtherAttributes.Push(in_Name, in_Value);
    }

    bool Load() override {
        ++m_lLoads;
        return true;
    }
    std::uint8_t GetBookType() override { return m_BookType; }

#define KRD_TEST_GETTER(Name)                        \
    wstring& Get##Name(wstring& io_Value) override { \
        io_Value = Value(#Name);                     \
        return io_Value;                             \
    }
    KRD_TEST_GETTER(BookName)
    KRD_TEST_GETTER(TemplateName)
    KRD_TEST_GETTER(ISBN)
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
};

}  // namespace krd::testing
