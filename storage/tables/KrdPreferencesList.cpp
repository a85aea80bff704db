/*
 * Keeps name/value pairs in a deque, adding at the back and taking from the front.
 */
#include "storage/tables/KrdPreferencesList.h"

KrdPreference::~KrdPreference() = default;

KrdPreferencesList::KrdPreferencesList() = default;

KrdPreferencesList::~KrdPreferencesList() = default;

bool KrdPreferencesList::Push(const wstring& in_Name, const wstring& in_Value) {
    m_Entries.emplace_back(in_Name, in_Value);
    return true;
}

bool KrdPreferencesList::Pop(wstring& io_Name, wstring& io_Value) {
    if (m_Entries.empty()) {
        return false;
    }
    // The texts are moved out before pop_front, which destroys the entry this reference names.
    KrdPreference& front = m_Entries.front();
    io_Name = std::move(front.m_Name);
    io_Value = std::move(front.m_Value);
    m_Entries.pop_front();
    return true;
}

void KrdPreferencesList::Clear() {
    m_Entries.clear();
}
