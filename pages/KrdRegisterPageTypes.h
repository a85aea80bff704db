// The pages' entries of the object factory's table: the media objects of a book (DO types 4,
// 9 and 16, 10, 11), the annotations and their packets (14, 15), and the media update objects
// that KrdFactory::CreateMediaUpdateDO makes.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterPageTypes();
