// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditorLines.h"

#include <QStringView>

class QTextCursor;

// How edits treat line ends, one paragraph per line (EditorLines): an edit
// changes exactly the bytes of what it inserts and of what it removes.
//
// - A removal takes away the characters and line ends it covers, so the line
//   it joins ends as the last line it reached did: Backspace after a break
//   typed with Shift+Enter gives the line back its own line end.
// - An inserted line break goes where the cursor is: the line before it ends
//   with the new break, the line after it keeps the line end it had. Enter
//   types the line end of the line it is typed in, Shift+Enter a lone LF.
// - A replacement is a removal, then the insertion in the line that is left.
//
// Each is made in the edit block going on, or in one of its own; the caller
// settles the paragraphs (EditorLines::settle) before that block ends.
namespace LineEndEditing {

// Removes the cursor's selection; nothing without one.
void removeSelection(QTextCursor& cursor);

// Replaces the selection with a line break of `lineEnd`.
void insertLineBreak(QTextCursor& cursor, LineEnd lineEnd);
// Replaces the selection with Enter: a break of the line end of the line left.
void insertEnter(QTextCursor& cursor);

// Replaces the selection with `text` as if it were typed: each LF, CR LF, CR
// or U+2029 in it is an Enter, each U+2028 a Shift+Enter. The two marks the
// text document keeps for itself (U+FDD0, U+FDD1) go in as U+FFFD, which the
// code page has no byte for either. Returns true when it typed a lone LF or CR.
bool insertTyped(QTextCursor& cursor, QStringView text);

// True when `text` holds a character that insertTyped treats apart.
bool needsTyping(QStringView text);

} // namespace LineEndEditing
