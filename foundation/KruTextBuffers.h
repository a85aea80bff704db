// Spare text buffers, kept from one long text to the next.
//
// A page is assembled in passes, each copying the text forwards into a new buffer, and a
// reader assembles page after page. Memory that the allocator has just taken from the system
// costs much more to write for the first time than memory already in use (each new memory page
// is a fault to the system: on a virtual machine, several microseconds, many times the cost of
// copying into it), and a buffer of a long text, once freed, goes back to the system. So the
// buffers that a pass leaves behind are kept here for the next pass and the next page.
//
// Each thread keeps its own: at most kKeptBuffers of each kind, the largest offered, each of at
// least kMinKeptUnits and at most kMaxKeptUnits units; smaller or larger ones are freed as
// usual, so what is kept stays bounded by a few long pages.
//
// TakeTextBuffer / TakeByteBuffer: an empty text with room for at least in_lCapacity units:
// the smallest kept buffer with that room, else a new one of that room.
// KeepTextBuffer / KeepByteBuffer: takes the text's buffer (the text is left empty, without
// room) for a later Take; its content is dropped.
// ReplaceText: io_Text becomes in_New (the end of a pass that copied it forwards); the buffer
// io_Text had is kept.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/WideString.h"

inline constexpr std::size_t kKeptBuffers = 4;
inline constexpr std::size_t kMinKeptUnits = 64 * 1024;
inline constexpr std::size_t kMaxKeptUnits = 32 * 1024 * 1024;

wstring TakeTextBuffer(std::size_t in_lCapacity);
void KeepTextBuffer(wstring&& io_Text);
void ReplaceText(wstring& io_Text, wstring&& in_New);

std::string TakeByteBuffer(std::size_t in_lCapacity);
void KeepByteBuffer(std::string&& io_Text);
