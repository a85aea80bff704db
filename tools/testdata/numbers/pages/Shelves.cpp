// A shelf type by its use, a media type by its type, and bare numbers where a shelf type, a
// media type and a DO type are written or tested; 0, the value of no type, may stand bare.
namespace {
constexpr int kMine = 3;
constexpr MediaCategory kPicture = 101;
}  // namespace

void Write(KrdTable& io_Table, KrdBookShelfDO& io_Shelf, bool in_bShelf) {
    io_Shelf.SetShelfType(kMine);
    io_Table.AssignByte("SHELFTYP", in_bShelf ? 1 : 0);
    io_Table.AssignByte("DOTYPE", 0);
    io_Table.AssignByte("MEDIATYP", kPicture);
}

bool IsText(const KrdMediaDO& in_Media) {
    return in_Media.GetMediaType() == 9 || in_Media.GetMediaType() == KrdMediaType::kNone;
}
