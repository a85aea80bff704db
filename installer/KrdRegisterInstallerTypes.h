// The installer's entries of the object factory's table: the record object of the disk set's
// swap table (DO type 19).
#pragma once

// Registers it; harmless to call again, and safe from several threads.
void RegisterInstallerTypes();
