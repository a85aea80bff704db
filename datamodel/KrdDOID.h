// KrdDOID: the identifier of one record, a 32-bit number (the field "ID" and the references to
// it: "PARENTID", "BOOKID", "MOID", ...), with one subclass per kind of record.
//
// The class tells a receiver what kind of record the number belongs to: a data object accepts
// only identifiers of its own kind in SetID, and a tree object's parent identifier has the
// class of the parent's kind. The comparisons look at the values only, never at the classes:
// a KrdBookID and a KrdBookShelfID holding 5 are equal. Values compare as unsigned numbers.
//
// kNoDOID (0xFFFFFFFF) is the value of an identifier that a data object makes before it knows
// its number; it is never drawn as a new number (see KrdDS::NewID), though tables that hold it
// stay readable. Clone keeps the class; the caller owns the copy.
#pragma once

#include <cstdint>
#include <memory>

inline constexpr std::uint32_t kNoDOID = 0xFFFFFFFFu;

class KrdDOID {
public:
    explicit KrdDOID(std::uint32_t in_lValue) : m_lValue(in_lValue) {}
    KrdDOID(const KrdDOID& in_Other) = default;
    KrdDOID& operator=(const KrdDOID&) = delete;  // Assign keeps the target's class explicit
    virtual ~KrdDOID();

    virtual bool IsGreater(const KrdDOID& in_Other) const;
    virtual bool IsLess(const KrdDOID& in_Other) const;
    virtual bool IsEqual(const KrdDOID& in_Other) const;
    // Takes the other's value; the target keeps its own class.
    virtual KrdDOID& Assign(const KrdDOID& in_Other);
    virtual std::unique_ptr<KrdDOID> Clone() const;
    virtual std::uint32_t GetValue() const;
    virtual void SetValue(std::uint32_t in_lValue);

private:
    std::uint32_t m_lValue;
};

// A book of the library: a book's own identifier, the parent of DO type 1 objects.
class KrdBookID : public KrdDOID {
public:
    explicit KrdBookID(std::uint32_t in_lValue) : KrdDOID(in_lValue) {}
    KrdBookID(const KrdBookID& in_Other) = default;
    ~KrdBookID() override;
    std::unique_ptr<KrdDOID> Clone() const override;
};

// A binder of the briefcase. Its copy constructor accepts an identifier of any kind.
class KrdBinderID : public KrdDOID {
public:
    explicit KrdBinderID(std::uint32_t in_lValue) : KrdDOID(in_lValue) {}
    KrdBinderID(const KrdDOID& in_Other) : KrdDOID(in_Other.GetValue()) {}
    KrdBinderID(const KrdBinderID& in_Other) = default;
    ~KrdBinderID() override;
    std::unique_ptr<KrdDOID> Clone() const override;
};

// A bookshelf of the bookcase.
class KrdBookShelfID : public KrdDOID {
public:
    explicit KrdBookShelfID(std::uint32_t in_lValue) : KrdDOID(in_lValue) {}
    KrdBookShelfID(const KrdBookShelfID& in_Other) = default;
    ~KrdBookShelfID() override;
    std::unique_ptr<KrdDOID> Clone() const override;
};

// A media object inside one book: the parent of DO types 4 and 11.
class KrdLocalMOID : public KrdDOID {
public:
    explicit KrdLocalMOID(std::uint32_t in_lValue) : KrdDOID(in_lValue) {}
    KrdLocalMOID(const KrdLocalMOID& in_Other) = default;
    ~KrdLocalMOID() override;
    std::unique_ptr<KrdDOID> Clone() const override;
};

// A media type, as a query criterion names it.
class KrdMediaTypeID : public KrdDOID {
public:
    explicit KrdMediaTypeID(std::uint32_t in_lValue) : KrdDOID(in_lValue) {}
    KrdMediaTypeID(const KrdMediaTypeID& in_Other) = default;
    ~KrdMediaTypeID() override;
    std::unique_ptr<KrdDOID> Clone() const override;
};
