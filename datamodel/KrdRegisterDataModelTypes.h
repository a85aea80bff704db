// The data model's own entries of the object factory's table: its data objects (binder,
// bookshelf, query criteria, purchase record, network user) and every identifier kind.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterDataModelTypes();
