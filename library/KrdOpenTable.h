// OpenExistingTable: opens an existing table of the given kind (object-factory key) at a base
// path, shareable and without creating it. Null when the kind makes no table, the open fails or
// the table layer refuses the files (KruException code 9); other exceptions pass. On a failure
// io_pCause, when given and holding no failure yet, takes its cause: the open's own (its path
// and why, as its answer or its exception carries it), else one that names the path.
#pragma once

#include <memory>

#include "foundation/WideString.h"
#include "platform/Status.h"

class KrdTable;

std::unique_ptr<KrdTable> OpenExistingTable(int in_lKind, const wstring& in_Path,
                                            plat::Status* io_pCause = nullptr);
