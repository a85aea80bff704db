// The header of the kind: its definitions and conversions are the ones that count.
enum class KrdMediaType : std::uint32_t { kText = 9, kNone = 10 };

constexpr KrdMediaType MediaTypeFromStored(std::uint8_t in_Stored) {
    return static_cast<KrdMediaType>(in_Stored);
}
