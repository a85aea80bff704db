// A data-source type by its name, one by its use, a byte-sized DO type written to DOTYPE, a
// media type by its name, and two constants of other kinds that the check leaves alone.
namespace {
constexpr int kTreeWithNotesDSType = 19;
constexpr int kMediaUsesType = 12;
constexpr std::uint8_t kArticleType = 4;
constexpr int kTextMediaType = 9;
constexpr unsigned kDOTypes = 256;
constexpr int kPageCount = 3;
}  // namespace

KrdDS* Make(KrdDSFactory& io_Factory, KrdTable& io_Table) {
    io_Table.AssignByte("DOTYPE", kArticleType);
    return io_Factory.CreateDS(kMediaUsesType, nullptr);
}
