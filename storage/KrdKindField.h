// The one-byte fields that hold a number of a kind: the data-object type "DOTYPE"
// (KrdDOType.h), the media type "MEDIATYP" (KrdMediaType.h), the shelf type "SHELFTYP"
// (datamodel/KrdShelfType.h) and the query type "QRYTYPE" (datamodel/KrdQueryType.h).
//
// Each kind is an enum class at every interface, so that a bare number handed to a setter or
// compared with a getter does not compile; these two types carry that check down to the bytes
// the tables store. KrdTable::AssignByte writes one of these fields from a KrdKindByte only,
// which the kind's own conversion makes (StoredDOType, StoredMediaType, StoredShelfType,
// StoredQueryType) or which copies a stored byte as it is; a plain byte written to one of them
// by its name does not compile (KrdByteField).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// The number of a kind, for the places that print it or use it as a key (a text dump, a
// table kind, an identifier's value).
template <typename Kind>
requires std::is_enum_v<Kind>
constexpr std::underlying_type_t<Kind> KindNumber(Kind in_Kind) {
    return static_cast<std::underlying_type_t<Kind>>(in_Kind);
}

// The byte of a kind's field: the low byte of the kind's number.
class KrdKindByte {
public:
    // Made by the kinds' conversions only.
    template <typename Kind>
    requires std::is_enum_v<Kind>
    static constexpr KrdKindByte Of(Kind in_Kind) {
        return KrdKindByte(static_cast<std::uint8_t>(KindNumber(in_Kind) & 0xFF));
    }
    // A byte read from a field of the same kind (another table, a text dump) and written back
    // unchanged, whatever its value.
    static constexpr KrdKindByte Copied(std::uint8_t in_Stored) { return KrdKindByte(in_Stored); }

    constexpr std::uint8_t GetValue() const { return m_Value; }

private:
    explicit constexpr KrdKindByte(std::uint8_t in_Value) : m_Value(in_Value) {}

    std::uint8_t m_Value;
};

// The name of a byte field written with a plain byte. A name the code writes is checked as the
// program compiles: the fields of a kind are refused. A name that the code computes (a choice
// between fields, a list of them) goes through Computed, unchecked.
class KrdByteField {
public:
    consteval KrdByteField(const char* in_pName) : m_pName(in_pName) {
        if (IsKindField(in_pName)) {
            // A throw ends the constant evaluation, so the compilation stops at the write.
            throw "a kind's field is written from its kind's byte only";
        }
    }
    static KrdByteField Computed(const char* in_pName) { return KrdByteField(in_pName, 0); }

    // Whether the name is one of the fields that hold a number of a kind.
    static constexpr bool IsKindField(const char* in_pName) {
        for (const char* pKind : {"DOTYPE", "MEDIATYP", "SHELFTYP", "QRYTYPE"}) {
            if (SameName(in_pName, pKind)) {
                return true;
            }
        }
        return false;
    }

    const char* GetName() const { return m_pName; }

private:
    KrdByteField(const char* in_pName, int) : m_pName(in_pName) {}

    static constexpr bool SameName(const char* in_pName, const char* in_pOther) {
        while (*in_pName != '\0' && *in_pName == *in_pOther) {
            ++in_pName;
            ++in_pOther;
        }
        return *in_pName == *in_pOther;
    }

    const char* m_pName;
};
