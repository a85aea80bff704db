// The interface of the installer's resource library, libSLRes.so: the entry points the
// installer binds by name after loading it, and the layout of what they hand out.
//
// The library holds the installer's user-visible texts as a table of numbered strings. Each
// string declares its arguments, one letter each in order: 'i' an integer, 'f' a floating
// value, 't' a text. Its text (code page 1252) refers to them as {1}, {2}, ...; "{{" stands for
// one "{". The installer checks the table when it loads the library (every string it needs is
// there, with the arguments its use passes) and fills the arguments in itself, by their
// declared kinds: a stored text is never used as a printf format.
//
// The library also holds the installer's dialog layouts: one wxWidgets XRC document (UTF-8) per
// dialog template number, in which each control is named "ID_" and its number ("ID_1011").
//
// The table, its texts and the layouts are constant data of the library and stay valid while it
// is loaded.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The layout version of the table; a library of another version is refused.
#define SLRES_INTERFACE_VERSION 1

typedef struct SLResString {
    int m_lNumber;             // the string's number, unique in the table
    const char* m_pArguments;  // the argument kinds, "" for none, e.g. "ff" or "tt"
    const char* m_pText;       // the text with its placeholders
} SLResString;

// Entry point "SLResInterfaceVersion": SLRES_INTERFACE_VERSION of the library.
typedef int SLResInterfaceVersionFunction(void);
// Entry point "SLResStringTable": the first string of the table; *out_pCount the number of
// strings.
typedef const SLResString* SLResStringTableFunction(unsigned* out_pCount);

// Entry point "SLResDialogTemplate": the XRC document of dialog template in_lNumber and in
// *out_pSize its size in bytes (the document is also zero-terminated); null, with *out_pSize 0,
// when the library has no such template.
typedef const char* SLResDialogTemplateFunction(int in_lNumber, unsigned* out_pSize);

#ifdef __cplusplus
}
#endif
