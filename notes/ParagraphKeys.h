// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTextEdit;

// Enter in the editor makes a new paragraph in the alignment and character format of the one the
// caret leaves, empty or not, as in a word processor. QTextEdit itself turns Enter in an empty
// paragraph into a reset of both formats and makes no paragraph.
void keepParagraphFormatOnEnter(QTextEdit& editor);
