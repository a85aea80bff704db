// The page layer's part of the last reading position: it makes a saved position back into
// the media object of its kind (a web page, an annotation or an article of a book).
#pragma once

// Installs the page layer's maker of reading places (see preferences/KrdReadingPlaceMaker.h).
// Called once when the page layer registers itself; calling it again changes nothing.
void RegisterReadingPlaceMaker();
