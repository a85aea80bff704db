// Field and tag descriptions of a table, and the lists a table keeps of them.
//
// KrdFieldInfo describes one field: name (at most 10 characters), type ("C" character, also
// used for raw big-endian numbers; "M" memo; the value operations also take "B" and "G" as
// memo), length and decimals. KrdTagInfo describes one index tag: name (at most 10
// characters), key expression in the xBase expression language, filter expression or none,
// unique code (kUniqueCode for a unique tag, whose duplicate keys are left out of the index
// without an error; else 0) and descending code (kDescendingCode; else 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KrdFieldInfo {
    static constexpr std::size_t kMaxNameLength = 10;

    std::string m_Name;
    char m_cType = 'C';
    std::uint16_t m_wLength = 0;
    std::uint16_t m_wDecimals = 0;
};

struct KrdTagInfo {
    static constexpr std::size_t kMaxNameLength = 10;
    static constexpr std::int16_t kUniqueCode = 25;
    static constexpr std::int16_t kDescendingCode = 10;

    std::string m_Name;
    std::string m_Expression;
    std::optional<std::string> m_Filter;
    std::int16_t m_sUnique = 0;
    std::int16_t m_sDescending = 0;
};

// The fields of the next create, or of the open table (rebuilt by GetFieldInfo), with the
// cursor of GetNextFieldInfo.
class KrdFieldList {
public:
    void Add(KrdFieldInfo in_Field) { m_Fields.push_back(std::move(in_Field)); }
    void Clear() {
        m_Fields.clear();
        m_lCursor = 0;
    }
    std::size_t GetCount() const { return m_Fields.size(); }
    const std::vector<KrdFieldInfo>& GetFields() const { return m_Fields; }
    // The entry at the cursor, moving the cursor on; null after the last.
    const KrdFieldInfo* Next() {
        return m_lCursor < m_Fields.size() ? &m_Fields[m_lCursor++] : nullptr;
    }
    void Rewind() { m_lCursor = 0; }

private:
    std::vector<KrdFieldInfo> m_Fields;
    std::size_t m_lCursor = 0;
};

// The tags of the next create or CreateIndex.
class KrdTagList {
public:
    void Add(KrdTagInfo in_Tag) { m_Tags.push_back(std::move(in_Tag)); }
    std::size_t GetCount() const { return m_Tags.size(); }
    bool IsEmpty() const { return m_Tags.empty(); }
    const std::vector<KrdTagInfo>& GetTags() const { return m_Tags; }

private:
    std::vector<KrdTagInfo> m_Tags;
};
