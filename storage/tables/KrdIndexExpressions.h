// The index expressions of the briefcase's composite tags, made in one place so that the
// table that builds the tags and the code that reads through them agree on the key layout.
#pragma once

#include <string>

// "PARENTID+CHILDNUM": a record's place in the tree (tag "TREE").
inline std::string MakeParentChildIndexExpr() {
    return "PARENTID+CHILDNUM";
}
// "BOOKID+MOID": the book and the article a reference points at (tag "FULLMOID").
inline std::string MakeBookMOIDIndexExpr() {
    return "BOOKID+MOID";
}
// "DOTYPE+NAMESORT": the records of one kind in name order (tag "BINDIMP").
inline std::string MakeTypeNameIndexExpr() {
    return "DOTYPE+NAMESORT";
}
