// A query type by its name, and a cast of a literal to a query type; a cast of a computed value
// is a conversion the compiler sees.
namespace {
constexpr std::int32_t kTitleQueryType = 5;
}  // namespace

bool IsTitle(const KrdQryTypeDO& in_Field, int in_lStored) {
    return in_Field.GetQueryType() == KrdQueryType{5} ||
           in_Field.GetQueryType() == static_cast<KrdQueryType>(in_lStored);
}
