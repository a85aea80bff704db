// The dialog layouts of the resource library (internal to the library and its test fixtures):
// one XRC document per dialog template number, embedded at build time from the .xrc files
// beside this header.
#pragma once

#include <span>

struct SLResTemplate {
    int m_lNumber;        // the dialog template number, unique in the list
    const char* m_pText;  // the XRC document (UTF-8), zero-terminated
    unsigned m_ulSize;    // its size in bytes, without the terminating zero
};

std::span<const SLResTemplate> GetSLResTemplates();
