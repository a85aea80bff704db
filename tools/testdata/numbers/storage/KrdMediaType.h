// The header of the kind: its definitions are the ones that count.
struct KrdMediaType {
    static constexpr int kText = 9;
    static constexpr int kNone = 10;
};
