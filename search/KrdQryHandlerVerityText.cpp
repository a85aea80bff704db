// The query texts of the full-text handler: conditions written in the kit's query language.
#include "datamodel/KrdQryCriteria.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"

bool KrdQryHandlerVerity::BuildQueryText(const KrdQuery&, wstring& io_Text) {
    io_Text.clear();
    return false;
}

std::string KrdQryHandlerVerity::GetSortSpecification(const KrdQuery&) const {
    return {};
}

wstring KrdQryHandlerVerity::BuildDateClause(wstring_view, const KrdQryDateDO&) {
    return {};
}

bool KrdQryHandlerVerity::ValidateFreeText(wstring&) {
    return false;
}

void KrdQryHandlerVerity::ConvertFreeText(wstring&) {}

bool KrdQryHandlerVerity::IsOperatorWord(wstring_view) {
    return false;
}

bool KrdQryHandlerVerity::ContainsOperatorWord(wstring_view) {
    return false;
}

void KrdQryHandlerVerity::PrefixWords(wstring&, wstring_view) {}

void KrdQryHandlerVerity::JoinWords(wstring&, wstring_view) {}

wstring KrdQryHandlerVerity::QuoteLiteral(wstring_view) {
    return {};
}

bool KrdQryHandlerVerity::IsZoneName(wstring_view) {
    return false;
}

bool KrdQryHandlerVerity::AppendClause(const KrdQuery&, const KrdQueryCondition&, wstring&) {
    return false;
}

wstring KrdQryHandlerVerity::BuildWordSearch(const KrdQuery&, wstring, const wstring&,
                                             std::int32_t) {
    return {};
}

std::int32_t KrdQryHandlerVerity::GetScoringMethod() {
    return 2;
}
