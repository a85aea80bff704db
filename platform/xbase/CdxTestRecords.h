// Test support for the index tests: a record layout like the product's tables (big-endian
// numbers and texts in character fields, a duplicate mark, a memo) and records built in
// memory over it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/xbase/CdxIndex.h"
#include "platform/xbase/RecordLayout.h"

namespace plat::xbase::testing {

// A failed status ends the test (or the child process that runs a change) with its message.
inline void Require(const Status& in_Status) {
    if (!in_Status) {
        throw std::runtime_error(in_Status.Message());
    }
}

// ID C4, NAME C20, PARENTID C4, CHILDNUM C4, DUPLICAT C1, NOTES M10.
inline RecordLayout TestLayout() {
    RecordLayout layout;
    std::uint32_t lOffset = 1;
    auto add = [&](const char* in_Name, char in_cType, std::uint16_t in_sLength) {
        layout.m_Fields.push_back({in_Name, in_cType, lOffset, in_sLength, 0});
        lOffset += in_sLength;
    };
    add("ID", 'C', 4);
    add("NAME", 'C', 20);
    add("PARENTID", 'C', 4);
    add("CHILDNUM", 'C', 4);
    add("DUPLICAT", 'C', 1);
    add("NOTES", 'M', 10);
    layout.m_lRecordLength = lOffset;
    return layout;
}

inline std::string BigEndian(std::uint32_t in_lValue) {
    std::string bytes;
    PutBe32(&bytes, in_lValue);
    return bytes;
}

struct TestRecord {
    std::uint32_t m_lId = 0;
    std::string m_Name;
    std::uint32_t m_lParent = 0;
    std::uint32_t m_lChild = 0;
    char m_cDuplicate = '0';
    bool m_bDeleted = false;

    std::vector<std::uint8_t> Bytes() const {
        RecordLayout layout = TestLayout();
        std::vector<std::uint8_t> bytes(layout.m_lRecordLength, ' ');
        bytes[0] = m_bDeleted ? kDeletedFlag : kLiveFlag;
        auto put = [&](const char* in_Field, const std::string& in_Value) {
            const FieldLayout* pField = layout.Find(in_Field);
            for (std::size_t i = 0; i < pField->m_sLength && i < in_Value.size(); ++i) {
                bytes[pField->m_lOffset + i] = static_cast<std::uint8_t>(in_Value[i]);
            }
        };
        put("ID", BigEndian(m_lId));
        put("NAME", m_Name);
        put("PARENTID", BigEndian(m_lParent));
        put("CHILDNUM", BigEndian(m_lChild));
        put("DUPLICAT", std::string(1, m_cDuplicate));
        return bytes;
    }
};

}  // namespace plat::xbase::testing
