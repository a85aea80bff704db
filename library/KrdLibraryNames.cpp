/*
 * Defines two table names, which the header's extern makes linkable elsewhere.
 */
#include "library/KrdLibraryNames.h"

const wstring BookcaseTableName = u"bookcase";
const wstring AnnotationTableName = u"annotation";
