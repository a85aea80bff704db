// The compiler's entries of the object factory's table: the readers of a book's metadata and
// content, 0 the product's own book format, 1 Open eBook.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterCompilerTypes();

// Registers the types of the compiler and of every folder below it, from the ground up: what a
// program that links the compiler but not the installer needs (the installer's start-up adds its
// own on top, KrdRegisterAllTypes.h).
void RegisterTypesThroughCompiler();
