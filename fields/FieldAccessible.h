// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>

class DropDownList;
class QWidget;

// What a screen reader is shown of a field: a combo box, expanded while its list is dropped,
// holding its dropped list and its text box; the dropped list is a list whose rows are its
// items, named by their entries, the highlighted one selected and focused.
namespace fieldAccessible {

// Makes screen readers see every field and dropped list so; later calls do nothing.
void install();

// Tell a listening screen reader; they cost nothing when none listens.
void listShownOrHidden(DropDownList* list, QWidget* field);
void highlightMoved(DropDownList* list);
// The rows moved or went: the items known for them are forgotten.
void rowsChanged(DropDownList* list);

} // namespace fieldAccessible
