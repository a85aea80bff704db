// The header of the kind: its definitions are the ones that count.
struct KrdDSType {
    static constexpr int kBookList = 1;
    static constexpr int kMediaUses = 12;
};
