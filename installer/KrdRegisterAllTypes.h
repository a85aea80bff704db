// The one place that knows every subsystem whose classes the object factory makes: it fills
// the whole table of makers (the factory's, datamodel/KrdFactoryMakers.h, and the table layer's,
// storage/KrdTableMakers.h). The installer calls it at start-up, and so does every program and
// test that makes objects through the factory; a program that must not link the higher
// subsystems calls only the Register...Types functions of the folders it links.
#pragma once

// Registers every subsystem's types; harmless to call again, and safe from several threads.
void RegisterAllTypes();
