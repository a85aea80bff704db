// A data-source type by its name, one by its use, a media type by its name, and two constants
// of other kinds that the check leaves alone.
namespace {
constexpr int kTreeWithNotesDSType = 19;
constexpr int kMediaUsesType = 12;
constexpr int kTextMediaType = 9;
constexpr unsigned kDOTypes = 256;
constexpr int kPageCount = 3;
}  // namespace

KrdDS* Make(KrdDSFactory& io_Factory) {
    return io_Factory.CreateDS(kMediaUsesType, nullptr);
}
