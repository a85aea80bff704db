// KrdPreferencesList: an ordered list of name/value pairs, first in first out.
//
// A name/value table fills one from its import file and then writes the pairs one by one; the
// readers of a book source hand their further attributes over in one. The list owns its
// entries; Pop hands out copies and deletes the entry it took.
#pragma once

#include <deque>

#include "foundation/WideString.h"

// One name/value pair.
class KrdPreference {
public:
    KrdPreference(const wstring& in_Name, const wstring& in_Value)
        : m_Name(in_Name), m_Value(in_Value) {}
    virtual ~KrdPreference();

    wstring m_Name;
    wstring m_Value;
};

class KrdPreferencesList {
public:
    KrdPreferencesList();
    virtual ~KrdPreferencesList();
    KrdPreferencesList(const KrdPreferencesList&) = delete;
    KrdPreferencesList& operator=(const KrdPreferencesList&) = delete;

    // Appends a pair holding copies of both texts at the back. True.
    bool Push(const wstring& in_Name, const wstring& in_Value);
    // Takes the front pair: copies its name and value into the outputs and deletes it. False,
    // with the outputs unchanged, when the list is empty.
    bool Pop(wstring& io_Name, wstring& io_Value);
    // Deletes every pair.
    void Clear();
    bool IsEmpty() const { return m_Entries.empty(); }
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    std::deque<KrdPreference> m_Entries;
};
