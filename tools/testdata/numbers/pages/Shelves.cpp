// A shelf type defined by its name; literals made into a shelf type, a media type, a query
// type and a DO type by hand, a kind's byte copied from a literal and a kind's field written
// through an unchecked name; the names and conversions of the kinds pass.
namespace {
constexpr int kMineShelfType = 3;
}  // namespace

void Write(KrdTable& io_Table, KrdBookShelfDO& io_Shelf, KrdMediaDO& io_Media) {
    io_Shelf.SetShelfType(static_cast<KrdShelfType>(3));
    io_Media.SetMediaType(MediaType{101});
    io_Table.AssignByte("DOTYPE", StoredDOType(KrdDOType(4)));
    io_Table.AssignByte("QRYTYPE", KrdKindByte::Copied(5));
    io_Table.AssignByte(KrdByteField::Computed("MEDIATYP"), 9);
    io_Table.AssignByte("SHELFTYP", StoredShelfType(KrdShelfType::kUser));
    io_Media.SetMediaType(ListedMediaType(1));
    io_Table.AssignByte(KrdByteField::Computed(in_pField), 2);
}
