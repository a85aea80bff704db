// The compiler's entries of the object factory's table: the readers of a book's metadata and
// content, 0 the product's own book format, 1 Open eBook.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterCompilerTypes();
