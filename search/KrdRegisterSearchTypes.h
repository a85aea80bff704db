// The search's entries of the object factory's table: the full-text control (kind 1) and the
// query handlers, 1 full text over a control, 2 media.
#pragma once

// Registers them; harmless to call again, and safe from several threads.
void RegisterSearchTypes();
