// The template set of the fixture book.
#include "tools/testsupport/MediaFixtureBook.h"

namespace quillora::testing {

void WriteFixtureTemplateSet(KrdLibrary&) {}

}  // namespace quillora::testing
