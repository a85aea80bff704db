// Dialogs built from the XRC layouts of the resource library (platform/ui/wx internal).
#pragma once

#include <wx/dialog.h>

#include <span>

#include "platform/Status.h"
#include "platform/ui/wx/DialogLayouts.h"

namespace plat::ui {

// Creates io_Dialog (constructed without a window) from the layout of dialog template
// in_lTemplate and checks that every control numbered in in_Controls is in it. The failure names
// the template: NotFound when the source has no layout for it, Corrupt when the document is not
// XRC, has no dialog "ID_<template>" or lacks a control.
Status LoadDialogLayout(const DialogLayoutSource& in_Source, int in_lTemplate,
                        std::span<const int> in_Controls, wxWindow* in_pParent,
                        wxDialog& io_Dialog);

// The window id of control number in_lNumber of a layout (the control named "ID_<number>").
int LayoutControlId(int in_lNumber);

// The control of a loaded dialog; null when it has none.
wxWindow* FindLayoutControl(const wxWindow& in_Dialog, int in_lNumber);

// Reports on standard error that a dialog cannot be shown (the caller then answers Cancel).
void ReportDialogNotShown(const char* in_pDialog, const Status& in_Why);

}  // namespace plat::ui
