// A query type by its name, and the bare case labels of a switch over a query type (those of
// a switch nested in it are its own).
namespace {
constexpr std::int32_t kTitleQueryType = 5;
}  // namespace

int Clause(const KrdQryTypeDO& in_Field, int in_lKind) {
    switch (in_Field.GetQueryType()) {
        case KrdQueryType::kKeyword:
            return 1;
        case 7:
            switch (in_lKind) {
                case 2:
                    return 2;
            }
            return 3;
        case kTitleQueryType:
            return 4;
    }
    return 0;
}
